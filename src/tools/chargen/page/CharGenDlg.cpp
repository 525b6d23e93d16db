#include "tools/chargen/page/CharGenDlg.h"

#include <QCheckBox>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "controls/ResultText.h"
#include "controls/ValueLabel.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/chargen/engine/CharGenEngine.h"
#include "tools/chargen/engine/CharGenText.h"

namespace {

const QString kSection = QStringLiteral("CharGen");
const QString kPrefix = QStringLiteral("-+");
constexpr int kFiguresKey = 1;
// The labels are redrawn at most this often; a loopback stream delivers tens of thousands of receives a
// second, far more than anyone can read.
constexpr std::uint64_t kFigureIntervalMs = 40;

// Runs on the worker: hands chunks and figures to the page's thread, never touching a widget itself.
class PageListener final : public lp::chargen::Listener {
public:
    PageListener(lp::WorkerLink& link, std::function<void(QString)> showChunk,
                 std::function<void(lp::chargen::FigureTexts)> showFigures)
        : m_link(link), m_showChunk(std::move(showChunk)), m_showFigures(std::move(showFigures)) {}

    void OnChunk(std::string_view text) override {
        m_link.Post([show = m_showChunk, chunk = ToQString(text)] { show(chunk); });
    }
    void OnFigures(const lp::chargen::Figures& figures) override {
        if (m_shownOnce && figures.elapsedMs < m_lastShownMs + kFigureIntervalMs) {
            return;
        }
        m_shownOnce = true;
        m_lastShownMs = figures.elapsedMs;
        ShowNow(figures);
    }
    void ShowNow(const lp::chargen::Figures& figures) {
        m_link.PostLatest(kFiguresKey,
                          [show = m_showFigures, texts = lp::chargen::TextsOf(figures)] { show(texts); });
    }

private:
    lp::WorkerLink& m_link;
    std::function<void(QString)> m_showChunk;
    std::function<void(lp::chargen::FigureTexts)> m_showFigures;
    bool m_shownOnce = false;
    std::uint64_t m_lastShownMs = 0;
};

}  // namespace

CCharGenDlg::CCharGenDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Character Generator"), settings, parent),
      m_address(new CHistoryCombo(Form())),
      m_total(new CValueLabel(QStringLiteral("0 Bytes"))),
      m_time(new CValueLabel(QStringLiteral("0 sec"))),
      m_average(new CValueLabel(QStringLiteral("0 bps"))),
      m_highest(new CValueLabel(QStringLiteral("0 bps"))),
      m_lowest(new CValueLabel(QStringLiteral("0 bps"))),
      m_result(new CResultText(this)) {
    QGridLayout* grid = BuildTargetRow(tr("Internet Address:"), m_address);
    m_preferV6 = AddPreferV6Box(grid, 1, BindSettings(kSection));
    grid->addWidget(BuildStatistics(), 2, 0, 1, kFormColumns);
    LoadSettings();
    AttachHistory(m_address, kSection, kPrefix);
    setFocusProxy(m_address);
}

QWidget* CCharGenDlg::BuildStatistics() {
    auto* group = new QGroupBox(tr("Statistics"), Form());
    auto* grid = new QGridLayout(group);
    const struct {
        const char* label;
        CValueLabel* value;
        int row;
        int column;
    } cells[] = {{"Total:", m_total, 0, 0},
                 {"Time:", m_time, 0, 1},
                 {"Avg:", m_average, 1, 0},
                 {"Max:", m_highest, 1, 1},
                 {"Min:", m_lowest, 1, 2}};
    for (const auto& cell : cells) {
        cell.value->setParent(group);
        cell.value->setMinimumWidth(130);
        cell.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell.value->setContentsMargins(4, 1, 4, 1);
        grid->addWidget(new QLabel(tr(cell.label), group), cell.row, cell.column * 2);
        grid->addWidget(cell.value, cell.row, cell.column * 2 + 1);
        grid->setColumnStretch(cell.column * 2 + 1, 1);
    }
    return group;
}

QWidget* CCharGenDlg::ResultControl() const {
    return m_result;
}

void CCharGenDlg::OnGo() {
    OnClear();
    // Only blanks: nothing to say beyond the empty field.
    const std::optional<std::string> target =
        TakeTarget(m_address, {.emptyWarning = lp::msg::kTargetRequired});
    if (!target) {
        return;
    }
    m_target = *target;
    StartWorker([this, target = *target, where = lp::Target::From(*target),
                 family = FamilyChoice(m_preferV6)](lp::WorkerLink& link) {
        PageListener listener(
            link, [this](const QString& chunk) { m_result->AppendText(chunk); },
            [this](const lp::chargen::FigureTexts& texts) { ShowFigures(texts); });
        const lp::chargen::Result result =
            lp::chargen::Run({.target = where, .family = family}, link.Cancel(), &listener);
        if (!result.connected) {
            PostRunError(link, ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {target})),
                         result.failure);
            return;
        }
        listener.ShowNow(result.figures);  // the last figures, whatever the interval
    });
}

void CCharGenDlg::OnClear() {
    m_result->clear();
    ShowFigures(lp::chargen::ClearedTexts());
}

void CCharGenDlg::ShowFigures(const lp::chargen::FigureTexts& texts) {
    m_total->setText(ToQString(texts.total));
    m_time->setText(ToQString(texts.time));
    m_average->setText(ToQString(texts.average));
    m_highest->setText(ToQString(texts.highest));
    m_lowest->setText(ToQString(texts.lowest));
}

lp::chargen::FigureTexts CCharGenDlg::ShownFigures() const {
    return {ToBytes(m_total->text()), ToBytes(m_time->text()), ToBytes(m_average->text()),
            ToBytes(m_highest->text()), ToBytes(m_lowest->text())};
}

void CCharGenDlg::SetInputsEnabled(bool enabled) {
    m_address->setEnabled(enabled);
    m_preferV6->setEnabled(enabled);
}

void CCharGenDlg::GetReport(std::string& report) const {
    report += lp::chargen::Report(m_target, ShownFigures(), ToBytes(ToCrLfText(m_result->toPlainText())));
}
