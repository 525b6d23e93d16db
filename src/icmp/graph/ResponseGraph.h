#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QRect>
#include <QString>

// A strip chart: a framed plot area with labelled axes and a line that moves left one step per sample.
// No samples are kept: each step is drawn once into the plot layer, which is then only shifted. Used on
// the user-interface thread only; workers hand their samples over through their link.
class CResponseGraph final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kStepPixels = 4;

    explicit CResponseGraph(QWidget* parent = nullptr);

    void SetRange(double lower, double upper, int decimals);
    void SetXUnits(const QString& text);
    void SetYUnits(const QString& text);
    void SetBackgroundColor(const QColor& colour);
    void SetGridColor(const QColor& colour);
    void SetPlotColor(const QColor& colour);

    // Draws a step from the current value to `value`, which becomes current; returns the old current value.
    double AddPoint(double value);
    // A step that repeats the current value: a flat segment.
    void Step();
    // Redraws the grid and wipes the line.
    void Reset();

    // Plot area in layer coordinates: left, top, right and bottom are the frame's lines.
    QRect PlotArea() const { return QRect(QPoint(m_plotLeft, m_plotTop), QPoint(m_plotRight, m_plotBottom)); }
    // The vertical pixel of a value in the layers (may lie outside the plot area).
    int ValueY(double value) const;
    const QImage& GridLayer() const { return m_grid; }
    const QImage& PlotLayer() const { return m_plot; }
    // What the control shows: the plot layer combined over the grid layer with a bitwise OR.
    QImage Composite() const;
    // The axis texts as drawn: upper bound, lower bound, and the number of steps across.
    QString UpperLabel() const;
    QString LowerLabel() const;
    QString StepsLabel() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplySize();
    void FullRedraw();
    void DrawGrid(QImage& layer);
    void DrawLabels(QImage& layer);
    void DrawStep();
    void ClipAtFrame(int firstY, int secondY);

    double m_lower = -10.0;
    double m_upper = 10.0;
    double m_range = 20.0;
    int m_decimals = 3;
    QColor m_background = Qt::black;
    QColor m_gridColour = QColor(0, 255, 255);
    QColor m_plotColour = Qt::white;
    QString m_xUnits = QStringLiteral("Samples");
    QString m_yUnits = QStringLiteral("Y units");

    double m_current = 0.0;
    double m_previous = 0.0;
    QSize m_client;
    int m_plotLeft = 20;
    int m_plotTop = 10;
    int m_plotRight = 0;
    int m_plotBottom = 0;
    double m_scale = 0.0;
    QImage m_grid;
    QImage m_plot;
};
