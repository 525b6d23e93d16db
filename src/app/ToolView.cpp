#include "app/ToolView.h"

#include <QApplication>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/MibSourceCheck.h"
#include "app/ToolCatalogue.h"
#include "export/Clipboard.h"
#include "export/MailProbe.h"
#include "export/MailSender.h"
#include "export/ReportPrint.h"
#include "framework/ToolPage.h"
#include "settings/SettingsStore.h"

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kLastTool = QStringLiteral("LastTool");

void ShowMailMessage(QWidget* parent, const QString& text) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("MailError"));
    box->open();
}

// The wait cursor for as long as the object lives.
class WaitCursor final {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Holds every page, each filling it; it asks for the room the page in view needs, so the scroller around it
// shows scroll bars rather than cutting off that page's buttons.
class PageStack final : public QWidget {
public:
    explicit PageStack(QWidget* parent) : QWidget(parent) {}
    void SetCurrent(QWidget* page) {
        m_current = page;
        page->setGeometry(rect());
        updateGeometry();
    }
    QSize minimumSizeHint() const override {
        return m_current != nullptr ? m_current->minimumSizeHint() : QSize(0, 0);
    }
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        for (QObject* child : children()) {
            if (auto* page = qobject_cast<QWidget*>(child)) {
                page->setGeometry(QRect(QPoint(0, 0), event->size()));
            }
        }
    }

private:
    QWidget* m_current = nullptr;
};

}  // namespace

CToolView::CToolView(AppSettings& settings, QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_scroller(new QScrollArea(this)),
      m_stack(new PageStack(m_scroller)),
      m_mailProbe(new CMailProbe(this)),
      m_mailSender(new CMailSender(this)) {
    connect(m_mailProbe, &CMailProbe::availableChanged, this, &CToolView::mailAvailableChanged);
    connect(m_mailSender, &CMailSender::handOverFailed, this,
            [this](const QString& message) { ShowMailMessage(this, message); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroller);
    m_scroller->setObjectName(QStringLiteral("PageScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setWidgetResizable(true);
    m_scroller->setWidget(m_stack);
    bool sourcesChecked = false;
    for (const ToolInfo& tool : ToolCatalogue()) {
        if (tool.create == nullptr) {
            continue;
        }
        // The local tables' sources are checked once the net tools exist, before the local tools come.
        if (tool.local && !sourcesChecked) {
            CheckMibSources(m_settings.settings, this);
            sourcesChecked = true;
        }
        CToolPage* page = tool.create(m_settings, m_stack);
        page->setObjectName(QString::fromLatin1(tool.menuText));
        page->hide();
        m_pages.emplace(tool.command, page);
    }
}

CToolView::~CToolView() {
    SaveAndShutdown();
}

CToolPage* CToolView::Page(int command) const {
    const auto it = m_pages.find(command);
    return it == m_pages.end() ? nullptr : it->second;
}

void CToolView::SwitchTool(int command) {
    CToolPage* page = Page(command);
    if (page == nullptr) {
        return;
    }
    if (m_current != nullptr && m_current != page) {
        m_current->hide();
    }
    m_current = page;
    m_currentCommand = command;
    m_settings.settings.WriteNumber(kGeneral, kLastTool, command);
    static_cast<PageStack*>(m_stack)->SetCurrent(page);
    // The scroller takes the new page's minimum now rather than at its next resize.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroller, &relayout);
    m_scroller->horizontalScrollBar()->setValue(0);
    m_scroller->verticalScrollBar()->setValue(0);
    page->show();
    page->setFocus();
    emit currentPageChanged(page);
    CheckMailAvailable();
}

void CToolView::ShowLastTool() {
    std::int32_t command = DefaultTool();
    m_settings.settings.ReadNumber(kGeneral, kLastTool, command);
    SwitchTool(Page(command) != nullptr ? command : DefaultTool());
}

std::string CToolView::CurrentReport() const {
    std::string report;
    if (m_current != nullptr) {
        m_current->GetReport(report);
    }
    return report;
}

void CToolView::SaveAndShutdown() {
    if (m_saved) {
        return;
    }
    m_saved = true;
    {
        // Another window closing at the same moment saves before or after this one, never in between:
        // the history boxes merge with what it left.
        const SettingsStore::SaveSession settingsSave(m_settings.settings);
        const SettingsStore::SaveSession profileSave(m_settings.profile);
        for (auto& [command, page] : m_pages) {
            page->SaveSettings();
        }
    }
    // Every run was told to stop first, so the waits overlap instead of adding up.
    for (auto& [command, page] : m_pages) {
        page->Stop();
    }
    for (auto& [command, page] : m_pages) {
        page->Shutdown(1000);
    }
}

void CToolView::OnCopy() {
    if (m_current != nullptr) {
        CopyTextToClipboard(this, QString::fromStdString(CurrentReport()));
    }
}

void CToolView::OnPrint() {
    if (m_current != nullptr) {
        PrintReport(this, CurrentReport());
    }
}

bool CToolView::PrintCurrentPage(QPrinter& printer) const {
    return m_current != nullptr && PrintReportOn(printer, CurrentReport());
}

bool CToolView::MailAvailable() const {
    return m_mailProbe->Available();
}

bool CToolView::MailCheckRunning() const {
    return m_mailProbe->Checking();
}

void CToolView::CheckMailAvailable() {
    if (m_current != nullptr) {
        m_mailProbe->Check();
    }
}

void CToolView::OnSend() {
    const WaitCursor wait;
    if (m_current == nullptr) {
        return;
    }
    switch (m_mailSender->Send(m_current->Title(), CurrentReport())) {
        case CMailSender::Result::Started:
            break;
        case CMailSender::Result::NoMailTool:
            ShowMailMessage(this, CMailSender::NoMailToolMessage());
            break;
        case CMailSender::Result::WriteFailed:
            // Nothing was sent; the user must not take silence for success.
            ShowMailMessage(this, CMailSender::SendFailedMessage());
            break;
    }
}
