#include "tools/servicescan/page/ServiceScanDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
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
#include "tools/servicescan/engine/ServiceScanEngine.h"
#include "tools/servicescan/engine/ServiceScanReport.h"

namespace {

const QString kSection = QStringLiteral("ServiceScan");
const QString kStartPrefix = QStringLiteral("S");
const QString kEndPrefix = QStringLiteral("E");
constexpr int kRowsKey = 1;
constexpr int kCheckingKey = 2;
constexpr int kProgressKey = 3;

QSpinBox* MakeNumberField(int minimum, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setMinimumWidth(70);
    return spin;
}

}  // namespace

CServiceScanDlg::CServiceScanDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Service Scan"), settings, parent),
      m_start(new CHistoryCombo(Form())),
      m_end(new CHistoryCombo(Form())),
      m_port(MakeNumberField(0, 65535, Form())),
      m_service(new QComboBox(Form())),
      m_status(new CValueLabel(QString(), Form())),
      m_lookup(new QCheckBox(tr("Host Name Lookup"), Form())),
      m_preferV6(MakePreferV6Box(Form(), BindSettings(kSection))),
      m_parallel(MakeNumberField(1, lp::servicescan::kMaxParallel, Form())),
      m_progress(new CRangeProgress(Form())),
      m_list(new CResultList(CResultList::ColumnsOf(lp::servicescan::Columns(), {16, 50, 50, 200}), this)) {
    QGridLayout* grid = BuildTargetRows(
        {{ToQString(lp::servicescan::kStartLabel), m_start}, {ToQString(lp::servicescan::kEndLabel), m_end}},
        140);
    grid->addLayout(BuildFields(), 2, 0, 1, kFormColumns);
    grid->addWidget(m_progress, 3, 0, 1, kFormColumns);
    m_list->FitColumnTo(0, QStringLiteral(" 255.255.255.255 "));
    m_list->header()->setStretchLastSection(true);
    m_list->SetAddressColumns({0});

    SettingsBinding& bound = BindSettings(kSection);
    bound.Number(QStringLiteral("Port"), m_port, lp::servicescan::kDefaultPort);
    bound.Flag(QStringLiteral("NSLookup"), m_lookup, lp::servicescan::kDefaultLookup);
    bound.Number(QStringLiteral("Parallel"), m_parallel, lp::servicescan::kDefaultParallel);
    LoadSettings();
    // The box keeps its choice at once, as the Part's check box does.
    connect(m_lookup, &QCheckBox::clicked, this, [this] { StoreSettings(); });
    AttachHistory(m_start, kSection, kStartPrefix);
    AttachHistory(m_end, kSection, kEndPrefix);
    setFocusProxy(m_start);
    Form()->setMinimumWidth(Form()->minimumSizeHint().width());
}

QLayout* CServiceScanDlg::BuildFields() {
    auto* fields = new QGridLayout;
    m_service->addItem(ToQString(lp::servicescan::kCheckAll));
    for (const lp::servicescan::Service service : lp::servicescan::kAllServices) {
        m_service->addItem(ToQString(std::string(lp::servicescan::ServiceName(service))));
    }
    m_service->setCurrentIndex(0);
    m_status->SetColours(QColor(255, 255, 0), Qt::black);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setContentsMargins(4, 1, 4, 1);
    m_status->setMinimumWidth(260);

    const struct {
        const char* label;
        QWidget* field;
    } cells[] = {
        {lp::servicescan::kPortLabel, m_port}, {"Service Type:", m_service}, {"Parallel:", m_parallel}};
    int column = 0;
    for (const auto& cell : cells) {
        auto* label = new QLabel(ToQString(cell.label), Form());
        label->setBuddy(cell.field);
        fields->addWidget(label, 0, column++);
        fields->addWidget(cell.field, 0, column++);
    }
    fields->setColumnStretch(column, 1);
    fields->addWidget(m_status, 1, 0, 1, column - 1);
    fields->addWidget(m_lookup, 1, column - 1);
    fields->addWidget(m_preferV6, 1, column);
    return fields;
}

QWidget* CServiceScanDlg::ResultControl() const {
    return m_list;
}

void CServiceScanDlg::OnGo() {
    OnClear();
    for (QSpinBox* spin : {m_port, m_parallel}) {
        spin->interpretText();  // a text that is no number leaves the value as it was
    }
    const QString end = m_end->currentText().isEmpty() ? m_start->currentText() : m_end->currentText();
    const std::optional<std::string> first = TakeTarget(
        m_start, {.blankWarning = lp::msg::kAddressInvalid, .noHostWarning = lp::msg::kAddressRequired});
    if (!first) {
        return;
    }
    const std::optional<std::string> last =
        TakeTarget(m_end, {.blankWarning = lp::msg::kAddressInvalid}, end);
    if (!last) {
        return;
    }
    lp::servicescan::Options options;
    options.start = lp::Target::From(*first);
    options.end = lp::Target::From(*last);
    options.port = static_cast<std::uint16_t>(m_port->value());
    if (m_service->currentIndex() > 0) {
        options.service =
            lp::servicescan::kAllServices[static_cast<std::size_t>(m_service->currentIndex() - 1)];
    }
    options.lookup = m_lookup->isChecked();
    options.parallel = m_parallel->value();
    options.family = FamilyChoice(m_preferV6);
    if (!CheckRange(options.start, options.end, m_end)) {
        return;
    }
    StartWorker([this, options](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> rows(
            link, kRowsKey, [this](std::vector<lp::ListRow>&& batch) { m_list->AppendRows(batch); });
        const lp::servicescan::Sinks sinks{
            [&rows](const lp::servicescan::Row& row) { rows.Add(lp::servicescan::RowCells(row)); },
            [this, &link](const lp::servicescan::Checking& checking) {
                link.PostLatest(kCheckingKey, [this, text = lp::servicescan::CheckingText(checking)] {
                    m_status->setText(ToQString(text));
                });
            },
            [this, &link](std::uint64_t done, std::uint64_t total) {
                link.PostLatest(kProgressKey, [this, done, total] { m_progress->Show(done, total); });
            }};
        const lp::servicescan::Result result = lp::servicescan::Scan(options, sinks, link.Cancel());
        if (result.outcome == lp::servicescan::Outcome::BadRange) {
            PostFieldWarning(link, result.rangeWarning, m_end);
        } else if (result.outcome == lp::servicescan::Outcome::NotResolved) {
            PostRunError(link, QString::fromUtf8(lp::msg::kUnableToResolve));
        } else if (result.outcome == lp::servicescan::Outcome::SocketFailed) {
            PostRunError(link, ToQString(lp::ErrorText(result.socketError)));  // the rows found stand
        }
    });
}

void CServiceScanDlg::OnClear() {
    m_list->clear();
    m_progress->Reset();
}

void CServiceScanDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input : std::initializer_list<QWidget*>{m_start, m_end, m_port, m_service, m_lookup,
                                                          m_parallel, m_preferV6}) {
        input->setEnabled(enabled);
    }
}

void CServiceScanDlg::GetReport(std::string& report) const {
    report += lp::servicescan::Report(
        {ToBytes(m_start->currentText()), ToBytes(m_end->currentText()), ToBytes(m_port->text())},
        m_list->Table());
}
