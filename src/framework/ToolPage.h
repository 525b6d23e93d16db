#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "controls/ButtonIcons.h"
#include "core/PageWorker.h"

class CBalloonTip;
class CFlatButton;
class SettingsStore;
struct AppSettings;

// The base of every tool page: the title, Go / Stop / Clear with their states, field warnings, the
// result control's stretching and the page's one worker thread.
class CToolPage : public QWidget {
    Q_OBJECT
public:
    enum class State { Idle, Running, Stopping };

    CToolPage(const QString& title, AppSettings& settings, QWidget* parent = nullptr);
    ~CToolPage() override;

    const QString& Title() const { return m_title; }
    State GetState() const { return m_state; }

    // Appends the page's report text (CR LF line ends), the same text the command line prints.
    virtual void GetReport(std::string& report) const = 0;
    // Stores the tool settings and history boxes; called for every page at shutdown.
    virtual void SaveSettings() = 0;

    // Ends a running worker (bounded wait) so the page can go away; used at shutdown.
    void Shutdown(int timeoutMs);

public slots:
    void Go();
    void Stop();
    void Clear();

signals:
    void stateChanged(CToolPage::State state);

protected:
    // Checks the fields and starts the run (StartWorker); shows a field warning and returns otherwise.
    virtual void OnGo() = 0;
    virtual void OnClear() = 0;
    // Called once the page's Stop has set the worker's cancel handle (stop flag).
    virtual void OnStop() {}
    // The page's own inputs, disabled while a run goes on.
    virtual void SetInputsEnabled(bool enabled) = 0;
    // The one control stretched to the page's right and bottom edges; may be null.
    virtual QWidget* ResultControl() const { return nullptr; }

    // Starts the worker; the page goes to Running and back to Idle after body has returned and
    // everything it posted has been shown.
    bool StartWorker(lp::PageWorker::Body body);
    // For a page whose run lives on the user-interface thread instead of a worker: the same buttons and
    // states as a worker's start and end. keepClear leaves Clear usable during the run.
    void EnterRunning(bool keepClear = false);
    void ReturnToIdle();

    AppSettings& Settings() { return m_settings; }
    SettingsStore& ToolSettings();
    SettingsStore& Profile();

    // The area above the result control; pages give it their layout of fields and buttons.
    QWidget* Form() const { return m_form; }

    // Builds Go, Stop and Clear (Stop is a latching push button); pages place them.
    CFlatButton* GoButton() const { return m_go; }
    CFlatButton* StopButton() const { return m_stop; }
    CFlatButton* ClearButton() const { return m_clear; }
    CFlatButton* MakeClearHistoryButton();
    // The page's colours and, when toolTip is not empty, the tool-tip.
    void SetupButton(CFlatButton* button, const QString& toolTip);
    // The page's colours, the picture and its tool-tip: Go "Start the test", Stop "Stop the test", Clear
    // "Clear the results", ClearHistory "Clear the history", SetTime "Sycronize the system time to the
    // Time server".
    void SetupButton(CFlatButton* button, ButtonIcon image);
    // For a page whose Go has no picture of its own: Go shows its text "&Go" alone, without a tool-tip.
    void UsePlainGoButton();

    void ShowFieldWarning(const QString& text, QWidget* field);
    // A run-time failure: a message box captioned "Linkprober - " and the page title.
    void ShowRunError(const QString& message);
    // Keeps the control's left and top offsets; width = page width - 2 * left, height = page height -
    // top - 10.
    void StretchControl(QWidget* control, int width, int height);

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetState(State state);

    QString m_title;
    AppSettings& m_settings;
    QPointer<CBalloonTip> m_balloon;
    QWidget* m_form;
    CFlatButton* m_go;
    CFlatButton* m_stop;
    CFlatButton* m_clear;
    State m_state = State::Idle;
    lp::PageWorker m_worker;
};
