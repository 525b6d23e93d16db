#include "framework/ToolPage.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>

#include "controls/BalloonTip.h"
#include "controls/Contrast.h"
#include "controls/FlatButton.h"
#include "core/RangeWalk.h"
#include "settings/SettingsStore.h"

namespace {

const QColor kHoverBackground(214, 223, 247);
constexpr int kBalloonTimeoutMs = 10000;
constexpr int kResultLeft = 11;
constexpr int kResultBottom = 10;
constexpr int kMinResultLines = 4;

QString ButtonToolTip(ButtonIcon image) {
    switch (image) {
        case ButtonIcon::Go:
            return CToolPage::tr("Start the test");
        case ButtonIcon::Stop:
            return CToolPage::tr("Stop the test");
        case ButtonIcon::Clear:
            return CToolPage::tr("Clear the results");
        case ButtonIcon::ClearHistory:
            return CToolPage::tr("Clear the history");
        case ButtonIcon::SetTime:
            return CToolPage::tr("Sycronize the system time to the Time server");
        default:
            return QString();
    }
}

}  // namespace

CToolPage::CToolPage(const QString& title, AppSettings& settings, QWidget* parent)
    : QWidget(parent),
      m_title(title),
      m_settings(settings),
      m_form(new QWidget(this)),
      m_go(new CFlatButton(tr("&Go"), this)),
      m_stop(new CFlatButton(tr("&Stop"), this)),
      m_clear(new CFlatButton(tr("&Clear"), this)),
      m_worker(PageDispatch()) {
    setAutoFillBackground(false);
    m_stop->setCheckable(true);
    m_stop->setEnabled(false);
    m_go->setDefault(true);
    connect(m_go, &QPushButton::clicked, this, &CToolPage::Go);
    connect(m_stop, &QPushButton::clicked, this, &CToolPage::Stop);
    connect(m_clear, &QPushButton::clicked, this, &CToolPage::Clear);
    SetupButton(m_go, ButtonIcon::Go);
    SetupButton(m_stop, ButtonIcon::Stop);
    SetupButton(m_clear, ButtonIcon::Clear);
}

lp::WorkerLink::Dispatch CToolPage::PageDispatch() {
    return [this](std::function<void()> fn) {
        // Queued calls to one receiver run in posting order; the page's destruction drops any still
        // pending, and the worker's link is detached before that.
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
    };
}

std::unique_ptr<lp::PageWorker> CToolPage::MakeWorker() {
    return std::make_unique<lp::PageWorker>(PageDispatch());
}

CToolPage::~CToolPage() {
    Shutdown(1000);
}

void CToolPage::Shutdown(int timeoutMs) {
    m_worker.StopAndWait(timeoutMs);
}

SettingsStore& CToolPage::ToolSettings() {
    return m_settings.settings;
}
SettingsStore& CToolPage::Profile() {
    return m_settings.profile;
}

void CToolPage::Go() {
    if (m_state != State::Idle || !m_go->isEnabled()) {
        return;
    }
    OnGo();
}

void CToolPage::Stop() {
    if (m_state != State::Running) {
        // A click on a latched or idle Stop must not unlatch it by itself.
        m_stop->SetCheck(m_state == State::Stopping);
        return;
    }
    m_worker.RequestStop();
    OnStop();
    if (m_state == State::Running) {  // a run without a worker may have ended within OnStop
        m_stop->SetCheck(true);
        SetState(State::Stopping);
    }
}

void CToolPage::Clear() {
    if (m_state == State::Idle || m_clear->isEnabled()) {
        OnClear();
    }
}

bool CToolPage::StartWorker(lp::PageWorker::Body body) {
    if (!m_worker.Start(std::move(body), [this] { ReturnToIdle(); })) {
        return false;
    }
    EnterRunning();
    return true;
}

void CToolPage::EnterRunning(bool keepClear) {
    SetStatusText(QString());
    m_go->setEnabled(false);
    m_clear->setEnabled(keepClear);
    SetInputsEnabled(false);
    m_stop->SetCheck(false);
    m_stop->setEnabled(true);
    SetState(State::Running);
}

void CToolPage::ReturnToIdle() {
    m_stop->SetCheck(false);
    m_stop->setEnabled(false);
    m_go->setEnabled(true);
    m_clear->setEnabled(true);
    SetInputsEnabled(true);
    SetState(State::Idle);
}

void CToolPage::SetState(State state) {
    if (m_state != state) {
        m_state = state;
        emit stateChanged(state);
    }
}

CFlatButton* CToolPage::MakeClearHistoryButton() {
    auto* button = new CFlatButton(QString(), this);
    button->setAccessibleName(tr("Clear the history"));
    button->setFixedSize(24, 24);
    SetupButton(button, ButtonIcon::ClearHistory);
    return button;
}

void CToolPage::SetupButton(CFlatButton* button, ButtonIcon image) {
    button->setIcon(LoadButtonIcon(image));
    SetupButton(button, ButtonToolTip(image));
}

void CToolPage::UsePlainGoButton() {
    m_go->setIcon(QIcon());
    m_go->setToolTip(QString());
}

void CToolPage::SetupButton(CFlatButton* button, const QString& toolTip) {
    // Enter on a button that has the focus presses that button; anywhere else on the page it is Go.
    button->setAutoDefault(true);
    ApplyButtonColours(button);
    m_colouredButtons.push_back(button);
    if (!toolTip.isEmpty()) {
        button->setToolTip(toolTip);
    }
}

// The hover colour is the page's own in every palette; the text on it stays readable in a dark one too.
void CToolPage::ApplyButtonColours(CFlatButton* button) const {
    const QColor face = palette().color(QPalette::Button);
    const QColor text = palette().color(QPalette::WindowText);
    button->SetColour(CFlatButton::BackgroundHover, kHoverBackground, false);
    button->SetColour(CFlatButton::BackgroundNormal, face, false);
    button->SetColour(CFlatButton::BackgroundFocus, face, false);
    button->SetColour(CFlatButton::TextHover, contrast::TextOn(kHoverBackground, text), false);
    button->SetColour(CFlatButton::TextNormal, text, false);
    button->SetColour(CFlatButton::TextFocus, text, false);
    button->update();
}

void CToolPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        for (CFlatButton* button : m_colouredButtons) {
            if (button != nullptr) {
                ApplyButtonColours(button);
            }
        }
    }
}

void CToolPage::ShowFieldWarning(const QString& text, QWidget* field) {
    QWidget* anchorWidget = field != nullptr ? field : window();
    const QPoint anchor = anchorWidget->mapToGlobal(anchorWidget->rect().center());
    if (m_balloon != nullptr) {
        m_balloon->close();  // one warning at a time
    }
    // Owned by the page as well as closing itself, so one still showing when the page goes is freed.
    m_balloon = CBalloonTip::Launch(text, QString(), anchor, CBalloonTip::Icon::Warning,
                                    CBalloonTip::CloseOnKeyPress | CBalloonTip::CloseOnMouseMove, this,
                                    kBalloonTimeoutMs);
    if (field != nullptr) {
        field->setFocus();
    }
}

void CToolPage::PostFieldWarning(lp::WorkerLink& link, const char* text, QWidget* field) {
    if (link.StopRequested()) {
        return;
    }
    link.Post([this, message = QString::fromUtf8(text), field] { ShowFieldWarning(message, field); });
}

bool CToolPage::CheckRange(const lp::Target& start, const lp::Target& end, QWidget* field) {
    if (const char* warning = lp::RangeWarning(start, end)) {
        ShowFieldWarning(QString::fromUtf8(warning), field);
        return false;
    }
    return true;
}

void CToolPage::ShowRunError(const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Linkprober - %1").arg(m_title), message,
                                QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("RunError"));
    // Window-modal and non-blocking: the worker's later updates and other pages keep running.
    box->open();
}

void CToolPage::PostRunError(lp::WorkerLink& link, const QString& message, const std::string& cause) {
    if (link.StopRequested()) {
        return;
    }
    link.Post([this, message, cause = QString::fromStdString(cause)] {
        SetStatusText(cause);
        ShowRunError(message);
    });
}

void CToolPage::PostStatus(lp::WorkerLink& link, const std::string& cause) {
    if (link.StopRequested()) {
        return;
    }
    link.Post([this, cause = QString::fromStdString(cause)] { SetStatusText(cause); });
}

void CToolPage::SetStatusText(const QString& text) {
    if (m_status != text) {
        m_status = text;
        emit statusChanged(text);
    }
}

void CToolPage::StretchControl(QWidget* control, int width, int height) {
    if (control == nullptr) {
        return;
    }
    const QPoint offset = control->pos();
    control->setGeometry(offset.x(), offset.y(), std::max(0, width - 2 * offset.x()),
                         std::max(0, height - offset.y() - kResultBottom));
    control->update();
}

QSize CToolPage::minimumSizeHint() const {
    if (m_form->layout() == nullptr) {
        return QWidget::minimumSizeHint();
    }
    QSize size(m_form->minimumSizeHint().expandedTo(m_form->minimumSize()).width(),
               m_form->sizeHint().height());
    if (const QWidget* result = ResultControl()) {
        const QSize least = result->minimumSizeHint().expandedTo(result->minimumSize());
        size.rwidth() = std::max(size.width(), least.width() + 2 * kResultLeft);
        size.rheight() += std::max(least.height(), kMinResultLines * fontMetrics().height()) + kResultBottom;
    }
    return size;
}

void CToolPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int formHeight = m_form->layout() != nullptr ? m_form->sizeHint().height() : 0;
    // A window narrower than the fields clips them at the right rather than piling them on each other.
    const int formWidth =
        std::max(width(), m_form->layout() != nullptr ? m_form->minimumSizeHint().width() : 0);
    m_form->setGeometry(0, 0, formWidth, formHeight);
    if (QWidget* result = ResultControl()) {
        result->move(kResultLeft, formHeight);
    }
    StretchControl(ResultControl(), width(), height());
}

void CToolPage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Go();
            return;
        case Qt::Key_Escape:
            Stop();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CToolPage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    QWidget::paintEvent(event);
}
