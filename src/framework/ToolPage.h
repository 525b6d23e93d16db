#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/ButtonIcons.h"
#include "core/IpAddress.h"
#include "core/PageWorker.h"

#include "settings/SettingsBinding.h"

class CBalloonTip;
class CFlatButton;
class CHistoryCombo;
class QGridLayout;
class QHBoxLayout;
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
    // Stores the tool settings and history boxes; called for every page at shutdown. A page that keeps
    // more than its bound settings and attached boxes adds it and calls this.
    virtual void SaveSettings();

    // The page's status line: why its last run failed ("Connection refused", "No answer after 5 s"), shown
    // by the window while the page is in view. Empty for a run that went well or was stopped; Go empties it.
    const QString& StatusText() const { return m_status; }
    void SetStatusText(const QString& text);

    // Ends a running worker (bounded wait) so the page can go away; used at shutdown.
    void Shutdown(int timeoutMs);

    // The form whole and a few lines of the result control: a smaller window scrolls the page.
    QSize minimumSizeHint() const override;

public slots:
    void Go();
    void Stop();
    void Clear();

signals:
    void stateChanged(CToolPage::State state);
    void statusChanged(const QString& text);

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

    // The columns of the form's grid that BuildTargetRow fills; rows below span them all.
    static constexpr int kFormColumns = 4;
    // The narrowest a history box of the target row gets.
    static constexpr int kHistoryBoxWidth = 160;
    // The form's grid (margins 11, 11, 11, 6) with the target row: label, history box and its
    // clear-history button in columns 0 to 2, Go / Stop / Clear and then the page's moreButtons in
    // column 3. The page adds its own rows from row 1 on.
    QGridLayout* BuildTargetRow(const QString& label, CHistoryCombo* box,
                                std::initializer_list<CFlatButton*> moreButtons = {});
    // The same with a history row for each box, one under the other; the buttons beside the first.
    QGridLayout* BuildTargetRows(std::initializer_list<std::pair<QString, CHistoryCombo*>> rows,
                                 int minimumWidth = kHistoryBoxWidth,
                                 std::initializer_list<CFlatButton*> moreButtons = {});
    // A row of a history box (label, box, clear-history button) in columns 0 to 2 of grid.
    void AddHistoryRow(QGridLayout* grid, int row, const QString& label, CHistoryCombo* box,
                       int minimumWidth = kHistoryBoxWidth);
    // Go, Stop and Clear side by side in the form at grid's row and column; returned so that a page can
    // add a button of its own after them.
    QHBoxLayout* AddRunButtons(QGridLayout* grid, int row, int column,
                               Qt::Alignment alignment = Qt::Alignment());

    // Loads the box's stored entries from the profile's section and prefix, offers seed when nothing is
    // stored, selects the first entry and sets the page's limit; SaveSettings stores the box again.
    void AttachHistory(CHistoryCombo* box, const QString& section, const QString& prefix,
                       const std::vector<std::string>& seed = {});
    // The page's tool settings in section, each key with its widget and default once: the page binds
    // them, then reads them with LoadSettings; SaveSettings stores them.
    SettingsBinding& BindSettings(const QString& section);
    void LoadSettings();
    // Stores the bound settings now, for a page that keeps a choice as soon as it is made.
    void StoreSettings();

    // How Go takes a target from a history box: the warnings it gives and what the history keeps.
    struct TargetCheck {
        // Shown at an empty field; with blankIsEmpty also at a field of blanks. Null: no such check.
        const char* emptyWarning = nullptr;
        bool blankIsEmpty = false;
        // Shown when only blanks are left; null: Go ends without a word.
        const char* blankWarning = nullptr;
        // The text is reduced to its host (ParseTarget); otherwise only trimmed.
        bool reduce = true;
        // Shown when the reduced text names no host; hostRequired alone ends Go without a word.
        const char* noHostWarning = nullptr;
        bool hostRequired = false;
        // The history keeps the text as typed, added before the host is looked at, rather than the host.
        bool keepTyped = false;
    };
    // A server box whose history keeps the text as typed: blanks alone warn "A target computer is
    // required", a text that names no host ends Go without a word.
    static const TargetCheck kTypedServer;
    // The target from box (or from text when given) after check; no value once a warning has been shown
    // or Go is to end silently.
    std::optional<std::string> TakeTarget(CHistoryCombo* box, const TargetCheck& check);
    std::optional<std::string> TakeTarget(CHistoryCombo* box, const TargetCheck& check, const QString& text);

    void ShowFieldWarning(const QString& text, QWidget* field);
    // The same from a worker (a check only the run could make, after a lookup); nothing after a Stop.
    void PostFieldWarning(lp::WorkerLink& link, const char* text, QWidget* field);
    // For the sweeps: false, with the field warning at field, when start and end are addresses that make
    // no range a sweep takes (lp::RangeWarning); ends that are names are checked by the run.
    bool CheckRange(const lp::Target& start, const lp::Target& end, QWidget* field);
    // A run-time failure: a message box captioned "Linkprober - " and the page title.
    void ShowRunError(const QString& message);
    // The same from a worker: shown once the page's thread gets to it, after what was posted before, with
    // its cause (core/FailureText.h) on the status line. A run that Stop ended reports no error: it ends
    // quietly with what it had.
    void PostRunError(lp::WorkerLink& link, const QString& message, const std::string& cause = {});
    // Only the cause on the status line, for a failure the page shows in its own fields.
    void PostStatus(lp::WorkerLink& link, const std::string& cause);
    // A worker of the page's own besides the one StartWorker runs, delivering to the page's thread.
    std::unique_ptr<lp::PageWorker> MakeWorker();
    // Keeps the control's left and top offsets; width = page width - 2 * left, height = page height -
    // top - 10.
    void StretchControl(QWidget* control, int width, int height);

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetState(State state);
    void ApplyButtonColours(CFlatButton* button) const;
    lp::WorkerLink::Dispatch PageDispatch();

    QString m_title;
    AppSettings& m_settings;
    QPointer<CBalloonTip> m_balloon;
    QWidget* m_form;
    CFlatButton* m_go;
    CFlatButton* m_stop;
    CFlatButton* m_clear;
    State m_state = State::Idle;
    QString m_status;
    SettingsBinding m_bindings;
    std::vector<CHistoryCombo*> m_histories;
    std::vector<QPointer<CFlatButton>> m_colouredButtons;
    lp::PageWorker m_worker;
};
