#include "app/ToolPanel.h"

#include <QAction>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "app/ToolCatalogue.h"
#include "controls/Contrast.h"
#include "controls/PanelButton.h"

namespace {

// Layout in dialog units (a quarter of the average character width, an eighth of the font height).
constexpr int kButtonHeight = 14;
constexpr int kSpacing = 1;
constexpr int kMargin = 7;
constexpr int kNetToolsWidth = 69;
constexpr int kLocalToolsWidth = 80;

const QColor kLightBlue(214, 223, 247);

// A disabled button lets the mouse through to the panel, so that a right click or a drag there still
// reaches the rollup around it; the panel shows its tool-tip instead.
void SetButtonEnabled(CPanelButton* button, bool enabled) {
    button->setEnabled(enabled);
    button->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

}  // namespace

CToolPanel::CToolPanel(bool localTools, int templateWidth, const ActionOf& actionOf, QWidget* parent)
    : QWidget(parent), m_templateWidth(templateWidth) {
    for (const ToolInfo& tool : ToolCatalogue()) {
        if (tool.local != localTools) {
            continue;
        }
        auto* button = new CPanelButton(QString::fromLatin1(tool.panelText), this);
        button->setObjectName(QString::fromLatin1(tool.panelText));
        button->setToolTip(QString::fromLatin1(tool.description));
        // A click shows the page, which takes the focus; the button does not keep it.
        button->setFocusPolicy(Qt::TabFocus);
        QAction* action = actionOf(tool.command);
        if (action != nullptr) {
            connect(button, &QPushButton::clicked, action, &QAction::trigger);
            connect(action, &QAction::enabledChanged, button,
                    [button](bool enabled) { SetButtonEnabled(button, enabled); });
        }
        SetButtonEnabled(button, action != nullptr && action->isEnabled());
        m_buttons.emplace(tool.command, button);
        m_order.push_back(button);
    }
    ApplyColours();
}

// The light blue stays in every palette; the window's text colour goes on it where it reads well there.
void CToolPanel::ApplyColours() {
    // The active colours: a panel built before its window is shown would otherwise take the inactive ones.
    m_background = palette().color(QPalette::Active, QPalette::Base);
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor highlightText = palette().color(QPalette::Active, QPalette::HighlightedText);
    const QColor text = contrast::TextOn(kLightBlue, palette().color(QPalette::Active, QPalette::WindowText));
    for (CPanelButton* button : m_order) {
        button->SetColour(CFlatButton::BackgroundHover, highlight, false);
        button->SetColour(CFlatButton::TextHover, highlightText, false);
        button->SetColour(CFlatButton::BackgroundNormal, kLightBlue, false);
        button->SetColour(CFlatButton::BackgroundFocus, kLightBlue, false);
        button->SetColour(CFlatButton::TextNormal, text, false);
        button->SetColour(CFlatButton::TextFocus, text, false);
        button->update();
    }
    update();
}

void CToolPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        ApplyColours();
    }
}

CPanelButton* CToolPanel::Button(int command) const {
    const auto it = m_buttons.find(command);
    return it == m_buttons.end() ? nullptr : it->second;
}

int CToolPanel::DluX(int units) const {
    return (units * fontMetrics().averageCharWidth() + 2) / 4;
}
int CToolPanel::DluY(int units) const {
    return (units * fontMetrics().height() + 4) / 8;
}

QSize CToolPanel::sizeHint() const {
    QSize size = minimumSizeHint();
    size.setWidth(std::max(size.width(), DluX(m_templateWidth)));
    return size;
}

QSize CToolPanel::minimumSizeHint() const {
    int widest = 0;
    for (const CPanelButton* button : m_order) {
        widest = std::max(widest, button->fontMetrics().horizontalAdvance(button->text()) + 12);
    }
    return {widest + 2 * DluX(kMargin), heightForWidth(0)};
}

int CToolPanel::heightForWidth(int) const {
    const int count = static_cast<int>(m_order.size());
    return 2 * DluY(kMargin) + count * DluY(kButtonHeight) + std::max(0, count - 1) * DluY(kSpacing);
}

void CToolPanel::LayOut() {
    const int margin = DluX(kMargin);
    const int width = std::max(0, this->width() - 2 * margin);
    int y = DluY(kMargin);
    for (CPanelButton* button : m_order) {
        button->setGeometry(margin, y, width, DluY(kButtonHeight));
        y += DluY(kButtonHeight) + DluY(kSpacing);
    }
}

void CToolPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

bool CToolPanel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const CPanelButton* button : m_order) {
            if (!button->isEnabled() && button->geometry().contains(help->pos())) {
                QToolTip::showText(help->globalPos(), button->toolTip(), this, button->geometry());
                return true;
            }
        }
        QToolTip::hideText();
    }
    return QWidget::event(event);
}

void CToolPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

CToolsDlg::CToolsDlg(const ActionOf& actionOf, QWidget* parent)
    : CToolPanel(false, kNetToolsWidth, actionOf, parent) {}

CLocalNetworkStatsDlg::CLocalNetworkStatsDlg(const ActionOf& actionOf, QWidget* parent)
    : CToolPanel(true, kLocalToolsWidth, actionOf, parent) {}
