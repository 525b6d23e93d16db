#include "app/LinkproberApp.h"

#include <QApplication>
#include <csignal>

#include "app/MainFrame.h"
#include "settings/SettingsStore.h"

CLinkproberApp::CLinkproberApp()
    : m_settings(std::make_unique<SettingsStore>(QStringLiteral("Marrow Cove"), QStringLiteral("Linkprober"))),
      m_profile(std::make_unique<SettingsStore>(QStringLiteral("Quillstone"), QStringLiteral("Linkprober"))),
      m_appSettings(std::make_unique<AppSettings>(AppSettings{*m_settings, *m_profile})) {}

CLinkproberApp::~CLinkproberApp() {
    m_frame.reset();  // pages store their settings before the stores go
}

bool CLinkproberApp::Start() {
    // A peer that closes while we write must end that send, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication::setApplicationName(QStringLiteral("Linkprober"));
    QApplication::setApplicationVersion(QStringLiteral("2.1.0.1005"));
    m_frame = std::make_unique<CMainFrame>(*m_appSettings);
    m_frame->show();
    return true;
}
