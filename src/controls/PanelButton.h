#pragma once

#include "controls/FlatButton.h"

// A large button of the tool panels: a filled rectangle (optionally with rounded corners) with a
// one-pixel outline, in the hover colours while the pointer is over it or it is held down.
class CPanelButton final : public CFlatButton {
    Q_OBJECT
public:
    explicit CPanelButton(const QString& text = QString(), QWidget* parent = nullptr);
    void SetRounded(bool rounded);
    bool Rounded() const { return m_rounded; }
    // True while it is drawn in the hover colours.
    bool Highlighted() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_rounded = false;
};
