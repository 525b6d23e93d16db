#include "app/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <cstdio>

#include "app/AboutDlg.h"
#include "app/HelpWindow.h"
#include "app/SettingsNotes.h"
#include "app/ToolCatalogue.h"
#include "app/ToolPanel.h"
#include "app/ToolView.h"
#include "app/WindowPlacement.h"
#include "controls/ButtonIcons.h"
#include "controls/RollupCtrl.h"
#include "controls/SizingControlBar.h"
#include "framework/KeyboardAccess.h"
#include "framework/ToolPage.h"
#include "settings/SettingsStore.h"

const QString CMainFrame::kOptionsBarProfile = QStringLiteral("AppBar\\OpBar");
const QString CMainFrame::kBarStateSection = QStringLiteral("AppBar\\Bar");
const QString CMainFrame::kRollupSection = QStringLiteral("AppBar\\Rollup");

namespace {

const QString kBarStateValue = QStringLiteral("State");
constexpr int kBarStateVersion = 1;

// The profile value of a rollup page's state: its caption without spaces ("NetTools").
QString RollupValueName(const QString& caption) {
    return QString(caption).remove(QLatin1Char(' '));
}

bool IsCopyKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::ControlModifier && (key.key() == Qt::Key_C || key.key() == Qt::Key_Insert);
}

}  // namespace

CMainFrame::CMainFrame(AppSettings& settings, QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_view(new CToolView(settings, this)) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Linkprober"));
    setCentralWidget(m_view);
    BuildMenus();
    QString menuLetters;
    for (const QAction* menu : menuBar()->actions()) {
        menuLetters += keyboard::Mnemonic(menu->text()).toUpper();
    }
    for (const auto& [command, page] : m_view->Pages()) {
        keyboard::PreparePage(page, menuLetters);
    }
    BuildToolBar();
    // The platform tells no application whether Caps, Num or Scroll Lock is on, so the status bar
    // shows no key indicators.
    statusBar()->showMessage(tr("Ready"));
    BuildOptionsBar();
    connect(m_view, &CToolView::currentPageChanged, this, [this] {
        UpdateTitle();
        UpdateCommands();
        ShowPageStatus();
    });
    for (const auto& [command, page] : m_view->Pages()) {
        connect(page, &CToolPage::statusChanged, this, [this, page = page] {
            if (page == m_view->CurrentPage()) {
                ShowPageStatus();
            }
        });
    }
    connect(m_view, &CToolView::mailAvailableChanged, this, &CMainFrame::UpdateCommands);
    resize(960, 640);
    placement::Restore(*this, m_settings.profile);
    RestoreBarState();
    m_view->ShowLastTool();
    UpdateCommands();
    // Ctrl+C and Ctrl+Insert copy the report even where an input field has a copy of its own.
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
}

QAction* CMainFrame::ToolAction(int command) const {
    const auto it = m_toolActions.find(command);
    return it == m_toolActions.end() ? nullptr : it->second;
}

void CMainFrame::BuildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    m_print = file->addAction(LoadButtonIcon(ButtonIcon::Print), tr("Print..."), this,
                              [this] { m_view->OnPrint(); });
    m_print->setStatusTip(tr("Print the active tool's output"));
    m_print->setToolTip(tr("Print tool results"));
    m_send =
        file->addAction(LoadButtonIcon(ButtonIcon::Send), tr("Send..."), this, [this] { m_view->OnSend(); });
    m_send->setStatusTip(tr("Send the active tool's output via email"));
    m_send->setToolTip(tr("Send via email"));
    file->addSeparator();
    QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setStatusTip(tr("Quit the application"));
    connect(file, &QMenu::aboutToShow, m_view, &CToolView::CheckMailAvailable);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    m_copy = edit->addAction(LoadButtonIcon(ButtonIcon::Copy), tr("&Copy"), this, &CMainFrame::OnCopy);
    m_copy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    m_copy->setStatusTip(tr("Copy the selection and put it on the Clipboard"));
    m_copy->setToolTip(tr("Copy"));

    QMenu* tools = menuBar()->addMenu(tr("&Kitbox"));
    QMenu* net = tools->addMenu(tr("Net Tools"));
    QMenu* local = tools->addMenu(tr("Local Tools"));
    for (const ToolInfo& tool : ToolCatalogue()) {
        QAction* action = (tool.local ? local : net)->addAction(QString::fromLatin1(tool.menuText));
        action->setStatusTip(QString::fromLatin1(tool.description));
        action->setEnabled(tool.create != nullptr);
        const int command = tool.command;
        connect(action, &QAction::triggered, this, [this, command] { m_view->SwitchTool(command); });
        m_toolActions.emplace(command, action);
    }

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    m_helpTopics = help->addAction(LoadButtonIcon(ButtonIcon::HelpTopics), tr("&Help Topics"), this,
                                   &CMainFrame::OnHelpTopics);
    m_helpTopics->setStatusTip(tr("List Help topics"));
    m_helpTopics->setToolTip(tr("Help Topics"));
    // F1 opens the guide at the section of the page in view.
    auto* context = new QAction(this);
    context->setShortcut(QKeySequence::HelpContents);
    connect(context, &QAction::triggered, this, [this] {
        const ToolInfo* tool = FindTool(m_view->CurrentCommand());
        ShowHelp(tool != nullptr ? CHelpWindow::SectionAnchor(*tool) : QString());
    });
    addAction(context);
    help->addSeparator();
    QAction* about = help->addAction(tr("&About Linkprober..."), this, &CMainFrame::OnAbout);
    about->setStatusTip(tr("Display program information, version number and copyright"));
}

void CMainFrame::BuildToolBar() {
    QToolBar* toolbar = addToolBar(tr("Standard"));
    toolbar->setObjectName(QStringLiteral("Standard"));
    toolbar->setIconSize(QSize(16, 16));
    toolbar->addAction(m_copy);
    toolbar->addSeparator();
    toolbar->addAction(m_send);
    toolbar->addAction(m_print);
    toolbar->addSeparator();
    toolbar->addAction(m_helpTopics);
}

void CMainFrame::BuildOptionsBar() {
    m_optionsBar = new CSizingControlBar(tr("Options"), kOptionsBarId, this);
    m_optionsBar->setObjectName(QStringLiteral("OptionsBar"));
    m_optionsBar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_optionsBar->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_rollup = new CRollupCtrl(m_optionsBar);
    const auto actionOf = [this](int command) { return ToolAction(command); };
    m_rollup->InsertPage(tr("Net Tools"), new CToolsDlg(actionOf));
    m_rollup->InsertPage(tr("Local Tools"), new CLocalNetworkStatsDlg(actionOf));
    m_optionsBar->setWidget(m_rollup);
    // Wide enough for the panel buttons' texts to begin with; the user may make it narrower.
    const int width = m_rollup->sizeHint().width();
    m_optionsBar->SetStateSize(CSizingControlBar::Vertical, QSize(width, 400));
    m_optionsBar->SetStateSize(CSizingControlBar::Floating, QSize(width, 480));
    addDockWidget(Qt::LeftDockWidgetArea, m_optionsBar);
    m_optionsBar->LoadState(m_settings.profile, kOptionsBarProfile);
    for (int i = 0; i < m_rollup->PageCount(); ++i) {
        std::int32_t expanded = 1;
        m_settings.profile.ReadNumber(kRollupSection, RollupValueName(m_rollup->PageCaption(i)), expanded);
        m_rollup->ExpandPage(i, expanded != 0);
    }
}

void CMainFrame::RestoreBarState() {
    QString state;
    if (m_settings.profile.ReadString(kBarStateSection, kBarStateValue, state, SettingsStore::kNoCut)) {
        restoreState(QByteArray::fromBase64(state.toLatin1()), kBarStateVersion);
    }
}

void CMainFrame::SaveBarState() {
    placement::Store(*this, m_settings.profile);
    m_settings.profile.WriteString(kBarStateSection, kBarStateValue,
                                   QString::fromLatin1(saveState(kBarStateVersion).toBase64()));
    m_optionsBar->SaveState(m_settings.profile, kOptionsBarProfile);
    for (int i = 0; i < m_rollup->PageCount(); ++i) {
        m_settings.profile.WriteNumber(kRollupSection, RollupValueName(m_rollup->PageCaption(i)),
                                       m_rollup->IsPageExpanded(i) ? 1 : 0);
    }
}

// The page in view tells why its last run failed; otherwise the bar is ready.
void CMainFrame::ShowPageStatus() {
    const CToolPage* page = m_view->CurrentPage();
    const QString text = page != nullptr ? page->StatusText() : QString();
    statusBar()->showMessage(text.isEmpty() ? tr("Ready") : text);
}

void CMainFrame::UpdateTitle() {
    CToolPage* page = m_view->CurrentPage();
    setWindowTitle(page != nullptr ? QStringLiteral("Linkprober - %1").arg(page->Title())
                                   : QStringLiteral("Linkprober"));
}

void CMainFrame::UpdateCommands() {
    const bool page = m_view->CurrentPage() != nullptr;
    m_copy->setEnabled(page);
    m_print->setEnabled(page);
    m_send->setEnabled(m_view->MailAvailable());
}

void CMainFrame::OnCopy() {
    m_view->OnCopy();
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}

void CMainFrame::OnHelpTopics() {
    ShowHelp(QString());
}

void CMainFrame::ShowHelp(const QString& anchor) {
    if (m_help == nullptr) {
        m_help = new CHelpWindow(this);
    }
    m_help->ShowTopic(anchor);
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        m_optionsBar->ApplyStateSize();
    }
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A mail program set up while Linkprober was in the background is found on coming back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_view->CheckMailAvailable();
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Left unaccepted, the override lets the shortcut of Copy win over the focused field's own copy.
    if (event->type() == QEvent::ShortcutOverride && IsCopyKey(*static_cast<QKeyEvent*>(event))) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (widget->window() == this || widget->window() == m_optionsBar)) {
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::CloseOnSignal() {
    m_closingOnSignal = true;
    close();
}

void CMainFrame::ShowSettingsDamage() {
    const QString note = SettingsDamageNote(m_settings);
    if (note.isEmpty()) {
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Linkprober"), note, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("SettingsDamaged"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    m_damageBox = box;
}

void CMainFrame::TellSaveProblems() {
    const QString note = SettingsSaveNote(m_settings);
    if (note.isEmpty() || m_saveProblemsTold) {
        return;
    }
    m_saveProblemsTold = true;
    // A signal may come from a logout, with no one left to close a box; the terminal that sent it sees this.
    if (m_closingOnSignal) {
        for (const QString& line : note.split(QStringLiteral("\n\n"))) {
            std::fprintf(stderr, "linkprober: %s\n", qPrintable(line));
        }
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Linkprober"), note, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("SettingsNotSaved"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Left open, the box would keep the program running with no window behind it.
    if (m_damageBox != nullptr) {
        m_damageBox->close();
    }
    SaveBarState();
    m_view->SaveAndShutdown();
    TellSaveProblems();
    event->accept();
}
