#include "tools/echoplus/page/EchoPlusDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <cerrno>

#include "controls/LongLines.h"
#include "controls/ResultText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"
#include "tools/echoplus/engine/EchoMessages.h"
#include "tools/echoplus/engine/EchoReport.h"
#include "tools/echoplus/engine/ReceivedFormat.h"
#include "tools/echoplus/page/EchoSendEdit.h"
#include "tools/echoplus/page/EchoSession.h"

namespace {

const QString kSection = QStringLiteral("Echo Plus");
const QString kHistorySection = QStringLiteral("Echo");
const QString kHistoryPrefix = QStringLiteral("S");
// Where earlier versions kept the history; moved once to the section above.
const QString kOldHistorySection = QStringLiteral("Echo Plus");
const QString kOldHistoryPrefix = QStringLiteral("Server");
constexpr int kMaxEnterEvery = 9999;
// Both text fields keep at most this many characters: the oldest go first.
constexpr int kMaxShownCharacters = static_cast<int>(lp::echoplus::kMaxReceivedBytes);

void KeepLatest(QPlainTextEdit* field) {
    longlines::KeepLatest(field, kMaxShownCharacters,
                          QString::fromLatin1(lp::echoplus::BoundedText::kCutNote).trimmed());
}

QRadioButton* Radio(const QString& text, QWidget* parent, QButtonGroup* group) {
    auto* radio = new QRadioButton(text, parent);
    group->addButton(radio);
    return radio;
}

// A group of radio buttons one under the other, exactly one of them chosen.
QGroupBox* ChoiceGroup(const QString& title, QWidget* parent,
                       std::initializer_list<std::pair<QRadioButton**, QString>> choices) {
    auto* group = new QGroupBox(title, parent);
    auto* buttons = new QButtonGroup(group);
    auto* column = new QVBoxLayout(group);
    for (const auto& [radio, text] : choices) {
        *radio = Radio(text, group, buttons);
        column->addWidget(*radio);
    }
    column->addStretch(1);
    return group;
}

}  // namespace

CEchoPlusDlg::CEchoPlusDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Echo Plus"), settings, parent),
      m_server(new CHistoryCombo(Form())),
      m_connector(MakeWorker()) {
    QGridLayout* grid = BuildTargetRow(tr("Echo Server:"), m_server);
    m_preferV6 = AddPreferV6Box(grid, 1, BindSettings(kSection));
    grid->addWidget(BuildOptions(), 2, 0, 1, kFormColumns);
    m_texts = BuildTexts();
    CHistoryCombo::MoveStoredHistory(Profile(), kOldHistorySection, kOldHistoryPrefix, kHistorySection,
                                     kHistoryPrefix);
    AttachHistory(m_server, kHistorySection, kHistoryPrefix);
    BindToolSettings();
    setFocusProxy(m_server);
}

CEchoPlusDlg::~CEchoPlusDlg() {
    if (m_session != nullptr) {
        m_session->Stop();
    }
}

QWidget* CEchoPlusDlg::BuildOptions() {
    auto* options = new QWidget(Form());
    auto* rows = new QVBoxLayout(options);
    rows->setContentsMargins(0, 0, 0, 0);

    auto* service = new QGroupBox(tr("Send To Service"), options);
    auto* serviceGroup = new QButtonGroup(service);
    m_useEcho = Radio(tr("Echo"), service, serviceGroup);
    m_usePort = Radio(tr("Port Test:"), service, serviceGroup);
    m_port = new QLineEdit(service);
    m_port->setMaxLength(SettingsStore::kMaxStringBytes);
    m_port->setFixedWidth(64);
    auto* serviceGrid = new QGridLayout(service);
    serviceGrid->addWidget(m_useEcho, 0, 0, 1, 2);
    serviceGrid->addWidget(m_usePort, 1, 0);
    serviceGrid->addWidget(m_port, 1, 1);
    serviceGrid->setRowStretch(2, 1);

    QGroupBox* protocol = ChoiceGroup(tr("Protocol"), options, {{&m_tcp, tr("TCP")}, {&m_udp, tr("UDP")}});
    QGroupBox* enterKey =
        ChoiceGroup(tr("Enter Key is"), options, {{&m_lf, tr("LF")}, {&m_crlf, tr("CRLF")}});

    auto* results = new QGroupBox(tr("Results"), options);
    m_hex = new QCheckBox(tr("Show as Hex"), results);
    auto* resultsBox = new QVBoxLayout(results);
    resultsBox->addWidget(m_hex);
    resultsBox->addStretch(1);

    auto* firstRow = new QHBoxLayout;
    for (QGroupBox* group : {service, protocol, enterKey, results}) {
        firstRow->addWidget(group);
    }
    firstRow->addStretch(1);
    rows->addLayout(firstRow);
    rows->addWidget(BuildSendOn(options));
    return options;
}

QGroupBox* CEchoPlusDlg::BuildSendOn(QWidget* parent) {
    auto* sendOn = new QGroupBox(tr("Send on"), parent);
    auto* sendOnGroup = new QButtonGroup(sendOn);
    m_onEnter = Radio(tr("Enter"), sendOn, sendOnGroup);
    m_eachCharacter = Radio(tr("Each Character"), sendOn, sendOnGroup);
    m_autoGenerate = Radio(tr("Auto Generate"), sendOn, sendOnGroup);
    m_sendEnterAt = new QCheckBox(tr("Send Enter at"), sendOn);
    m_enterEvery = new QSpinBox(sendOn);
    m_enterEvery->setRange(1, kMaxEnterEvery);
    m_characters = new QLabel(tr("Characters"), sendOn);
    auto* row = new QHBoxLayout(sendOn);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_onEnter, m_eachCharacter, m_autoGenerate}) {
        row->addWidget(widget);
        row->addSpacing(8);
    }
    row->addWidget(m_sendEnterAt);
    row->addWidget(m_enterEvery);
    row->addWidget(m_characters);
    row->addStretch(1);
    connect(sendOnGroup, &QButtonGroup::buttonToggled, this, [this] { UpdateEnterAtEnabled(); });
    return sendOn;
}

QWidget* CEchoPlusDlg::BuildTexts() {
    auto* texts = new QWidget(this);
    m_send = new CEchoSendEdit(texts);
    m_received = new CResultText(texts);
    m_received->UseFixedPitchFont();
    m_send->setFont(m_received->font());
    // A session appends without end: an undo history of it would grow without bound.
    m_send->setUndoRedoEnabled(false);
    m_received->setUndoRedoEnabled(false);
    auto* sendLabel = new QLabel(tr("Send:"), texts);
    sendLabel->setBuddy(m_send);
    auto* receivedLabel = new QLabel(tr("Recieved:"), texts);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sendLabel);
    column->addWidget(m_send, 1);
    column->addWidget(receivedLabel);
    column->addWidget(m_received, 2);
    connect(m_send, &CEchoSendEdit::typed, this, [this](const std::string& character, int repeat) {
        if (m_session != nullptr) {
            m_session->Type(character, repeat);
        }
        KeepLatest(m_send);
    });
    return texts;
}

void CEchoPlusDlg::BindToolSettings() {
    SettingsBinding& settings = BindSettings(kSection);
    settings.Flag(QStringLiteral("UseEcho"), m_useEcho, true, m_usePort);
    settings.Text(QStringLiteral("Port"), m_port);
    settings.Flag(QStringLiteral("UseTCP"), m_tcp, true, m_udp);
    // Auto Generate, read second, wins over Enter; neither of them chooses Each Character.
    settings.Flag(QStringLiteral("OnEnter"), m_onEnter, true, m_eachCharacter);
    settings.Flag(QStringLiteral("AutoGenerate"), m_autoGenerate, false);
    settings.Flag(QStringLiteral("AutoGenerateEnter"), m_sendEnterAt, false);
    settings.Number(QStringLiteral("AutoGenerateTotal"), m_enterEvery, 1);
    settings.Flag(QStringLiteral("EnterCRLF"), m_crlf, false, m_lf);
    settings.Flag(QStringLiteral("ShowAsHex"), m_hex, false);
    LoadSettings();
    UpdateEnterAtEnabled();
}

void CEchoPlusDlg::UpdateEnterAtEnabled() {
    const bool enabled = m_autoGenerate->isChecked() && m_autoGenerate->isEnabled();
    m_sendEnterAt->setEnabled(enabled);
    m_enterEvery->setEnabled(enabled);
    m_characters->setEnabled(enabled);
}

void CEchoPlusDlg::SetInputsEnabled(bool enabled) {
    m_server->setEnabled(enabled);
    m_preferV6->setEnabled(enabled);
    for (QWidget* option :
         std::initializer_list<QWidget*>{m_useEcho, m_usePort, m_port, m_tcp, m_udp, m_onEnter,
                                         m_eachCharacter, m_autoGenerate, m_lf, m_crlf, m_hex}) {
        option->setEnabled(enabled);
    }
    UpdateEnterAtEnabled();
}

void CEchoPlusDlg::OnGo() {
    m_send->clear();
    m_received->clear();
    const std::optional<std::string> target = TakeTarget(
        m_server, {.emptyWarning = lp::msg::kAddressRequired, .blankWarning = lp::msg::kAddressInvalid});
    if (!target) {
        return;
    }
    std::uint16_t port = lp::echoplus::kEchoPort;
    if (m_usePort->isChecked()) {
        const std::optional<std::uint16_t> typed = lp::echoplus::ParsePort(ToBytes(m_port->text()));
        if (!typed) {
            QApplication::beep();
            ShowAppMessage(QString::fromUtf8(lp::echoplus::kPortRequired));
            return;
        }
        port = *typed;
    }
    m_target = *target;
    auto connection = std::make_shared<lp::Connection>();
    const lp::echoplus::Target where{lp::Target::From(*target), port, m_udp->isChecked(),
                                     FamilyChoice(m_preferV6)};
    const int attempt = ++m_connectAttempt;
    const bool started = m_connector->Start(
        [where, connection](lp::WorkerLink& link) {
            *connection = lp::echoplus::Connect(where, link.Cancel());
        },
        [this, connection, attempt] {
            if (attempt == m_connectAttempt) {
                OnConnectFinished(std::move(*connection));
            }
        });
    if (started) {
        EnterRunning(true);
    }
}

void CEchoPlusDlg::OnConnectFinished(lp::Connection connection) {
    if (connection.outcome != lp::ConnectOutcome::Connected) {
        ReturnToIdle();
        SetStatusText(QString::fromStdString(connection.failure));
        ShowUnableToConnect();
        return;
    }
    CEchoSession::Mode mode;
    mode.send = m_autoGenerate->isChecked()    ? lp::echoplus::SendMode::AutoGenerate
                : m_eachCharacter->isChecked() ? lp::echoplus::SendMode::EachCharacter
                                               : lp::echoplus::SendMode::OnEnter;
    mode.crlf = m_crlf->isChecked();
    mode.hex = m_hex->isChecked();
    m_session = new CEchoSession(lp::echoplus::EchoChannel(std::move(connection.socket), m_udp->isChecked()),
                                 mode, this);
    connect(m_session, &CEchoSession::received, this, &CEchoPlusDlg::AppendReceived);
    connect(m_session, &CEchoSession::generated, this, [this](const QString& text) {
        longlines::Append(m_send, text);
        KeepLatest(m_send);
    });
    connect(m_session, &CEchoSession::ended, this, &CEchoPlusDlg::OnSessionEnded);
    m_send->SetSessionActive(true);
    m_send->setFocus();
    if (mode.send == lp::echoplus::SendMode::AutoGenerate) {
        m_session->StartGenerator(m_sendEnterAt->isChecked() ? m_enterEvery->value() : 0);
    }
}

void CEchoPlusDlg::OnStop() {
    if (m_connector->IsRunning()) {
        // A Stop during the connect ends the run quietly, even when the connect's outcome is already on
        // its way; the connect is not waited for, so the next Go starts at once whatever it still does.
        ++m_connectAttempt;
        m_connector->Abandon();
        ReturnToIdle();
        return;
    }
    EndSession();
}

void CEchoPlusDlg::OnSessionEnded(lp::echoplus::ChannelStatus status) {
    EndSession();
    if (status == lp::echoplus::ChannelStatus::Refused) {
        SetStatusText(QString::fromStdString(lp::ErrorText(ECONNREFUSED)));
        ShowUnableToConnect();
    } else {
        ShowAppMessage(QString::fromUtf8(lp::echoplus::kClosedByServer));
    }
}

void CEchoPlusDlg::EndSession() {
    if (m_session != nullptr) {
        m_session->Stop();
        // Not deleted here: this may run inside one of the session's own signals.
        m_session->deleteLater();
        m_session = nullptr;
    }
    m_send->SetSessionActive(false);
    if (GetState() != State::Idle) {
        ReturnToIdle();
    }
}

void CEchoPlusDlg::OnClear() {
    m_send->clear();
    m_received->clear();
}

void CEchoPlusDlg::AppendReceived(const QString& text) {
    longlines::Append(m_received, text);
    KeepLatest(m_received);
}

void CEchoPlusDlg::ShowUnableToConnect() {
    ShowRunError(ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {m_target})));
}

void CEchoPlusDlg::ShowAppMessage(const QString& text) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Linkprober"), text, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CEchoPlusDlg::GetReport(std::string& report) const {
    report += lp::echoplus::Report(ToBytes(m_server->currentText()), ToBytes(longlines::ReportText(m_send)),
                                   ToBytes(longlines::ReportText(m_received)));
}
