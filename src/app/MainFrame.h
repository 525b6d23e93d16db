#pragma once

#include <QMainWindow>
#include <map>

class CToolView;
class QAction;
struct AppSettings;

class CMainFrame final : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(AppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CToolView* View() const { return m_view; }
    // The menu action of a tool (null for an unknown command).
    QAction* ToolAction(int command) const;

public slots:
    void OnCopy();
    void OnAbout();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void UpdateTitle();

    AppSettings& m_settings;
    CToolView* m_view;
    std::map<int, QAction*> m_toolActions;
};
