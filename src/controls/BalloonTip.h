#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

// A balloon-shaped pop-up with a tail pointing at an anchor, an icon and a title (and an optional body).
// It deletes itself when it closes.
class CBalloonTip final : public QWidget {
    Q_OBJECT
public:
    enum Option {
        CloseOnKeyPress = 0x1,
        CloseOnMouseMove = 0x2,  // more than 3 pixels from where the pointer was at launch
    };
    enum class Icon { None, Information, Warning, Critical };

    // anchor in global (screen) coordinates.
    static CBalloonTip* Launch(const QString& title, const QString& body, QPoint anchor, Icon icon, int options,
                               QWidget* parent, int timeoutMs);
    QString Title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CBalloonTip(const QString& title, const QString& body, Icon icon, int options, QWidget* parent);
    void Place(QPoint anchor);

    QString m_title;
    QString m_body;
    Icon m_icon;
    int m_options;
    QPoint m_startCursor;
    int m_moveTimer = 0;
    int m_closeTimer = 0;
    bool m_tailDown = false;
};
