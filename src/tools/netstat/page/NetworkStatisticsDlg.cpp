#include "tools/netstat/page/NetworkStatisticsDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

#include "controls/FlatButton.h"
#include "controls/ResultText.h"
#include "core/PostBatch.h"
#include "framework/TextConvert.h"
#include "mib/MibMessages.h"
#include "settings/SettingsStore.h"
#include "tools/netstat/engine/NetStatEngine.h"

namespace {

const QString kSection = QStringLiteral("NetStat2");
const QString kCheck = QStringLiteral("Check");
constexpr int kLinesKey = 1;

}  // namespace

CNetworkStatisticsDlg::CNetworkStatisticsDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Network Statistics"), settings, parent),
      m_mask(lp::netstat::kDefaultCheck),
      m_all(new QCheckBox(tr("All"), Form())),
      m_groups{{lp::netstat::kTcp, new QCheckBox(tr("TCP"), Form())},
               {lp::netstat::kUdp, new QCheckBox(tr("UDP"), Form())},
               {lp::netstat::kIcmp, new QCheckBox(tr("ICMP"), Form())},
               {lp::netstat::kIp, new QCheckBox(tr("IP"), Form())},
               {lp::netstat::kInterface, new QCheckBox(tr("Network Interface"), Form())}},
      m_result(new CResultText(this)) {
    BuildLayout();
    std::int32_t stored = lp::netstat::kDefaultCheck;
    ToolSettings().ReadNumber(kSection, kCheck, stored);
    m_mask = static_cast<unsigned>(stored) & lp::netstat::kAll;
    ShowMask();
    connect(m_all, &QCheckBox::clicked, this, [this](bool checked) { ApplyAll(checked); });
    for (const Group& group : m_groups) {
        connect(group.box, &QCheckBox::clicked, this,
                [this, bit = group.bit](bool checked) { m_mask = checked ? m_mask | bit : m_mask & ~bit; });
    }
}

void CNetworkStatisticsDlg::BuildLayout() {
    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    auto* groupBox = new QGroupBox(tr("Statistics for"), Form());
    auto* boxes = new QHBoxLayout(groupBox);
    boxes->addWidget(m_all);
    for (const Group& group : m_groups) {
        boxes->addWidget(group.box);
    }
    boxes->addStretch(1);
    grid->addWidget(groupBox, 0, 0, 1, kFormColumns - 1);
    // Go only: the run is a handful of reads, there is nothing to stop or clear.
    GoButton()->setParent(Form());
    grid->addWidget(GoButton(), 0, kFormColumns - 1, Qt::AlignTop);
    StopButton()->hide();
    ClearButton()->hide();
    grid->setColumnStretch(0, 1);
    m_result->UseFixedPitchFont();
}

QCheckBox* CNetworkStatisticsDlg::GroupBox(unsigned bit) const {
    for (const Group& group : m_groups) {
        if (group.bit == bit) {
            return group.box;
        }
    }
    return nullptr;
}

// "All" ticked: every group, the five boxes ticked and held; unticked: none, the boxes free.
void CNetworkStatisticsDlg::ApplyAll(bool all) {
    m_mask = all ? lp::netstat::kAll : 0;
    ShowMask();
}

void CNetworkStatisticsDlg::ShowMask() {
    const bool all = m_mask == lp::netstat::kAll;
    m_all->setChecked(all);
    for (const Group& group : m_groups) {
        group.box->setChecked((m_mask & group.bit) != 0);
        group.box->setEnabled(!all && GetState() == State::Idle);
    }
}

QWidget* CNetworkStatisticsDlg::ResultControl() const {
    return m_result;
}

void CNetworkStatisticsDlg::SaveSettings() {
    CToolPage::SaveSettings();
    ToolSettings().WriteNumber(kSection, kCheck, static_cast<std::int32_t>(m_mask));
}

void CNetworkStatisticsDlg::OnGo() {
    OnClear();
    const unsigned mask = m_mask;
    StartWorker([this, mask](lp::WorkerLink& link) {
        // Lines gather between deliveries, so a long interface list costs few updates of the window.
        lp::PostBatch<std::string> lines(link, kLinesKey, [this](std::vector<std::string>&& batch) {
            std::string text;
            for (const std::string& line : batch) {
                text += line + "\r\n";
            }
            m_result->AppendText(ToQString(text));
        });
        const auto outcome = lp::netstat::Run(
            mask, [&lines](const std::string& line) { lines.Add(line); }, link.Cancel());
        if (outcome == lp::netstat::Outcome::InitFailed) {
            PostRunError(link, QString::fromUtf8(lp::mib::kCouldNotInitialize));
        }
    });
}

void CNetworkStatisticsDlg::OnClear() {
    m_result->clear();
}

void CNetworkStatisticsDlg::SetInputsEnabled(bool enabled) {
    m_all->setEnabled(enabled);
    const bool all = m_mask == lp::netstat::kAll;
    for (const Group& group : m_groups) {
        group.box->setEnabled(enabled && !all);
    }
}

void CNetworkStatisticsDlg::GetReport(std::string& report) const {
    report += lp::netstat::Report(
        ToBytes(m_result->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"))));
}
