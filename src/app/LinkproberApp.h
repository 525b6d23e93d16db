#pragma once

#include <memory>

class CMainFrame;
class SettingsStore;
struct AppSettings;

// Start-up and the objects that live as long as the program: the two settings stores and the window.
class CLinkproberApp final {
public:
    CLinkproberApp();
    ~CLinkproberApp();
    bool Start();
    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    void CloseOnTerminateSignal();

    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<SettingsStore> m_profile;
    std::unique_ptr<AppSettings> m_appSettings;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_ownsTerminateSignal = false;
};
