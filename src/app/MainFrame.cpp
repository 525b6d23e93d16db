#include "app/MainFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

#include "app/AboutDlg.h"
#include "app/ToolCatalogue.h"
#include "app/ToolView.h"
#include "framework/TextConvert.h"
#include "framework/ToolPage.h"
#include "settings/SettingsStore.h"

CMainFrame::CMainFrame(AppSettings& settings, QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_view(new CToolView(settings, this)) {
    setObjectName(QStringLiteral("MainFrame"));
    setCentralWidget(m_view);
    BuildMenus();
    statusBar()->showMessage(tr("Ready"));
    connect(m_view, &CToolView::currentPageChanged, this, [this] { UpdateTitle(); });
    resize(960, 640);
    m_view->ShowLastTool();
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::ToolAction(int command) const {
    const auto it = m_toolActions.find(command);
    return it == m_toolActions.end() ? nullptr : it->second;
}

void CMainFrame::BuildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setStatusTip(tr("Quit the application"));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    QAction* copy = edit->addAction(tr("&Copy"), this, &CMainFrame::OnCopy);
    copy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    copy->setStatusTip(tr("Copy the selection and put it on the Clipboard"));
    copy->setToolTip(tr("Copy"));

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
    QAction* about = help->addAction(tr("&About Linkprober..."), this, &CMainFrame::OnAbout);
    about->setStatusTip(tr("Display program information, version number and copyright"));

    QToolBar* toolbar = addToolBar(tr("Standard"));
    toolbar->setObjectName(QStringLiteral("Standard"));
    toolbar->addAction(copy);
}

void CMainFrame::UpdateTitle() {
    CToolPage* page = m_view->CurrentPage();
    setWindowTitle(page != nullptr ? QStringLiteral("Linkprober - %1").arg(page->Title())
                                   : QStringLiteral("Linkprober"));
}

void CMainFrame::OnCopy() {
    if (m_view->CurrentPage() == nullptr) {
        return;
    }
    QApplication::clipboard()->setText(ToQString(m_view->CurrentReport()));
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    m_view->SaveAndShutdown();
    event->accept();
}
