#include "tools/namescan/page/NameScanDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>

#include "controls/RangeProgress.h"
#include "controls/ResultList.h"
#include "core/Messages.h"
#include "core/PostBatch.h"
#include "core/Text.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/namescan/engine/NameScanEngine.h"
#include "tools/namescan/engine/NameScanReport.h"

namespace {

const QString kSection = QStringLiteral("NameScan");
const QString kStartPrefix = QStringLiteral("S");
const QString kEndPrefix = QStringLiteral("E");
constexpr int kRowsKey = 1;
constexpr int kProgressKey = 2;
// Room for the header section's own padding, so that each heading shows whole.
constexpr int kHeadingMargin = 16;

}  // namespace

CNameScanDlg::CNameScanDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Name Scan"), settings, parent),
      m_start(new CHistoryCombo(Form())),
      m_end(new CHistoryCombo(Form())),
      m_parallel(new QSpinBox(Form())),
      m_progress(new CRangeProgress(Form())),
      m_list(new CResultList(
          CResultList::ColumnsOf(lp::namescan::Columns(),
                                 std::vector<int>(lp::namescan::Columns().size(), kHeadingMargin)),
          this)) {
    QGridLayout* grid = BuildTargetRows(
        {{ToQString(lp::namescan::kStartLabel), m_start}, {ToQString(lp::namescan::kEndLabel), m_end}});
    // How many addresses are looked up at once; the rows are the same whatever the number.
    m_parallel->setRange(1, lp::namescan::kMaxParallel);
    auto* parallelRow = new QHBoxLayout;
    auto* parallelLabel = new QLabel(tr("Parallel:"), Form());
    parallelLabel->setBuddy(m_parallel);
    parallelRow->addWidget(parallelLabel);
    parallelRow->addWidget(m_parallel);
    m_preferV6 = MakePreferV6Box(Form(), BindSettings(kSection));
    parallelRow->addSpacing(12);
    parallelRow->addWidget(m_preferV6);
    parallelRow->addStretch(1);
    grid->addLayout(parallelRow, 2, 0, 1, kFormColumns);
    grid->addWidget(m_progress, 3, 0, 1, kFormColumns);
    BindSettings(kSection).Number(QStringLiteral("Parallel"), m_parallel, lp::namescan::kDefaultParallel);
    LoadSettings();
    // The columns are as wide as their headings; the last one takes the rest, so addresses show whole.
    m_list->header()->setStretchLastSection(true);
    m_list->SetAddressColumns({2});
    AttachHistory(m_start, kSection, kStartPrefix);
    AttachHistory(m_end, kSection, kEndPrefix);
    setFocusProxy(m_start);
}

QWidget* CNameScanDlg::ResultControl() const {
    return m_list;
}

void CNameScanDlg::OnGo() {
    OnClear();
    // Only the end is checked for an empty host; an empty start fails to resolve in the run.
    const std::optional<std::string> start = TakeTarget(m_start, {.blankWarning = lp::msg::kAddressInvalid});
    if (!start) {
        return;
    }
    const std::optional<std::string> end = TakeTarget(
        m_end, {.blankWarning = lp::msg::kAddressInvalid, .noHostWarning = lp::msg::kAddressRequired});
    if (!end) {
        return;
    }
    lp::namescan::Options options;
    options.start = lp::Target::From(*start);
    options.end = lp::Target::From(*end);
    m_parallel->interpretText();
    options.parallel = m_parallel->value();
    options.family = FamilyChoice(m_preferV6);
    if (!CheckRange(options.start, options.end, m_end)) {
        return;
    }
    StartWorker([this, options](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> rows(
            link, kRowsKey, [this](std::vector<lp::ListRow>&& batch) { m_list->AppendRows(batch); });
        const auto onRow = [&rows](const lp::namescan::Row& row) { rows.Add(lp::namescan::RowCells(row)); };
        const auto onProgress = [&link, this](std::uint64_t done, std::uint64_t total) {
            link.PostLatest(kProgressKey, [this, done, total] { m_progress->Show(done, total); });
        };
        const lp::namescan::Result result = lp::namescan::Scan(options, onRow, link.Cancel(), onProgress);
        if (result.outcome == lp::namescan::Outcome::BadRange) {
            PostFieldWarning(link, result.rangeWarning, m_end);
        } else if (result.outcome == lp::namescan::Outcome::NotResolved) {
            PostRunError(link, QString::fromUtf8(lp::msg::kUnableToResolve));
        }
    });
}

void CNameScanDlg::OnClear() {
    m_list->clear();
    m_progress->Reset();
}

void CNameScanDlg::SetInputsEnabled(bool enabled) {
    m_start->setEnabled(enabled);
    m_end->setEnabled(enabled);
    m_parallel->setEnabled(enabled);
    m_preferV6->setEnabled(enabled);
}

void CNameScanDlg::GetReport(std::string& report) const {
    report +=
        lp::namescan::Report(ToBytes(m_start->currentText()), ToBytes(m_end->currentText()), m_list->Table());
}
