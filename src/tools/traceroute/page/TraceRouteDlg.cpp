#include "tools/traceroute/page/TraceRouteDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "controls/ResultList.h"
#include "core/FailureText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/PostBatch.h"
#include "core/Text.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/icmpcommon/IcmpRunText.h"
#include "tools/icmpcommon/page/EchoFields.h"
#include "tools/traceroute/engine/TraceRouteEngine.h"
#include "tools/traceroute/engine/TraceRouteReport.h"

namespace {

const QString kSection = QStringLiteral("TraceRoute");
const QString kPrefix = QStringLiteral("S");
constexpr int kRowsKey = 1;

}  // namespace

CTraceRouteDlg::CTraceRouteDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Trace Route"), settings, parent),
      m_address(new CHistoryCombo(Form())),
      m_timeout(MakeEchoSpin(1, 32000, Form())),
      m_delay(MakeEchoSpin(1, 32000, Form())),
      m_packetSize(MakeEchoSpin(0, 4096, Form())),
      m_maxHops(MakeEchoSpin(0, lp::traceroute::kMaxHopsLimit, Form())),
      m_lookup(new QCheckBox(tr("Name Lookup"), Form())),
      m_preferV6(MakePreferV6Box(Form(), BindSettings(kSection))),
      m_list(new CResultList(CResultList::ColumnsOf(lp::traceroute::Columns(), {16, 25, 100, 20}), this)) {
    QGridLayout* grid = BuildTargetRow(ToQString(lp::traceroute::kAddressLabel), m_address);
    grid->addLayout(BuildFields(), 1, 0, 1, kFormColumns);
    m_list->FitColumnTo(1, kWidestAddress);
    m_list->SetAddressColumns({1});
    BindToolSettings();
    AttachHistory(m_address, kSection, kPrefix);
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
    fields->addWidget(m_preferV6, 1, 6, 1, 3);
    fields->setColumnStretch(9, 1);
    return fields;
}

void CTraceRouteDlg::BindToolSettings() {
    SettingsBinding& settings = BindSettings(kSection);
    BindEchoFields(settings, {m_lookup, m_packetSize, m_delay, m_timeout},
                   {lp::traceroute::kDefaultLookup, lp::traceroute::kDefaultPacketSize,
                    lp::traceroute::kDefaultDelayMs, lp::traceroute::kDefaultTimeoutMs});
    settings.Number(QStringLiteral("MaxHops"), m_maxHops, lp::traceroute::kDefaultMaxHops);
    LoadSettings();
}

QWidget* CTraceRouteDlg::ResultControl() const {
    return m_list;
}

void CTraceRouteDlg::OnGo() {
    m_list->clear();
    m_note.clear();
    for (QSpinBox* spin : {m_timeout, m_delay, m_packetSize, m_maxHops}) {
        spin->interpretText();  // a text that is no number leaves the value as it was
    }
    // A field of blanks only is kept in no history and starts nothing.
    const std::optional<std::string> host =
        TakeTarget(m_address, {.emptyWarning = lp::msg::kTargetRequired, .keepTyped = true});
    if (!host) {
        return;
    }
    lp::traceroute::Options options;
    options.target = lp::Target::From(*host);
    options.timeoutMs = static_cast<std::uint32_t>(m_timeout->value());
    options.packetSize = static_cast<std::uint16_t>(m_packetSize->value());
    options.maxHops = m_maxHops->value();
    options.lookup = m_lookup->isChecked();
    options.family = FamilyChoice(m_preferV6);
    StartWorker([this, options](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> rows(
            link, kRowsKey, [this](std::vector<lp::ListRow>&& batch) { m_list->AppendRows(batch); });
        const auto result = lp::traceroute::Trace(
            options, [&rows](const lp::traceroute::Hop& hop) { rows.Add(lp::traceroute::HopCells(hop)); },
            link.Cancel());
        QString message;
        std::string cause;
        if (result.outcome == lp::traceroute::Outcome::NotResolved) {
            message = ToQString(lp::FormatMessage(lp::msg::kUnableToResolveAddress, {options.target.text}));
            cause = lp::kNameNotFound;
        } else if (result.outcome == lp::traceroute::Outcome::OpenFailed) {
            message = ToQString(lp::IcmpOpenFailureText(result.openStatus, result.openError));
        }
        if (!message.isEmpty()) {
            PostRunError(link, message, cause);
        }
        const std::string note = lp::traceroute::UnreachableNote(result, options.target.text);
        if (!note.empty()) {
            link.Post([this, note] { m_note = note; });
            PostStatus(link, note);
        }
    });
}

void CTraceRouteDlg::OnClear() {
    m_list->clear();
    m_note.clear();
}

void CTraceRouteDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input : std::initializer_list<QWidget*>{m_address, m_timeout, m_delay, m_packetSize,
                                                          m_maxHops, m_lookup, m_preferV6}) {
        input->setEnabled(enabled);
    }
}

void CTraceRouteDlg::GetReport(std::string& report) const {
    report += lp::traceroute::Report({ToBytes(m_address->currentText()), m_timeout->value(), m_delay->value(),
                                      m_packetSize->value(), m_maxHops->value()},
                                     m_list->Rows(), m_note);
}
