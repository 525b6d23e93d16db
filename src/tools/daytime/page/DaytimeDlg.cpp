#include "tools/daytime/page/DaytimeDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "controls/FlatButton.h"
#include "controls/ValueLabel.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"

namespace {

const QString kSection = QStringLiteral("Daytime");
const QString kPrefix = QStringLiteral("S");
const QString kSocketTypeValue = QStringLiteral("SocketType");

}  // namespace

using lp::daytime::Transport;

CDaytimeDlg::CDaytimeDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Daytime"), settings, parent),
      m_server(new CHistoryCombo(Form())),
      m_tcp(new QRadioButton(tr("TCP"), Form())),
      m_udp(new QRadioButton(tr("UDP"), Form())),
      m_result(new CValueLabel(QString(), Form())) {
    std::int32_t socketType = static_cast<std::int32_t>(m_transport);
    if (ToolSettings().ReadNumber(kSection, kSocketTypeValue, socketType) &&
        (socketType == static_cast<std::int32_t>(Transport::Tcp) ||
         socketType == static_cast<std::int32_t>(Transport::Udp))) {
        m_transport = static_cast<Transport>(socketType);
    }
    BuildLayout();
    m_server->LoadHistory(&Profile(), kSection, kPrefix);
    if (m_server->count() == 0) {
        for (const std::string& server : lp::daytime::PublicDaytimeServers()) {
            m_server->addItem(ToQString(server));
        }
    }
    m_server->setCurrentIndex(0);
    m_server->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    TransportButton(m_transport)->setChecked(true);
    connect(m_tcp, &QRadioButton::toggled, this, [this](bool on) {
        m_transport = on ? Transport::Tcp : Transport::Udp;
        ToolSettings().WriteNumber(kSection, kSocketTypeValue, static_cast<std::int32_t>(m_transport));
    });
    setFocusProxy(m_server);
}

void CDaytimeDlg::BuildLayout() {
    auto* serverLabel = new QLabel(tr("Daytime Server:"), Form());
    serverLabel->setBuddy(m_server);
    m_server->setMinimumWidth(160);
    CFlatButton* clearHistory = MakeClearHistoryButton();
    clearHistory->setParent(Form());
    connect(clearHistory, &QPushButton::clicked, this, [this] { m_server->ClearHistory(true); });
    auto* buttons = new QHBoxLayout;
    for (CFlatButton* button : {GoButton(), StopButton(), ClearButton()}) {
        button->setParent(Form());
        buttons->addWidget(button);
    }

    auto* protocolGroup = new QGroupBox(tr("Protocol"), Form());
    auto* protocolRow = new QHBoxLayout(protocolGroup);
    protocolRow->addWidget(m_tcp);
    protocolRow->addWidget(m_udp);
    protocolRow->addStretch(1);

    m_result->SetColours(QColor(0, 255, 0), Qt::black);
    m_result->setAlignment(Qt::AlignCenter);
    m_result->setContentsMargins(6, 4, 6, 4);
    m_result->setFixedHeight(m_result->fontMetrics().height() + 8);
    // A long reply is cut at the field's edges rather than widening the page.
    m_result->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    grid->addWidget(serverLabel, 0, 0);
    grid->addWidget(m_server, 0, 1);
    grid->addWidget(clearHistory, 0, 2);
    grid->addLayout(buttons, 0, 3);
    grid->addWidget(protocolGroup, 1, 0, 1, 4);
    grid->addWidget(m_result, 2, 0, 1, 4);
    grid->setColumnStretch(1, 1);
}

QRadioButton* CDaytimeDlg::TransportButton(Transport transport) const {
    return transport == Transport::Udp ? m_udp : m_tcp;
}

void CDaytimeDlg::OnGo() {
    const QString field = m_server->currentText();
    if (field.trimmed().isEmpty()) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kTargetRequired), m_server);
        return;
    }
    m_server->AddToHistory(field);
    std::string server = ToBytes(field);
    if (!lp::ParseTarget(server) || server.empty()) {
        return;
    }
    const lp::daytime::Options options{server, m_transport};
    StartWorker([this, options](lp::WorkerLink& link) {
        const lp::daytime::Result result = lp::daytime::AskDaytime(options, link.Cancel());
        link.Post([this, result, server = options.host] { ShowOutcome(result, server); });
    });
}

void CDaytimeDlg::ShowOutcome(const lp::daytime::Result& result, const std::string& server) {
    switch (result.outcome) {
        case lp::daytime::Outcome::Replied:
            m_result->setText(ToQString(result.text));
            AlignResult();
            return;
        case lp::daytime::Outcome::NotConnected:
            ShowRunError(ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {server})));
            return;
        case lp::daytime::Outcome::TimedOut:
            ShowRunError(ToQString(lp::FormatMessage(lp::daytime::kNoReply, {server})));
            return;
        case lp::daytime::Outcome::NoReply:
            return;  // closed without a word, or Stop: the field keeps its text
    }
}

// Centred as a date fits; a reply wider than the field starts at its left edge, so its beginning shows.
void CDaytimeDlg::AlignResult() {
    const int room = m_result->contentsRect().width();
    const bool fits = m_result->fontMetrics().horizontalAdvance(m_result->text()) <= room;
    m_result->setAlignment(fits ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void CDaytimeDlg::resizeEvent(QResizeEvent* event) {
    CToolPage::resizeEvent(event);
    AlignResult();
}

void CDaytimeDlg::OnClear() {
    m_result->clear();
}

void CDaytimeDlg::SetInputsEnabled(bool enabled) {
    m_server->setEnabled(enabled);
    m_tcp->setEnabled(enabled);
    m_udp->setEnabled(enabled);
}

void CDaytimeDlg::GetReport(std::string& report) const {
    report += lp::daytime::Report(ToBytes(m_server->currentText()), ToBytes(m_result->text()));
}

void CDaytimeDlg::SaveSettings() {
    ToolSettings().WriteNumber(kSection, kSocketTypeValue, static_cast<std::int32_t>(m_transport));
    m_server->SaveHistory(true);
}
