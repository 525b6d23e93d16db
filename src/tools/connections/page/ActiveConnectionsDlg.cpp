#include "tools/connections/page/ActiveConnectionsDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTimeEdit>

#include "controls/ResultList.h"
#include "core/PostBatch.h"
#include "framework/TextConvert.h"
#include "mib/MibMessages.h"
#include "settings/SettingsStore.h"
#include "tools/connections/engine/ConnectionsEngine.h"
#include "tools/connections/engine/ConnectionsText.h"

namespace {

const QString kSection = QStringLiteral("NetStat");
const QString kRetryTime = QStringLiteral("RetryTime");
constexpr int kRowsKey = 1;
// Room for the header section's own padding, so that "Protocol" shows whole.
constexpr int kHeadingPadding = 16;
// The time field shows minutes and seconds, so an interval reaches 59:59 at most.
constexpr int kLongestInterval = 59 * 60 + 59;

}  // namespace

using lp::connections::Protocol;

CActiveConnectionsDlg::CActiveConnectionsDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Active Connections"), settings, parent),
      m_refresh(new QCheckBox(tr("Refresh every:"), Form())),
      m_interval(new QTimeEdit(Form())),
      m_clearPoll(new QCheckBox(tr("Clear results between polls"), Form())),
      m_both(new QRadioButton(tr("Both"), Form())),
      m_tcp(new QRadioButton(tr("TCP"), Form())),
      m_udp(new QRadioButton(tr("UDP"), Form())),
      m_list(new CResultList(
          CResultList::ColumnsOf(lp::connections::Columns(), {2 + kHeadingPadding, 125, 50, 0}), this)) {
    BuildLayout();
    SettingsBinding& binding = BindSettings(kSection);
    binding.Flag(QStringLiteral("Retry"), m_refresh, lp::connections::kDefaultRetry != 0);
    binding.Flag(QStringLiteral("ClearPoll"), m_clearPoll, lp::connections::kDefaultClearPoll != 0);
    binding.Choice(QStringLiteral("Proto"),
                   {{m_both, static_cast<int>(Protocol::Both)},
                    {m_tcp, static_cast<int>(Protocol::Tcp)},
                    {m_udp, static_cast<int>(Protocol::Udp)}},
                   lp::connections::kDefaultProto);
    LoadSettings();
    std::int32_t retryTime = lp::connections::kDefaultRetryTime;
    ToolSettings().ReadNumber(kSection, kRetryTime, retryTime);
    SetIntervalSeconds(retryTime);
    // Each choice is kept as soon as it is made.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_refresh), static_cast<QAbstractButton*>(m_clearPoll),
          static_cast<QAbstractButton*>(m_both), static_cast<QAbstractButton*>(m_tcp),
          static_cast<QAbstractButton*>(m_udp)}) {
        connect(button, &QAbstractButton::toggled, this, [this] { StoreSettings(); });
    }
}

void CActiveConnectionsDlg::BuildLayout() {
    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    m_interval->setDisplayFormat(QStringLiteral("mm':'ss"));
    m_interval->setTimeRange(QTime(0, 0, 0), QTime(0, 59, 59));
    auto* refreshRow = new QHBoxLayout;
    refreshRow->addWidget(m_refresh);
    refreshRow->addWidget(m_interval);
    refreshRow->addSpacing(12);
    refreshRow->addWidget(m_clearPoll);
    refreshRow->addStretch(1);
    grid->addLayout(refreshRow, 0, 0, 1, kFormColumns - 1);
    AddRunButtons(grid, 0, kFormColumns - 1);

    auto* protocolGroup = new QGroupBox(tr("Protocol"), Form());
    auto* protocolRow = new QHBoxLayout(protocolGroup);
    for (QRadioButton* button : {m_both, m_tcp, m_udp}) {
        protocolRow->addWidget(button);
    }
    protocolRow->addStretch(1);
    grid->addWidget(protocolGroup, 1, 0, 1, kFormColumns);
    grid->setColumnStretch(1, 1);
    m_list->header()->setStretchLastSection(true);
    m_list->SetAddressColumns({1, 2});
}

QRadioButton* CActiveConnectionsDlg::ProtocolButton(int proto) const {
    return proto == static_cast<int>(Protocol::Udp)   ? m_udp
           : proto == static_cast<int>(Protocol::Tcp) ? m_tcp
                                                      : m_both;
}

int CActiveConnectionsDlg::IntervalSeconds() const {
    const QTime time = m_interval->time();
    return time.minute() * 60 + time.second();
}

void CActiveConnectionsDlg::SetIntervalSeconds(int seconds) {
    if (seconds < 0) {
        seconds = lp::connections::kDefaultRetryTime;
    }
    seconds = std::min(seconds, kLongestInterval);
    m_interval->setTime(QTime(0, seconds / 60, seconds % 60));
}

QWidget* CActiveConnectionsDlg::ResultControl() const {
    return m_list;
}

void CActiveConnectionsDlg::SaveSettings() {
    CToolPage::SaveSettings();
    ToolSettings().WriteNumber(kSection, kRetryTime, IntervalSeconds());
}

void CActiveConnectionsDlg::OnGo() {
    OnClear();
    ToolSettings().WriteNumber(kSection, kRetryTime, IntervalSeconds());
    lp::connections::Options options;
    options.protocol = m_udp->isChecked()   ? Protocol::Udp
                       : m_tcp->isChecked() ? Protocol::Tcp
                                            : Protocol::Both;
    options.repeat = m_refresh->isChecked();
    options.intervalSeconds = IntervalSeconds();
    options.clearBetweenPolls = m_clearPoll->isChecked();
    StartWorker([this, options](lp::WorkerLink& link) {
        // The clearing between polls travels with the rows (as an empty entry), so it can never overtake
        // a row sent before it or fall behind one sent after it.
        lp::PostBatch<std::optional<lp::ListRow>> rows(
            link, kRowsKey, [this](std::vector<std::optional<lp::ListRow>>&& batch) { ShowRows(batch); });
        const lp::connections::Events events{[&rows] { rows.Add(std::nullopt); },
                                             [&rows](lp::ListRow&& row) { rows.Add(std::move(row)); }};
        if (lp::connections::Run(options, events, link.Cancel()) == lp::connections::Outcome::InitFailed) {
            PostRunError(link, QString::fromUtf8(lp::mib::kCouldNotInitialize));
        }
    });
}

void CActiveConnectionsDlg::ShowRows(const std::vector<std::optional<lp::ListRow>>& batch) {
    std::vector<lp::ListRow> rows;
    for (const std::optional<lp::ListRow>& row : batch) {
        if (row) {
            rows.push_back(*row);
            continue;
        }
        rows.clear();
        m_list->clear();
    }
    m_list->AppendRows(rows);
}

void CActiveConnectionsDlg::OnClear() {
    m_list->clear();
}

void CActiveConnectionsDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_refresh, m_interval, m_clearPoll, m_both, m_tcp, m_udp}) {
        input->setEnabled(enabled);
    }
}

void CActiveConnectionsDlg::GetReport(std::string& report) const {
    report += lp::connections::Report(m_list->Rows());
}
