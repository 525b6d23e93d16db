#pragma once

#include <QColor>
#include <QPushButton>

class QStylePainter;

// A push button drawn flat with its own colours for normal, hover and focus states. A checkable
// one (the page's Stop) keeps a latched state that the program can set.
class CFlatButton : public QPushButton {
    Q_OBJECT
public:
    enum ColourRole { BackgroundHover, TextHover, BackgroundNormal, TextNormal, BackgroundFocus, TextFocus };

    explicit CFlatButton(const QString& text = QString(), QWidget* parent = nullptr);
    void SetColour(ColourRole role, const QColor& colour, bool repaint = true);
    QColor Colour(ColourRole role) const;
    void SetCheck(bool checked, bool repaint = true);

protected:
    // True while the pointer is over the button.
    bool IsHovered() const { return m_hover; }
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawContent(QStylePainter& painter, const QRect& area, const QColor& textColour);

    QColor m_colours[6];
    bool m_hover = false;
};
