#include "tools/pingscan/page/PingScanDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "controls/RangeProgress.h"
#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "core/Messages.h"
#include "core/PostBatch.h"
#include "core/Text.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/icmpcommon/IcmpRunText.h"
#include "tools/icmpcommon/page/EchoFields.h"
#include "tools/pingscan/engine/PingScanEngine.h"
#include "tools/pingscan/engine/PingScanReport.h"

namespace {

const QString kSection = QStringLiteral("PingScan");
const QString kStartPrefix = QStringLiteral("B");
const QString kEndPrefix = QStringLiteral("E");
constexpr int kRowsKey = 1;
constexpr int kFiguresKey = 2;
constexpr int kProgressKey = 3;
const QColor kTimeColour(255, 255, 0);
const QColor kLossColour(0, 255, 0);
const QColor kLossSeenColour(255, 0, 0);
constexpr std::size_t kFirstLossFigure = 3;  // Loss and Lost follow Max, Min and Avg

}  // namespace

CPingScanDlg::CPingScanDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Ping Scan"), settings, parent),
      m_start(new CHistoryCombo(Form())),
      m_end(new CHistoryCombo(Form())),
      // The Timeout spin takes the range of Ping's, which holds the default of 1000 ms.
      m_timeout(MakeEchoSpin(1, 32000, Form())),
      m_delay(MakeEchoSpin(0, 32000, Form())),
      m_packetSize(MakeEchoSpin(0, 4096, Form())),
      m_lookup(new QCheckBox(tr("Name Lookup"), Form())),
      m_parallel(MakeEchoSpin(1, lp::pingscan::kMaxParallel, Form())),
      m_progress(new CRangeProgress(Form())),
      m_list(new CResultList(CResultList::ColumnsOf(lp::pingscan::Columns(), {16, 25, 100, 10, 10}), this)) {
    QGridLayout* grid = BuildTargetRows(
        {{ToQString(lp::pingscan::kStartLabel), m_start}, {ToQString(lp::pingscan::kEndLabel), m_end}}, 140);
    grid->addLayout(BuildFields(), 2, 0, 1, kFormColumns);
    grid->addWidget(BuildStatistics(), 3, 0, 1, kFormColumns);
    // The two name choices share a row: beside the number fields they made the page wider than the
    // window's default width.
    m_preferV6 = MakePreferV6Box(Form(), BindSettings(kSection));
    auto* names = new QHBoxLayout;
    names->addWidget(m_lookup);
    names->addWidget(m_preferV6);
    names->addStretch();
    grid->addLayout(names, 4, 0, 1, kFormColumns);
    grid->addWidget(m_progress, 5, 0, 1, kFormColumns);

    m_list->FitColumnTo(1, kWidestAddress);
    m_list->FitColumnTo(4, kWidestAddress);
    m_list->SetAddressColumns({1, 4});
    BindEchoFields(BindSettings(kSection), {m_lookup, m_packetSize, m_delay, m_timeout},
                   {lp::pingscan::kDefaultLookup, lp::pingscan::kDefaultPacketSize,
                    lp::pingscan::kDefaultDelayMs, lp::pingscan::kDefaultTimeoutMs});
    BindSettings(kSection).Number(QStringLiteral("Parallel"), m_parallel, lp::pingscan::kDefaultParallel);
    LoadSettings();
    AttachHistory(m_start, kSection, kStartPrefix);
    AttachHistory(m_end, kSection, kEndPrefix);
    setFocusProxy(m_start);
    // In a narrow window the fields are cut off at the right rather than squeezed over one another.
    Form()->setMinimumWidth(Form()->minimumSizeHint().width());
}

QLayout* CPingScanDlg::BuildFields() {
    auto* fields = new QGridLayout;
    const struct {
        const char* label;
        QSpinBox* spin;
        const char* unit;
    } cells[] = {{lp::pingscan::kTimeoutLabel, m_timeout, "ms"},
                 {lp::pingscan::kDelayLabel, m_delay, "ms"},
                 {lp::pingscan::kPacketSizeLabel, m_packetSize, "bytes"}};
    int column = 0;
    for (const auto& cell : cells) {
        auto* label = new QLabel(ToQString(cell.label), Form());
        label->setBuddy(cell.spin);
        fields->addWidget(label, 0, column++);
        fields->addWidget(cell.spin, 0, column++);
        fields->addWidget(new QLabel(ToQString(cell.unit), Form()), 0, column++);
    }
    // Requests waiting at once; the rows and figures are the same whatever the number.
    auto* parallelLabel = new QLabel(tr("Parallel:"), Form());
    parallelLabel->setBuddy(m_parallel);
    fields->addWidget(parallelLabel, 0, column++);
    fields->addWidget(m_parallel, 0, column++);
    fields->setColumnStretch(column, 1);
    return fields;
}

QWidget* CPingScanDlg::BuildStatistics() {
    auto* group = new QGroupBox(tr("Statistics"), Form());
    auto* row = new QHBoxLayout(group);
    const lp::EchoStatisticsTexts cleared = lp::EchoStatistics::ClearedTexts();
    const struct {
        const char* label;
        const std::string& text;
    } cells[] = {{lp::pingscan::kMaxLabel, cleared.max},
                 {lp::pingscan::kMinLabel, cleared.min},
                 {lp::pingscan::kAvgLabel, cleared.avg},
                 {lp::pingscan::kLossLabel, cleared.loss},
                 {lp::pingscan::kLostLabel, cleared.lost}};
    for (const auto& cell : cells) {
        auto* value = new CValueLabel(ToQString(cell.text), group);
        value->setMinimumWidth(70);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setContentsMargins(4, 1, 4, 1);
        value->SetColours(m_figures.size() < kFirstLossFigure ? kTimeColour : kLossColour, Qt::black);
        row->addWidget(new QLabel(ToQString(cell.label), group));
        row->addWidget(value, 1);
        m_figures.push_back(value);
    }
    return group;
}

QWidget* CPingScanDlg::ResultControl() const {
    return m_list;
}

void CPingScanDlg::OnGo() {
    OnClear();
    for (QSpinBox* spin : {m_timeout, m_delay, m_packetSize, m_parallel}) {
        spin->interpretText();  // a text that is no number leaves the value as it was
    }
    const QString start = m_start->currentText();
    const QString end = m_end->currentText().isEmpty() ? start : m_end->currentText();
    const std::optional<std::string> first = TakeTarget(
        m_start, {.emptyWarning = lp::msg::kTargetRequired, .blankWarning = lp::msg::kAddressInvalid});
    if (!first) {
        return;
    }
    const std::optional<std::string> last =
        TakeTarget(m_end, {.blankWarning = lp::msg::kAddressInvalid}, end);
    if (!last) {
        return;
    }
    lp::pingscan::Options options;
    options.start = lp::Target::From(*first);
    options.end = lp::Target::From(*last);
    options.timeoutMs = static_cast<std::uint32_t>(m_timeout->value());
    options.delayMs = static_cast<std::uint32_t>(m_delay->value());
    options.packetSize = static_cast<std::uint16_t>(m_packetSize->value());
    options.lookup = m_lookup->isChecked();
    options.parallel = m_parallel->value();
    options.family = FamilyChoice(m_preferV6);
    if (!CheckRange(options.start, options.end, m_end)) {
        return;
    }
    StartWorker([this, options](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> rows(
            link, kRowsKey, [this](std::vector<lp::ListRow>&& batch) { m_list->AppendRows(batch); });
        const auto onProbe = [&](const lp::pingscan::Probe& probe, const lp::EchoStatistics& statistics) {
            rows.Add(lp::pingscan::ProbeCells(probe));
            link.PostLatest(kFiguresKey, [this, texts = statistics.Texts(), lost = statistics.AnyLost()] {
                ShowFigures(texts, lost);
            });
        };
        const auto onProgress = [&link, this](std::uint64_t done, std::uint64_t total) {
            link.PostLatest(kProgressKey, [this, done, total] { m_progress->Show(done, total); });
        };
        const auto result = lp::pingscan::Scan(options, onProbe, link.Cancel(), onProgress);
        QString message;
        if (result.outcome == lp::pingscan::Outcome::BadRange) {
            PostFieldWarning(link, result.rangeWarning, m_end);
        } else if (result.outcome == lp::pingscan::Outcome::NotResolved) {
            message = QString::fromUtf8(lp::msg::kUnableToResolve);
        } else if (result.outcome == lp::pingscan::Outcome::OpenFailed) {
            message = ToQString(lp::IcmpOpenFailureText(result.openStatus, result.openError));
        }
        if (!message.isEmpty()) {
            PostRunError(link, message);
        }
    });
}

void CPingScanDlg::ShowFigures(const lp::EchoStatisticsTexts& texts, bool anyLost) {
    const std::string* values[] = {&texts.max, &texts.min, &texts.avg, &texts.loss, &texts.lost};
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
        m_figures[i]->setText(ToQString(*values[i]));
        if (i >= kFirstLossFigure) {
            m_figures[i]->SetColours(anyLost ? kLossSeenColour : kLossColour, Qt::black);
        }
    }
}

lp::EchoStatisticsTexts CPingScanDlg::FigureTexts() const {
    return {ToBytes(m_figures[0]->text()), ToBytes(m_figures[1]->text()), ToBytes(m_figures[2]->text()),
            ToBytes(m_figures[3]->text()), ToBytes(m_figures[4]->text())};
}

void CPingScanDlg::OnClear() {
    m_list->clear();
    m_progress->Reset();
    ShowFigures(lp::EchoStatistics::ClearedTexts(), false);
}

void CPingScanDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input : std::initializer_list<QWidget*>{m_start, m_end, m_timeout, m_delay, m_packetSize,
                                                          m_parallel, m_lookup, m_preferV6}) {
        input->setEnabled(enabled);
    }
}

void CPingScanDlg::GetReport(std::string& report) const {
    report +=
        lp::pingscan::Report({ToBytes(m_start->currentText()), ToBytes(m_end->currentText()),
                              m_timeout->value(), m_delay->value(), m_packetSize->value(), FigureTexts()},
                             m_list->Table());
}
