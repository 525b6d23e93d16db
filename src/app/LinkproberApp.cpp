#include "app/LinkproberApp.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>

#include "app/MainFrame.h"
#include "settings/SettingsStore.h"

namespace {

int g_terminateFd = -1;
// Ctrl+C in the terminal that started the window, `kill`, and the end of the session.
constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnTerminate(int) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_terminateFd, &one, sizeof one);
}

}  // namespace

CLinkproberApp::CLinkproberApp()
    : m_settings(
          std::make_unique<SettingsStore>(QStringLiteral("Marrow Cove"), QStringLiteral("Linkprober"))),
      m_profile(std::make_unique<SettingsStore>(QStringLiteral("Quillstone"), QStringLiteral("Linkprober"))),
      m_appSettings(std::make_unique<AppSettings>(AppSettings{*m_settings, *m_profile})) {}

CLinkproberApp::~CLinkproberApp() {
    m_frame.reset();  // pages store their settings before the stores go
    if (m_ownsTerminateSignal) {
        for (const int signal : kCloseSignals) {
            std::signal(signal, SIG_DFL);
        }
        ::close(g_terminateFd);
        g_terminateFd = -1;
    }
}

bool CLinkproberApp::Start() {
    // A peer that closes while we write must end that send, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication::setApplicationName(QStringLiteral("Linkprober"));
    QApplication::setApplicationVersion(QStringLiteral("2.1.0.1005"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/linkprober.svg")));
    // The desktop entry's name: Wayland compositors and task bars match the window to its entry by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.marrowcove.Linkprober"));
    m_frame = std::make_unique<CMainFrame>(*m_appSettings);
    // Before the first show, which on Wayland waits for the compositor: a logout meanwhile still closes
    // the window the normal way.
    CloseOnTerminateSignal();
    m_frame->show();
    m_frame->ShowSettingsDamage();
    return true;
}

// Ctrl+C, a logout or `kill` closes the window the normal way, so settings and history are saved.
void CLinkproberApp::CloseOnTerminateSignal() {
    if (g_terminateFd >= 0) {
        return;  // one handler per process; the first window owns it
    }
    g_terminateFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (g_terminateFd < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_terminateFd, QSocketNotifier::Read, m_frame.get());
    QObject::connect(notifier, &QSocketNotifier::activated, m_frame.get(), [frame = m_frame.get()] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_terminateFd, &count, sizeof count);
        frame->CloseOnSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    for (const int signal : kCloseSignals) {
        sigaction(signal, &action, nullptr);
    }
    m_ownsTerminateSignal = true;
}
