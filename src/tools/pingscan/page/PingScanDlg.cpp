#include "tools/pingscan/page/PingScanDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "controls/FlatButton.h"
#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "core/Messages.h"
#include "core/PostBatch.h"
#include "core/Text.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"
#include "tools/icmpcommon/IcmpRunText.h"
#include "tools/pingscan/engine/PingScanEngine.h"
#include "tools/pingscan/engine/PingScanReport.h"

namespace {

const QString kSection = QStringLiteral("PingScan");
const QString kStartPrefix = QStringLiteral("B");
const QString kEndPrefix = QStringLiteral("E");
constexpr int kRowsKey = 1;
constexpr int kFiguresKey = 2;
const QColor kTimeColour(255, 255, 0);
const QColor kLossColour(0, 255, 0);
const QColor kLossSeenColour(255, 0, 0);
constexpr std::size_t kFirstLossFigure = 3;  // Loss and Lost follow Max, Min and Avg

QSpinBox* MakeSpin(int minimum, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setMinimumWidth(80);
    return spin;
}

// Addresses are shown whole, whatever the width of their column's title.
const QString kWidestAddress = QStringLiteral("255.255.255.255");

std::vector<CResultList::Column> ListColumns() {
    const int margins[] = {16, 25, 100, 10, 10};
    std::vector<CResultList::Column> columns;
    for (std::size_t i = 0; i < lp::pingscan::Columns().size(); ++i) {
        columns.push_back({ToQString(lp::pingscan::Columns()[i]), margins[i]});
    }
    return columns;
}

CHistoryCombo* MakeAddressBox(QWidget* parent) {
    auto* box = new CHistoryCombo(parent);
    box->setMinimumWidth(140);
    return box;
}

}  // namespace

CPingScanDlg::CPingScanDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Ping Scan"), settings, parent),
      m_start(MakeAddressBox(Form())),
      m_end(MakeAddressBox(Form())),
      // The Timeout spin takes the range of Ping's, which holds the default of 1000 ms.
      m_timeout(MakeSpin(1, 32000, Form())),
      m_delay(MakeSpin(0, 32000, Form())),
      m_packetSize(MakeSpin(0, 4096, Form())),
      m_lookup(new QCheckBox(tr("Name Lookup"), Form())),
      m_list(new CResultList(ListColumns(), this)) {
    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    grid->addLayout(BuildAddresses(), 0, 0);
    auto* buttons = new QHBoxLayout;
    for (CFlatButton* button : {GoButton(), StopButton(), ClearButton()}) {
        button->setParent(Form());
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 1, Qt::AlignTop);
    grid->addLayout(BuildFields(), 1, 0, 1, 2);
    grid->addWidget(BuildStatistics(), 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    m_list->FitColumnTo(1, kWidestAddress);
    m_list->FitColumnTo(4, kWidestAddress);
    LoadSettings();
    for (const auto& [box, prefix] : {std::pair{m_start, kStartPrefix}, std::pair{m_end, kEndPrefix}}) {
        box->LoadHistory(&Profile(), kSection, prefix);
        if (box->count() > 0) {
            box->setCurrentIndex(0);
        }
        box->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    }
    setFocusProxy(m_start);
    // In a narrow window the fields are cut off at the right rather than squeezed over one another.
    Form()->setMinimumWidth(Form()->minimumSizeHint().width());
}

QLayout* CPingScanDlg::BuildAddresses() {
    auto* addresses = new QGridLayout;
    const struct {
        const char* label;
        CHistoryCombo* box;
        int row;
    } rows[] = {{lp::pingscan::kStartLabel, m_start, 0}, {lp::pingscan::kEndLabel, m_end, 1}};
    for (const auto& row : rows) {
        auto* label = new QLabel(ToQString(row.label), Form());
        label->setBuddy(row.box);
        CFlatButton* clearHistory = MakeClearHistoryButton();
        clearHistory->setParent(Form());
        connect(clearHistory, &QPushButton::clicked, this, [box = row.box] { box->ClearHistory(true); });
        addresses->addWidget(label, row.row, 0);
        addresses->addWidget(row.box, row.row, 1);
        addresses->addWidget(clearHistory, row.row, 2);
    }
    addresses->setColumnStretch(1, 1);
    return addresses;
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
    fields->addWidget(m_lookup, 0, column++);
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

void CPingScanDlg::LoadSettings() {
    const struct {
        const char* key;
        QSpinBox* spin;
        std::int32_t value;
    } numbers[] = {{"PacketSize", m_packetSize, 32}, {"Delay", m_delay, 1000}, {"Timeout", m_timeout, 1000}};
    for (auto number : numbers) {
        ToolSettings().ReadNumber(kSection, QString::fromLatin1(number.key), number.value);
        number.spin->setValue(number.value);  // a stored value out of range is brought into it
    }
    std::int32_t lookup = 0;
    ToolSettings().ReadNumber(kSection, QStringLiteral("NSLookup"), lookup);
    m_lookup->setChecked(lookup != 0);
}

void CPingScanDlg::SaveSettings() {
    ToolSettings().WriteNumber(kSection, QStringLiteral("NSLookup"), m_lookup->isChecked() ? 1 : 0);
    ToolSettings().WriteNumber(kSection, QStringLiteral("PacketSize"), m_packetSize->value());
    ToolSettings().WriteNumber(kSection, QStringLiteral("Delay"), m_delay->value());
    ToolSettings().WriteNumber(kSection, QStringLiteral("Timeout"), m_timeout->value());
    m_start->SaveHistory(true);
    m_end->SaveHistory(true);
}

QWidget* CPingScanDlg::ResultControl() const {
    return m_list;
}

bool CPingScanDlg::TakeAddress(CHistoryCombo* box, const QString& typed, std::string& address) {
    address = ToBytes(typed);
    if (!lp::ParseTarget(address)) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kAddressInvalid), box);
        return false;
    }
    box->AddToHistory(ToQString(address));
    return true;
}

void CPingScanDlg::OnGo() {
    OnClear();
    for (QSpinBox* spin : {m_timeout, m_delay, m_packetSize}) {
        spin->interpretText();  // a text that is no number leaves the value as it was
    }
    const QString start = m_start->currentText();
    const QString end = m_end->currentText().isEmpty() ? start : m_end->currentText();
    if (start.isEmpty()) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kTargetRequired), m_start);
        return;
    }
    lp::pingscan::Options options;
    if (!TakeAddress(m_start, start, options.start) || !TakeAddress(m_end, end, options.end)) {
        return;
    }
    options.timeoutMs = static_cast<std::uint32_t>(m_timeout->value());
    options.delayMs = static_cast<std::uint32_t>(m_delay->value());
    options.packetSize = static_cast<std::uint16_t>(m_packetSize->value());
    options.lookup = m_lookup->isChecked();
    StartWorker([this, options](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> rows(
            link, kRowsKey, [this](std::vector<lp::ListRow>&& batch) { m_list->AppendRows(batch); });
        const auto onProbe = [&](const lp::pingscan::Probe& probe, const lp::EchoStatistics& statistics) {
            rows.Add(lp::pingscan::ProbeCells(probe));
            link.PostLatest(kFiguresKey, [this, texts = statistics.Texts(), lost = statistics.AnyLost()] {
                ShowFigures(texts, lost);
            });
        };
        const auto result = lp::pingscan::Scan(options, onProbe, link.Cancel());
        QString message;
        if (result.outcome == lp::pingscan::Outcome::NotResolved) {
            message = QString::fromUtf8(lp::msg::kUnableToResolve);
        } else if (result.outcome == lp::pingscan::Outcome::OpenFailed) {
            message = ToQString(lp::IcmpOpenFailureText(result.openStatus, result.openError));
        }
        if (!message.isEmpty()) {
            link.Post([this, message] { ShowRunError(message); });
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
    ShowFigures(lp::EchoStatistics::ClearedTexts(), false);
}

void CPingScanDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_start, m_end, m_timeout, m_delay, m_packetSize, m_lookup}) {
        input->setEnabled(enabled);
    }
}

void CPingScanDlg::GetReport(std::string& report) const {
    report +=
        lp::pingscan::Report({ToBytes(m_start->currentText()), ToBytes(m_end->currentText()),
                              m_timeout->value(), m_delay->value(), m_packetSize->value(), FigureTexts()},
                             m_list->Rows());
}
