#pragma once

#include <QWidget>
#include <map>
#include <string>

class CMailProbe;
class CMailSender;
class CToolPage;
class QPrinter;
class QScrollArea;
struct AppSettings;

// The page area: every built tool page, created once and kept until the window closes; one is shown.
class CToolView final : public QWidget {
    Q_OBJECT
public:
    CToolView(AppSettings& settings, QWidget* parent = nullptr);
    ~CToolView() override;

    // Shows the tool's page (an unknown number keeps the current page) and stores it as "LastTool".
    void SwitchTool(int command);
    // The stored "LastTool", or the default tool when it is missing or names no built page.
    void ShowLastTool();

    CToolPage* CurrentPage() const { return m_current; }
    int CurrentCommand() const { return m_currentCommand; }
    CToolPage* Page(int command) const;
    const std::map<int, CToolPage*>& Pages() const { return m_pages; }

    // The current page's report text (empty without a page).
    std::string CurrentReport() const;
    // Stores every page's settings and history boxes, then ends running workers.
    void SaveAndShutdown();

    // Export of the current page's report (nothing happens without a current page).
    void OnCopy();
    void OnPrint();
    void OnSend();
    bool PrintCurrentPage(QPrinter& printer) const;
    CMailSender& MailSender() const { return *m_mailSender; }
    // Scrolls the current page when the window is smaller than the page's fields and buttons need.
    QScrollArea* PageScroller() const { return m_scroller; }

    // "Send..." is available once mail has been found to work; looked for while there is a current page.
    bool MailAvailable() const;
    void CheckMailAvailable();
    bool MailCheckRunning() const;

signals:
    void currentPageChanged(CToolPage* page);
    void mailAvailableChanged(bool available);

private:
    AppSettings& m_settings;
    QScrollArea* m_scroller;
    QWidget* m_stack;
    std::map<int, CToolPage*> m_pages;
    CToolPage* m_current = nullptr;
    int m_currentCommand = 0;
    bool m_saved = false;
    CMailProbe* m_mailProbe;
    CMailSender* m_mailSender;
};
