#include "tools/traceroute/page/TraceRouteDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "controls/FlatButton.h"
#include "controls/ResultList.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/PostBatch.h"
#include "core/Text.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"
#include "tools/icmpcommon/IcmpRunText.h"
#include "tools/traceroute/engine/TraceRouteEngine.h"
#include "tools/traceroute/engine/TraceRouteReport.h"

namespace {

const QString kSection = QStringLiteral("TraceRoute");
const QString kPrefix = QStringLiteral("S");
constexpr int kRowsKey = 1;

QSpinBox* MakeSpin(int minimum, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setMinimumWidth(80);
    return spin;
}

// Addresses are shown whole, whatever the width of their column's title.
const QString kWidestAddress = QStringLiteral("255.255.255.255");

std::vector<CResultList::Column> ListColumns() {
    const int margins[] = {16, 25, 100, 20};
    std::vector<CResultList::Column> columns;
    for (std::size_t i = 0; i < lp::traceroute::Columns().size(); ++i) {
        columns.push_back({ToQString(lp::traceroute::Columns()[i]), margins[i]});
    }
    return columns;
}

}  // namespace

CTraceRouteDlg::CTraceRouteDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Trace Route"), settings, parent),
      m_address(new CHistoryCombo(Form())),
      m_timeout(MakeSpin(1, 32000, Form())),
      m_delay(MakeSpin(1, 32000, Form())),
      m_packetSize(MakeSpin(0, 4096, Form())),
      m_maxHops(MakeSpin(0, lp::traceroute::kMaxHopsLimit, Form())),
      m_lookup(new QCheckBox(tr("Name Lookup"), Form())),
      m_list(new CResultList(ListColumns(), this)) {
    auto* label = new QLabel(ToQString(lp::traceroute::kAddressLabel), Form());
    label->setBuddy(m_address);
    m_address->setMinimumWidth(160);
    CFlatButton* clearHistory = MakeClearHistoryButton();
    clearHistory->setParent(Form());
    connect(clearHistory, &QPushButton::clicked, this, [this] { m_address->ClearHistory(true); });

    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_address, 0, 1);
    grid->addWidget(clearHistory, 0, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    for (CFlatButton* button : {GoButton(), StopButton(), ClearButton()}) {
        button->setParent(Form());
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 3);
    grid->addLayout(BuildFields(), 1, 0, 1, 4);

    m_list->FitColumnTo(1, kWidestAddress);
    LoadSettings();
    m_address->LoadHistory(&Profile(), kSection, kPrefix);
    if (m_address->count() > 0) {
        m_address->setCurrentIndex(0);
    }
    m_address->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    setFocusProxy(m_address);
    // In a narrow window the fields are cut off at the right rather than squeezed over one another.
    Form()->setMinimumWidth(Form()->minimumSizeHint().width());
}

QLayout* CTraceRouteDlg::BuildFields() {
    auto* fields = new QGridLayout;
    const struct {
        const char* label;
        QSpinBox* spin;
        const char* unit;
        int row;
        int column;
    } cells[] = {{lp::traceroute::kTimeoutLabel, m_timeout, "ms", 0, 0},
                 {lp::traceroute::kDelayLabel, m_delay, "ms", 0, 1},
                 {lp::traceroute::kPacketSizeLabel, m_packetSize, "bytes", 0, 2},
                 {lp::traceroute::kMaxHopsLabel, m_maxHops, "", 1, 0}};
    for (const auto& cell : cells) {
        auto* label = new QLabel(ToQString(cell.label), Form());
        label->setBuddy(cell.spin);
        fields->addWidget(label, cell.row, cell.column * 3);
        fields->addWidget(cell.spin, cell.row, cell.column * 3 + 1);
        fields->addWidget(new QLabel(ToQString(cell.unit), Form()), cell.row, cell.column * 3 + 2);
    }
    fields->addWidget(m_lookup, 1, 3, 1, 3);
    fields->setColumnStretch(9, 1);
    return fields;
}

void CTraceRouteDlg::LoadSettings() {
    const struct {
        const char* key;
        QSpinBox* spin;
        std::int32_t value;
    } numbers[] = {{"PacketSize", m_packetSize, 32},
                   {"Delay", m_delay, 1000},
                   {"Timeout", m_timeout, 1000},
                   {"MaxHops", m_maxHops, 30}};
    for (auto number : numbers) {
        ToolSettings().ReadNumber(kSection, QString::fromLatin1(number.key), number.value);
        number.spin->setValue(number.value);  // a stored value out of range is brought into it
    }
    std::int32_t lookup = 0;
    ToolSettings().ReadNumber(kSection, QStringLiteral("NSLookup"), lookup);
    m_lookup->setChecked(lookup != 0);
}

void CTraceRouteDlg::SaveSettings() {
    ToolSettings().WriteNumber(kSection, QStringLiteral("NSLookup"), m_lookup->isChecked() ? 1 : 0);
    ToolSettings().WriteNumber(kSection, QStringLiteral("PacketSize"), m_packetSize->value());
    ToolSettings().WriteNumber(kSection, QStringLiteral("Delay"), m_delay->value());
    ToolSettings().WriteNumber(kSection, QStringLiteral("Timeout"), m_timeout->value());
    ToolSettings().WriteNumber(kSection, QStringLiteral("MaxHops"), m_maxHops->value());
    m_address->SaveHistory(true);
}

QWidget* CTraceRouteDlg::ResultControl() const {
    return m_list;
}

void CTraceRouteDlg::OnGo() {
    m_list->clear();
    for (QSpinBox* spin : {m_timeout, m_delay, m_packetSize, m_maxHops}) {
        spin->interpretText();  // a text that is no number leaves the value as it was
    }
    const QString typed = m_address->currentText();
    if (typed.isEmpty()) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kTargetRequired), m_address);
        return;
    }
    m_address->AddToHistory(typed);
    lp::traceroute::Options options;
    options.host = ToBytes(typed);
    if (!lp::ParseTarget(options.host)) {
        return;  // only blanks
    }
    options.timeoutMs = static_cast<std::uint32_t>(m_timeout->value());
    options.packetSize = static_cast<std::uint16_t>(m_packetSize->value());
    options.maxHops = m_maxHops->value();
    options.lookup = m_lookup->isChecked();
    StartWorker([this, options](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> rows(
            link, kRowsKey, [this](std::vector<lp::ListRow>&& batch) { m_list->AppendRows(batch); });
        const auto result = lp::traceroute::Trace(
            options, [&rows](const lp::traceroute::Hop& hop) { rows.Add(lp::traceroute::HopCells(hop)); },
            link.Cancel());
        QString message;
        if (result.outcome == lp::traceroute::Outcome::NotResolved) {
            message = ToQString(lp::FormatMessage(lp::msg::kUnableToResolveAddress, {options.host}));
        } else if (result.outcome == lp::traceroute::Outcome::OpenFailed) {
            message = ToQString(lp::IcmpOpenFailureText(result.openStatus, result.openError));
        }
        if (!message.isEmpty()) {
            link.Post([this, message] { ShowRunError(message); });
        }
    });
}

void CTraceRouteDlg::OnClear() {
    m_list->clear();
}

void CTraceRouteDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_address, m_timeout, m_delay, m_packetSize, m_maxHops, m_lookup}) {
        input->setEnabled(enabled);
    }
}

void CTraceRouteDlg::GetReport(std::string& report) const {
    report += lp::traceroute::Report({ToBytes(m_address->currentText()), m_timeout->value(), m_delay->value(),
                                      m_packetSize->value(), m_maxHops->value()},
                                     m_list->Rows());
}
