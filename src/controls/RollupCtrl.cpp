#include "controls/RollupCtrl.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace {

constexpr int kGap = 4;         // between pages and around the stack
constexpr int kCaptionPad = 8;  // caption height beyond the text
constexpr int kBarWidth = 8;    // the slim scroll bar
constexpr int kWheelStep = 40;  // pixels per wheel notch

}  // namespace

CRollupCtrl::CRollupCtrl(QWidget* parent)
    : QWidget(parent), m_content(new QWidget(this)), m_bar(new QScrollBar(Qt::Vertical, this)) {
    m_bar->hide();
    m_content->installEventFilter(this);
    m_bar->setCursor(Qt::ArrowCursor);
    connect(m_bar, &QScrollBar::valueChanged, this, &CRollupCtrl::ScrollTo);
}

CRollupCtrl::~CRollupCtrl() = default;

int CRollupCtrl::InsertPage(const QString& caption, QWidget* panel, bool expanded) {
    auto* button = new QToolButton(m_content);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::ArrowCursor);
    button->setFocusPolicy(Qt::TabFocus);
    panel->setParent(m_content);
    panel->setVisible(expanded);
    const int index = PageCount();
    m_pages.push_back({caption, button, panel, expanded});
    connect(button, &QToolButton::clicked, this,
            [this, index] { ExpandPage(index, !IsPageExpanded(index)); });
    button->show();
    LayOut();
    updateGeometry();
    return index;
}

QString CRollupCtrl::PageCaption(int index) const {
    return index >= 0 && index < PageCount() ? m_pages[index].caption : QString();
}

QWidget* CRollupCtrl::PagePanel(int index) const {
    return index >= 0 && index < PageCount() ? m_pages[index].panel : nullptr;
}

QToolButton* CRollupCtrl::PageCaptionButton(int index) const {
    return index >= 0 && index < PageCount() ? m_pages[index].button : nullptr;
}

bool CRollupCtrl::IsPageExpanded(int index) const {
    return index >= 0 && index < PageCount() && m_pages[index].expanded;
}

void CRollupCtrl::ExpandPage(int index, bool expanded) {
    if (index < 0 || index >= PageCount()) {
        return;
    }
    Page& page = m_pages[index];
    page.button->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (page.expanded == expanded) {
        return;
    }
    page.expanded = expanded;
    page.panel->setVisible(expanded);
    LayOut();
    updateGeometry();
    emit pageExpandedChanged(index, expanded);
}

void CRollupCtrl::ExpandAllPages(bool expanded) {
    for (int i = 0; i < PageCount(); ++i) {
        ExpandPage(i, expanded);
    }
}

int CRollupCtrl::ScrollRange() const {
    const int width = std::max(0, this->width() - kBarWidth);
    return std::max(0, ContentHeight(width) - height());
}

void CRollupCtrl::ScrollTo(int position) {
    const int clamped = std::clamp(position, 0, ScrollRange());
    if (clamped == m_offset) {
        return;
    }
    m_offset = clamped;
    LayOut();
}

std::unique_ptr<QMenu> CRollupCtrl::CreateContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(tr("Expand all"), this, [this] { ExpandAllPages(true); });
    menu->addAction(tr("Collapse all"), this, [this] { ExpandAllPages(false); });
    menu->addSeparator();
    for (int i = 0; i < PageCount(); ++i) {
        QAction* item = menu->addAction(m_pages[i].caption);
        item->setCheckable(true);
        item->setChecked(m_pages[i].expanded);
        connect(item, &QAction::triggered, this, [this, i] { ExpandPage(i, !IsPageExpanded(i)); });
    }
    return menu;
}

int CRollupCtrl::CaptionHeight() const {
    return fontMetrics().height() + kCaptionPad;
}

int CRollupCtrl::PanelHeight(const Page& page, int width) const {
    if (page.panel->hasHeightForWidth()) {
        return page.panel->heightForWidth(width);
    }
    return page.panel->sizeHint().height();
}

int CRollupCtrl::ContentHeight(int width) const {
    int height = kGap;
    for (const Page& page : m_pages) {
        height += CaptionHeight();
        if (page.expanded) {
            height += PanelHeight(page, width - 2 * kGap);
        }
        height += kGap;
    }
    return height;
}

QSize CRollupCtrl::sizeHint() const {
    int width = 0;
    for (const Page& page : m_pages) {
        width = std::max({width, page.panel->sizeHint().width(), page.button->sizeHint().width()});
    }
    const int full = width + 2 * kGap;
    return {full + kBarWidth, ContentHeight(full)};
}

QSize CRollupCtrl::minimumSizeHint() const {
    int width = 0;
    for (const Page& page : m_pages) {
        width =
            std::max({width, page.panel->minimumSizeHint().width(), page.button->minimumSizeHint().width()});
    }
    return {width + 2 * kGap + kBarWidth, CaptionHeight() + 2 * kGap};
}

void CRollupCtrl::LayOut() {
    if (m_laying) {
        return;  // the scroll bar's own signal comes back here
    }
    m_laying = true;
    // Decide on the scroll bar with the narrower width, so the pages never run under it.
    const int narrow = std::max(0, width() - kBarWidth);
    const bool scrolling = ContentHeight(narrow) > height();
    const int contentWidth = scrolling ? narrow : width();
    const int contentHeight = ContentHeight(contentWidth);
    const int range = std::max(0, contentHeight - height());
    m_offset = std::clamp(m_offset, 0, range);
    m_bar->setVisible(scrolling);
    m_bar->setGeometry(width() - kBarWidth, 0, kBarWidth, height());
    m_bar->setRange(0, range);
    m_bar->setPageStep(height());
    m_bar->setSingleStep(kWheelStep / 2);
    m_bar->setValue(m_offset);
    m_content->setGeometry(0, -m_offset, contentWidth, std::max(contentHeight, height()));
    int y = kGap;
    const int inner = contentWidth - 2 * kGap;
    for (const Page& page : m_pages) {
        page.button->setGeometry(kGap, y, inner, CaptionHeight());
        y += CaptionHeight();
        if (page.expanded) {
            const int h = PanelHeight(page, inner);
            page.panel->setGeometry(kGap, y, inner, h);
            y += h;
        }
        y += kGap;
    }
    UpdateCursor();
    m_laying = false;
}

void CRollupCtrl::UpdateCursor() {
    if (m_dragStartY) {
        setCursor(Qt::ClosedHandCursor);
    } else if (m_bar->isVisible()) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
}

void CRollupCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

bool CRollupCtrl::eventFilter(QObject* watched, QEvent* event) {
    // A panel whose preferred size changed (a font change, buttons shown or hidden) asks its parent, the
    // stack, for a new layout.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        LayOut();
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void CRollupCtrl::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y();
    if (notches == 0 || ScrollRange() == 0) {
        event->ignore();
        return;
    }
    ScrollTo(m_offset - notches * kWheelStep / 120);
    event->accept();
}

void CRollupCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || ScrollRange() == 0) {
        event->ignore();
        return;
    }
    m_dragStartY = qRound(event->position().y());
    m_dragStartOffset = m_offset;
    UpdateCursor();
    event->accept();
}

void CRollupCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragStartY) {
        event->ignore();
        return;
    }
    ScrollTo(m_dragStartOffset - (qRound(event->position().y()) - *m_dragStartY));
    event->accept();
}

void CRollupCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragStartY) {
        m_dragStartY.reset();
        UpdateCursor();
        event->accept();
        return;
    }
    event->ignore();
}

void CRollupCtrl::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
    event->accept();
}
