#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>

class CHelpWindow;
class CRollupCtrl;
class CSizingControlBar;
class CToolView;
class QAction;
class QMessageBox;
struct AppSettings;

class CMainFrame final : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(AppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CToolView* View() const { return m_view; }
    // The menu action of a tool (null for an unknown command).
    QAction* ToolAction(int command) const;
    CSizingControlBar* OptionsBar() const { return m_optionsBar; }
    CRollupCtrl* Rollup() const { return m_rollup; }
    QAction* CopyAction() const { return m_copy; }
    QAction* PrintAction() const { return m_print; }
    QAction* SendAction() const { return m_send; }
    QAction* HelpTopicsAction() const { return m_helpTopics; }
    // The user guide's window once it has been opened.
    CHelpWindow* HelpWindow() const { return m_help; }

    // Where the options bar keeps its sizes and the rollup its pages' state.
    static const QString kOptionsBarProfile;
    static const QString kBarStateSection;
    static const QString kRollupSection;
    static constexpr int kOptionsBarId = 1;

    // Closes the window the normal way, saving; problems with the save go to standard error, not a box.
    void CloseOnSignal();
    // Says, in a box that does not wait, where a damaged settings file found at start was kept.
    void ShowSettingsDamage();

public slots:
    void OnCopy();
    void OnAbout();
    void OnHelpTopics();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildOptionsBar();
    void RestoreBarState();
    void SaveBarState();
    void UpdateTitle();
    void ShowPageStatus();
    void UpdateCommands();
    void ShowHelp(const QString& anchor);
    // Says once that settings could not be saved.
    void TellSaveProblems();

    AppSettings& m_settings;
    CToolView* m_view;
    std::map<int, QAction*> m_toolActions;
    QAction* m_copy = nullptr;
    QAction* m_print = nullptr;
    QAction* m_send = nullptr;
    QAction* m_helpTopics = nullptr;
    CSizingControlBar* m_optionsBar = nullptr;
    CRollupCtrl* m_rollup = nullptr;
    CHelpWindow* m_help = nullptr;
    bool m_shown = false;
    QPointer<QMessageBox> m_damageBox;
    bool m_closingOnSignal = false;
    bool m_saveProblemsTold = false;
};
