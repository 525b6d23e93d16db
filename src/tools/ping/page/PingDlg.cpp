#include "tools/ping/page/PingDlg.h"

#include <QCheckBox>
#include <QSpinBox>

#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "core/Messages.h"
#include "core/PostBatch.h"
#include "core/Text.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "icmp/graph/ResponseGraph.h"
#include "settings/HistoryCombo.h"
#include "tools/icmpcommon/page/EchoFields.h"
#include "tools/ping/engine/PingReport.h"

namespace {

const QString kSection = QStringLiteral("Ping");
const QString kHistoryPrefix = QStringLiteral("Ping");
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

QSpinBox* MakeSpin(int minimum, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setAccelerated(true);
    return spin;
}

}  // namespace

CPingDlg::CPingDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Ping"), settings, parent),
      m_address(new CHistoryCombo(Form())),
      m_timeout(MakeSpin(lp::ping::kMinMs, lp::ping::kMaxMs, Form())),
      m_delay(MakeSpin(lp::ping::kMinMs, lp::ping::kMaxMs, Form())),
      // The spin offers 0; Go accepts from 1.
      m_packetSize(MakeSpin(0, lp::ping::kMaxPacketSize, Form())),
      m_numPings(MakeSpin(lp::ping::kMinPings, lp::ping::kMaxPings, Form())),
      m_endless(new QCheckBox(tr("Endless"), Form())),
      m_nameLookup(new QCheckBox(tr("Name Lookup"), Form())),
      m_preferV6(MakePreferV6Box(Form(), BindSettings(kSection))),
      m_graph(new CResponseGraph(Form())),
      m_list(new CResultList(
          CResultList::ColumnsOf({lp::ping::kColumns.begin(), lp::ping::kColumns.end()}, {16, 25, 100, 20}),
          this)) {
    BuildForm();
    m_list->FitColumnTo(1, kWidestAddress);
    m_list->SetAddressColumns({1});
    BindToolSettings();
    SetupGraph();
    AttachHistory(m_address, kSection, kHistoryPrefix);
    connect(m_endless, &QCheckBox::toggled, this, [this](bool on) { m_numPings->setEnabled(!on); });
    connect(m_timeout, &QSpinBox::valueChanged, this, &CPingDlg::OnTimeoutChanged);
    m_numPings->setEnabled(!m_endless->isChecked());
    ShowStatistics(lp::EchoStatistics::ClearedTexts(), false);
    setFocusProxy(m_address);
}

void CPingDlg::BindToolSettings() {
    SettingsBinding& settings = BindSettings(kSection);
    // The Timeout spin's range starts at 1, so a stored 0 shows as 1.
    BindEchoFields(settings, {m_nameLookup, m_packetSize, m_delay, m_timeout},
                   {lp::ping::kDefaultNameLookup, lp::ping::kDefaultPacketSize, lp::ping::kDefaultDelayMs,
                    lp::ping::kDefaultTimeoutMs});
    settings.Number(QStringLiteral("NumPings"), m_numPings, lp::ping::kDefaultNumPings);
    settings.Flag(QStringLiteral("Endless"), m_endless, lp::ping::kDefaultEndless);
    LoadSettings();
}

void CPingDlg::SetupGraph() {
    m_graph->SetRange(0, m_timeout->value(), 0);
    m_graph->SetYUnits(QStringLiteral("ms"));
    m_graph->SetXUnits(QStringLiteral("sample"));
    m_graph->SetBackgroundColor(QColor(0, 64, 0));
    m_graph->SetGridColor(QColor(192, 255, 192));
    m_graph->SetPlotColor(Qt::white);
}

QWidget* CPingDlg::ResultControl() const {
    return m_list;
}

bool CPingDlg::FieldsValid() const {
    return m_packetSize->value() >= static_cast<int>(lp::ping::kMinPacketSize);
}

void CPingDlg::OnTimeoutChanged() {
    if (FieldsValid()) {
        m_graph->SetRange(0, m_timeout->value(), 0);
    }
}

lp::ping::Options CPingDlg::CollectOptions(const std::string& host) const {
    lp::ping::Options options;
    options.target = lp::Target::From(host);
    options.family = FamilyChoice(m_preferV6);
    options.nameLookup = m_nameLookup->isChecked();
    options.numPings = static_cast<std::uint32_t>(m_numPings->value());
    options.endless = m_endless->isChecked();
    options.packetSize = static_cast<std::uint16_t>(m_packetSize->value());
    options.delayMs = static_cast<std::uint32_t>(m_delay->value());
    options.timeoutMs = static_cast<std::uint32_t>(m_timeout->value());
    return options;
}

void CPingDlg::OnGo() {
    if (!FieldsValid()) {
        ShowFieldWarning(
            tr("Enter a number from %1 to %2").arg(lp::ping::kMinPacketSize).arg(lp::ping::kMaxPacketSize),
            m_packetSize);
        return;
    }
    OnClear();
    // A field of blanks only: no run and no message.
    const std::optional<std::string> target =
        TakeTarget(m_address, {.emptyWarning = lp::msg::kTargetRequired});
    if (!target) {
        return;
    }
    const lp::ping::Options options = CollectOptions(*target);
    StartWorker([this, options](lp::WorkerLink& link) {
        // Rows come at most Delay apart, which may be 1 ms: they reach the window in batches.
        lp::PostBatch<Sample> samples(link, 0,
                                      [this](std::vector<Sample>&& batch) { ShowSamples(std::move(batch)); });
        const auto sink = [&samples](const lp::ping::PingRow& row, const lp::EchoStatistics& statistics) {
            samples.Add(
                {lp::ping::CellsOf(row), row.replied, row.timeMs, statistics.Texts(), statistics.AnyLost()});
        };
        const lp::ping::RunEnd end = lp::ping::Run(options, link.Cancel(), sink);
        if (const std::string failure = lp::ping::FailureText(end, options.target.text); !failure.empty()) {
            PostRunError(link, ToQString(failure));
        }
    });
}

void CPingDlg::ShowSamples(std::vector<Sample>&& samples) {
    std::vector<CResultList::Row> rows;
    rows.reserve(samples.size());
    for (Sample& sample : samples) {
        if (sample.replied) {
            m_graph->AddPoint(sample.timeMs);
        } else {
            m_graph->Step();
        }
        rows.push_back(std::move(sample.cells));
    }
    m_list->AppendRows(rows);
    ShowStatistics(samples.back().texts, samples.back().anyLost);
}

void CPingDlg::ShowStatistics(const lp::EchoStatisticsTexts& texts, bool anyLost) {
    const std::array<const std::string*, 5> values = {&texts.max, &texts.min, &texts.avg, &texts.lost,
                                                      &texts.loss};
    for (std::size_t i = 0; i < values.size(); ++i) {
        m_statistics[i]->setText(ToQString(*values[i]));
    }
    const QColor lossColour = anyLost ? kRed : kGreen;
    m_statistics[Lost]->SetColours(lossColour, Qt::black);
    m_statistics[Loss]->SetColours(lossColour, Qt::black);
}

void CPingDlg::OnClear() {
    m_list->clear();
    ShowStatistics(lp::EchoStatistics::ClearedTexts(), false);
    m_graph->Reset();
}

void CPingDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input : std::initializer_list<QWidget*>{m_address, m_timeout, m_delay, m_packetSize,
                                                          m_endless, m_nameLookup, m_preferV6}) {
        input->setEnabled(enabled);
    }
    m_numPings->setEnabled(enabled && !m_endless->isChecked());
}

void CPingDlg::GetReport(std::string& report) const {
    lp::ping::ReportFields fields;
    fields.address = ToBytes(m_address->currentText());
    fields.timeoutMs = m_timeout->value();
    fields.delayMs = m_delay->value();
    fields.packetSize = m_packetSize->value();
    const auto text = [this](Statistic which) { return ToBytes(m_statistics[which]->text()); };
    fields.statistics.max = text(Max);
    fields.statistics.min = text(Min);
    fields.statistics.avg = text(Avg);
    fields.statistics.lost = text(Lost);
    fields.statistics.loss = text(Loss);
    fields.rows = m_list->Rows();
    report += lp::ping::Report(fields);
}
