#include "tools/daytime/page/DaytimeDlg.h"

#include <QCheckBox>

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

#include "controls/ValueLabel.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"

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
    BuildLayout();
    BindSettings(kSection).Choice(
        kSocketTypeValue,
        {{m_tcp, static_cast<int>(Transport::Tcp)}, {m_udp, static_cast<int>(Transport::Udp)}},
        static_cast<int>(lp::daytime::kDefaultTransport));
    LoadSettings();
    AttachHistory(m_server, kSection, kPrefix, lp::daytime::PublicDaytimeServers());
    // The socket type is kept as soon as it is chosen, not only at the end.
    connect(m_tcp, &QRadioButton::toggled, this, [this] { StoreSettings(); });
    setFocusProxy(m_server);
}

void CDaytimeDlg::BuildLayout() {
    QGridLayout* grid = BuildTargetRow(tr("Daytime Server:"), m_server);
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

    m_preferV6 = AddPreferV6Box(grid, 1, BindSettings(kSection));
    grid->addWidget(protocolGroup, 2, 0, 1, kFormColumns);
    grid->addWidget(m_result, 3, 0, 1, kFormColumns);
}

QRadioButton* CDaytimeDlg::TransportButton(Transport transport) const {
    return transport == Transport::Udp ? m_udp : m_tcp;
}

void CDaytimeDlg::OnGo() {
    const std::optional<std::string> server = TakeTarget(m_server, kTypedServer);
    if (!server) {
        return;
    }
    const lp::daytime::Options options{.target = lp::Target::From(*server),
                                       .transport = m_udp->isChecked() ? Transport::Udp : Transport::Tcp,
                                       .family = FamilyChoice(m_preferV6)};
    StartWorker([this, options](lp::WorkerLink& link) {
        const lp::daytime::Result result = lp::daytime::AskDaytime(options, link.Cancel());
        switch (result.outcome) {
            case lp::daytime::Outcome::Replied:
                link.Post([this, text = ToQString(result.text)] { ShowReply(text); });
                return;
            case lp::daytime::Outcome::NotConnected:
                PostRunError(link,
                             ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {options.target.text})),
                             result.failure);
                return;
            case lp::daytime::Outcome::TimedOut:
                PostRunError(link, ToQString(lp::FormatMessage(lp::daytime::kNoReply, {options.target.text})),
                             result.failure);
                return;
            case lp::daytime::Outcome::NoReply:
                PostStatus(link, result.failure);  // the field keeps its text
                return;
            case lp::daytime::Outcome::Cancelled:
                return;  // a stopped run ends quietly
        }
    });
}

void CDaytimeDlg::ShowReply(const QString& text) {
    m_result->setText(text);
    AlignResult();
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
    m_preferV6->setEnabled(enabled);
}

void CDaytimeDlg::GetReport(std::string& report) const {
    report += lp::daytime::Report(ToBytes(m_server->currentText()), ToBytes(m_result->text()));
}
