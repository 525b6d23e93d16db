#include "app/ToolView.h"

#include <QResizeEvent>

#include "app/ToolCatalogue.h"
#include "framework/ToolPage.h"
#include "settings/SettingsStore.h"

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kLastTool = QStringLiteral("LastTool");
}  // namespace

CToolView::CToolView(AppSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings) {
    for (const ToolInfo& tool : ToolCatalogue()) {
        if (tool.create == nullptr) {
            continue;
        }
        CToolPage* page = tool.create(m_settings, this);
        page->setObjectName(QString::fromLatin1(tool.menuText));
        page->hide();
        m_pages.emplace(tool.command, page);
    }
}

CToolView::~CToolView() { SaveAndShutdown(); }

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
    page->setGeometry(rect());
    page->show();
    page->setFocus();
    emit currentPageChanged(page);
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
    for (auto& [command, page] : m_pages) {
        page->SaveSettings();
    }
    m_settings.settings.Sync();
    m_settings.profile.Sync();
    // Every run was told to stop first, so the waits overlap instead of adding up.
    for (auto& [command, page] : m_pages) {
        page->Stop();
    }
    for (auto& [command, page] : m_pages) {
        page->Shutdown(1000);
    }
}

void CToolView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (auto& [command, page] : m_pages) {
        page->setGeometry(QRect(QPoint(0, 0), event->size()));
    }
}
