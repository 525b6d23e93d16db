#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QScrollBar;
class QToolButton;

// A vertical stack of pages, each a caption button above a hosted panel. A caption click expands or
// collapses its page; when the expanded pages are taller than the control, the wheel, a left-button drag
// (hand cursor) and a slim scroll bar move the stack. A right click offers "Expand all", "Collapse all"
// and one checked item per page.
class CRollupCtrl final : public QWidget {
    Q_OBJECT
public:
    explicit CRollupCtrl(QWidget* parent = nullptr);
    ~CRollupCtrl() override;

    // Takes ownership of the panel; returns the page's index.
    int InsertPage(const QString& caption, QWidget* panel, bool expanded = true);
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    QString PageCaption(int index) const;
    QWidget* PagePanel(int index) const;
    QToolButton* PageCaptionButton(int index) const;
    bool IsPageExpanded(int index) const;
    void ExpandPage(int index, bool expanded);
    void ExpandAllPages(bool expanded);

    // Scrolling: 0 shows the top; ScrollRange() is 0 while everything fits.
    int ScrollPosition() const { return m_offset; }
    int ScrollRange() const;
    void ScrollTo(int position);

    // The right-click menu, built afresh (its actions act on this control).
    std::unique_ptr<QMenu> CreateContextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pageExpandedChanged(int index, bool expanded);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        QString caption;
        QToolButton* button;
        QWidget* panel;
        bool expanded;
    };

    void LayOut();
    int ContentHeight(int width) const;
    int PanelHeight(const Page& page, int width) const;
    int CaptionHeight() const;
    void UpdateCursor();

    QWidget* m_content;
    QScrollBar* m_bar;
    std::vector<Page> m_pages;
    int m_offset = 0;
    std::optional<int> m_dragStartY;
    int m_dragStartOffset = 0;
    bool m_laying = false;
};
