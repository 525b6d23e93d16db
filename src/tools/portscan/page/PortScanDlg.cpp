#include "tools/portscan/page/PortScanDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "controls/RangeProgress.h"
#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "core/Messages.h"
#include "core/PostBatch.h"
#include "core/Socket.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/portscan/engine/PortScanEngine.h"
#include "tools/portscan/engine/PortScanReport.h"

namespace {

const QString kSection = QStringLiteral("PortScan");
const QString kStartPrefix = QStringLiteral("S");
const QString kEndPrefix = QStringLiteral("E");
constexpr int kRowsKey = 1;
constexpr int kTestingKey = 2;
constexpr int kProgressKey = 3;
const QString kWidestAddress = QStringLiteral(" 255.255.255.255 ");
const QString kWidestPort = QStringLiteral(" 65535 ");

QSpinBox* MakeSpin(int minimum, int maximum, QWidget* parent, bool buttons = true) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setMinimumWidth(70);
    if (!buttons) {
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    return spin;
}

}  // namespace

CPortScanDlg::CPortScanDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Port Scan"), settings, parent),
      m_start(new CHistoryCombo(Form())),
      m_end(new CHistoryCombo(Form())),
      // Plain numbers: the port edits take a port each, without spin buttons.
      m_startPort(MakeSpin(0, lp::portscan::kMaxPort, Form(), false)),
      m_endPort(MakeSpin(0, lp::portscan::kMaxPort, Form(), false)),
      m_udp(new QRadioButton(tr("UDP"), Form())),
      m_tcp(new QRadioButton(tr("TCP"), Form())),
      m_response(new QCheckBox(tr("Show Connect Response ( if any )"), Form())),
      m_timeout(MakeSpin(0, lp::portscan::kMaxTimeoutSeconds, Form())),
      m_parallel(MakeSpin(1, lp::portscan::kMaxParallel, Form())),
      m_testing(new CValueLabel(QString(), Form())),
      m_progress(new CRangeProgress(Form())),
      m_list(new CResultList(CResultList::ColumnsOf(lp::portscan::Columns(), {16, 16, 125, 200}), this)) {
    QGridLayout* grid = BuildTargetRows(
        {{ToQString(lp::portscan::kStartLabel), m_start}, {ToQString(lp::portscan::kEndLabel), m_end}});
    grid->addLayout(BuildPorts(), 2, 0, 1, kFormColumns);
    grid->addLayout(BuildOptions(), 3, 0, 1, kFormColumns);
    grid->addLayout(BuildTesting(), 4, 0, 1, kFormColumns);
    m_preferV6 = AddPreferV6Box(grid, 5, BindSettings(kSection));
    grid->addWidget(m_progress, 6, 0, 1, kFormColumns);
    m_list->FitColumnTo(0, kWidestAddress);
    m_list->FitColumnTo(1, kWidestPort);
    m_list->SetAddressColumns({0});
    m_list->header()->setStretchLastSection(true);

    SettingsBinding& bound = BindSettings(kSection);
    bound.Number(QStringLiteral("StartPort"), m_startPort, lp::portscan::kDefaultStartPort);
    bound.Number(QStringLiteral("EndPort"), m_endPort, lp::portscan::kDefaultEndPort);
    bound.Choice(QStringLiteral("Type"),
                 {{m_tcp, static_cast<int>(lp::portscan::Protocol::Tcp)},
                  {m_udp, static_cast<int>(lp::portscan::Protocol::Udp)}},
                 lp::portscan::kDefaultType);
    bound.Number(QStringLiteral("Timeout"), m_timeout, lp::portscan::kDefaultTimeoutSeconds);
    bound.Flag(QStringLiteral("ShowResponse"), m_response, lp::portscan::kDefaultShowResponse);
    bound.Number(QStringLiteral("Parallel"), m_parallel, lp::portscan::kDefaultParallel);
    LoadSettings();
    // The protocol and the response choice are kept as soon as they are made.
    connect(m_tcp, &QRadioButton::toggled, this, [this] { StoreSettings(); });
    connect(m_response, &QCheckBox::toggled, this, [this] { StoreSettings(); });
    AttachHistory(m_start, kSection, kStartPrefix);
    AttachHistory(m_end, kSection, kEndPrefix);
    setFocusProxy(m_start);
    // In a narrow window the fields are cut off at the right rather than squeezed over one another.
    Form()->setMinimumWidth(Form()->minimumSizeHint().width());
}

QLayout* CPortScanDlg::BuildPorts() {
    auto* row = new QHBoxLayout;
    const struct {
        const char* label;
        QSpinBox* spin;
    } cells[] = {{lp::portscan::kStartPortLabel, m_startPort}, {lp::portscan::kEndPortLabel, m_endPort}};
    for (const auto& cell : cells) {
        auto* label = new QLabel(ToQString(cell.label), Form());
        label->setBuddy(cell.spin);
        row->addWidget(label);
        row->addWidget(cell.spin);
    }
    auto* protocol = new QGroupBox(tr("Protocol"), Form());
    auto* buttons = new QHBoxLayout(protocol);
    buttons->addWidget(m_udp);
    buttons->addWidget(m_tcp);
    row->addWidget(protocol);
    row->addStretch(1);
    return row;
}

QLayout* CPortScanDlg::BuildOptions() {
    auto* row = new QHBoxLayout;
    row->addWidget(m_response);
    const struct {
        QString label;
        QSpinBox* spin;
        QString unit;
    } cells[] = {{tr("Test Timeout:"), m_timeout, tr("sec.")}, {tr("Parallel:"), m_parallel, QString()}};
    for (const auto& cell : cells) {
        auto* label = new QLabel(cell.label, Form());
        label->setBuddy(cell.spin);
        row->addWidget(label);
        row->addWidget(cell.spin);
        if (!cell.unit.isEmpty()) {
            row->addWidget(new QLabel(cell.unit, Form()));
        }
    }
    m_parallel->setToolTip(tr("Ports probed at once; 1 probes them one after the other"));
    row->addStretch(1);
    return row;
}

QLayout* CPortScanDlg::BuildTesting() {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Testing:"), Form()));
    m_testing->SetColours(QColor(255, 255, 0), Qt::black);
    m_testing->setContentsMargins(4, 1, 4, 1);
    const QString widest =
        ToQString(lp::portscan::TestingText(lp::IpAddress::FromV4(0xFFFFFFFF), lp::portscan::kMaxPort));
    m_testing->setMinimumWidth(m_testing->fontMetrics().horizontalAdvance(widest) + 12);
    row->addWidget(m_testing);
    row->addStretch(1);
    return row;
}

QWidget* CPortScanDlg::ResultControl() const {
    return m_list;
}

void CPortScanDlg::TakePorts() {
    for (QSpinBox* spin : {m_startPort, m_endPort, m_timeout, m_parallel}) {
        spin->interpretText();  // a text that is no number leaves the value as it was
    }
    if (m_endPort->value() < m_startPort->value()) {
        const int first = m_endPort->value();
        m_endPort->setValue(m_startPort->value());
        m_startPort->setValue(first);
    }
}

void CPortScanDlg::OnGo() {
    const QString endText = m_end->currentText();
    OnClear();
    const std::optional<std::string> start = TakeTarget(
        m_start, {.blankWarning = lp::msg::kAddressInvalid, .noHostWarning = lp::msg::kAddressRequired});
    if (!start) {
        return;
    }
    TakePorts();
    // An empty end address is the start address.
    const std::optional<std::string> end = TakeTarget(m_end, {.blankWarning = lp::msg::kAddressInvalid},
                                                      endText.isEmpty() ? ToQString(*start) : endText);
    if (!end) {
        return;
    }
    lp::portscan::Options options;
    options.start = lp::Target::From(*start);
    options.end = lp::Target::From(*end);
    options.firstPort = static_cast<std::uint16_t>(m_startPort->value());
    options.lastPort = static_cast<std::uint16_t>(m_endPort->value());
    options.protocol = m_udp->isChecked() ? lp::portscan::Protocol::Udp : lp::portscan::Protocol::Tcp;
    options.timeoutSeconds = static_cast<std::uint32_t>(m_timeout->value());
    options.showResponse = m_response->isChecked();
    options.parallel = m_parallel->value();
    options.family = FamilyChoice(m_preferV6);
    if (!CheckRange(options.start, options.end, m_end)) {
        return;
    }
    StartWorker([this, options](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> rows(link, kRowsKey, [this](std::vector<lp::ListRow>&& batch) {
            m_list->AppendRows(batch);
            m_list->scrollToBottom();
        });
        lp::portscan::Events events;
        // Only the latest probe's text waits for the window, however fast the probes go.
        events.probing = [&link, this](const lp::IpAddress& address, std::uint16_t port) {
            link.PostLatest(kTestingKey, [this, address, port] {
                m_testing->setText(ToQString(lp::portscan::TestingText(address, port)));
            });
        };
        events.open = [&rows, &options](const lp::portscan::Row& row) {
            rows.Add(lp::portscan::RowCells(row, options.showResponse));
        };
        events.progress = [&link, this](std::uint64_t done, std::uint64_t total) {
            link.PostLatest(kProgressKey, [this, done, total] { m_progress->Show(done, total); });
        };
        const lp::portscan::Result result = lp::portscan::Scan(options, events, link.Cancel());
        if (result.outcome == lp::portscan::Outcome::BadRange) {
            PostFieldWarning(link, result.rangeWarning, m_end);
        } else if (result.outcome == lp::portscan::Outcome::NotResolved) {
            PostRunError(link, QString::fromUtf8(lp::msg::kUnableToResolve));
        } else if (result.outcome == lp::portscan::Outcome::SocketFailed) {
            PostRunError(link, ToQString(lp::ErrorText(result.socketError)));  // the rows found stand
        }
    });
}

void CPortScanDlg::OnClear() {
    m_list->clear();
    m_progress->Reset();
}

void CPortScanDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_start, m_end, m_startPort, m_endPort, m_udp, m_tcp, m_response,
                                         m_timeout, m_parallel, m_preferV6}) {
        input->setEnabled(enabled);
    }
}

void CPortScanDlg::GetReport(std::string& report) const {
    report += lp::portscan::Report({ToBytes(m_start->currentText()), ToBytes(m_end->currentText()),
                                    ToBytes(m_startPort->text()), ToBytes(m_endPort->text())},
                                   m_list->Table());
}
