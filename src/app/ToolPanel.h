#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class CPanelButton;
class QAction;

// A panel of the options bar: one column of large buttons, one per tool, in catalogue order. A button
// triggers its tool's menu action (so it takes exactly the menu's path), shows the tool's description as
// its tool-tip and is enabled while that action is. Margins and spacing stay as laid out when the panel
// is resized; the buttons take the width.
class CToolPanel : public QWidget {
    Q_OBJECT
public:
    using ActionOf = std::function<QAction*(int command)>;

    CPanelButton* Button(int command) const;
    const std::map<int, CPanelButton*>& Buttons() const { return m_buttons; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    // templateWidth: the panel's width in dialog units.
    CToolPanel(bool localTools, int templateWidth, const ActionOf& actionOf, QWidget* parent);
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyColours();
    int DluX(int units) const;
    int DluY(int units) const;
    void LayOut();

    int m_templateWidth;
    QColor m_background;
    std::map<int, CPanelButton*> m_buttons;
    std::vector<CPanelButton*> m_order;
};

// "Net Tools": the sixteen tools that talk to other hosts.
class CToolsDlg final : public CToolPanel {
    Q_OBJECT
public:
    explicit CToolsDlg(const ActionOf& actionOf, QWidget* parent = nullptr);
};

// "Local Tools": the five tools that report on this computer.
class CLocalNetworkStatsDlg final : public CToolPanel {
    Q_OBJECT
public:
    explicit CLocalNetworkStatsDlg(const ActionOf& actionOf, QWidget* parent = nullptr);
};
