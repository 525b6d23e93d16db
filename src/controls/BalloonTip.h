#pragma once

#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

// A balloon-shaped pop-up with a tail pointing at an anchor, an icon and a title (and an optional body).
// It never takes the keyboard focus and deletes itself when it closes.
class CBalloonTip final : public QWidget {
    Q_OBJECT
public:
    enum Option {
        CloseOnKeyPress = 0x1,
        CloseOnMouseMove = 0x2,  // more than 3 pixels from where the pointer was at launch
    };
    enum class Icon { None, Information, Warning, Critical };

    // anchor in global (screen) coordinates; timeoutMs <= 0: no time-out.
    static CBalloonTip* Launch(const QString& title, const QString& body, QPoint anchor, Icon icon,
                               int options, QWidget* parent, int timeoutMs);
    QString Title() const { return m_title; }
    QString Body() const { return m_body; }
    // True when the balloon sits above the anchor with its tail pointing down at it.
    bool TailDown() const { return m_tailDown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CBalloonTip(const QString& title, const QString& body, Icon icon, int options, QWidget* parent);
    void LayOut();
    void Place(QPoint anchor);
    QPainterPath Outline() const;
    QRect Bubble() const;

    QString m_title;
    QString m_body;
    Icon m_icon;
    int m_options;
    QPoint m_startCursor;
    int m_moveTimer = 0;
    int m_closeTimer = 0;
    bool m_tailDown = false;
    int m_tailX = 0;  // x of the tail's tip in widget coordinates
    QSize m_bubbleSize;
    QRect m_iconRect;  // relative to the bubble's top left
    QRect m_titleRect;
    QRect m_bodyRect;
};
