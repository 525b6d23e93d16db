#include "tools/arpscan/page/ArpScanDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "controls/FlatButton.h"
#include "controls/ResultText.h"
#include "core/Ipv4.h"
#include "framework/TextConvert.h"
#include "settings/SettingsStore.h"
#include "tools/arpscan/engine/ArpScanEngine.h"

namespace {

const QString kSection = QStringLiteral("ARPScan");
const QString kAddressKey = QStringLiteral("LastIPAddress");
// An IPv6 query has no place in the 32-bit value: it is kept as text beside it.
const QString kAddress6Key = QStringLiteral("LastIPv6Address");
const char* const kAddressWarning = "Enter an IPv4 address in dotted form (192.0.2.1).";
const char* const kAddress6Warning = "Enter an IPv6 address in its text form (2001:db8::1).";

}  // namespace

CArpScanDlg::CArpScanDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("ARP Scan"), settings, parent),
      m_address(new QLineEdit(Form())),
      m_bestInterface(new QCheckBox(tr("Best Interface"), Form())),
      m_bestRoute(new QCheckBox(tr("Best Route"), Form())),
      m_result(new CResultText(this)) {
    m_result->UseFixedPitchFont();
    // An address field: four numbers of 0 to 255, or the hexadecimal groups, colons (and a dotted tail)
    // of an IPv6 address, nothing else.
    const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
    m_address->setValidator(new QRegularExpressionValidator(
        QRegularExpression(
            QStringLiteral("^(%1\\.){0,3}%1?$|^\\[?[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*(%[0-9A-Za-z_.-]*)?\\]?$")
                .arg(octet)),
        m_address));
    m_address->setPlaceholderText(QStringLiteral("0.0.0.0"));
    m_address->setMinimumWidth(m_address->fontMetrics().horizontalAdvance(
                                   QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff")) +
                               12);

    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    auto* query = new QGroupBox(tr("Query"), Form());
    auto* row = new QHBoxLayout(query);
    auto* label = new QLabel(tr("Address:"), query);
    label->setBuddy(m_address);
    row->addWidget(label);
    row->addWidget(m_address, 1);
    row->addWidget(m_bestInterface);
    row->addWidget(m_bestRoute);
    grid->addWidget(query, 0, 0);
    AddRunButtons(grid, 0, 1, Qt::AlignBottom | Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    // One query at a time, its answer replacing the last: nothing to clear. Stop stays, since the kernel's
    // verdict on a neighbour can take seconds.
    ClearButton()->hide();

    SettingsBinding& binding = BindSettings(kSection);
    binding.Flag(QStringLiteral("BestIF"), m_bestInterface, false);
    binding.Flag(QStringLiteral("BestRoute"), m_bestRoute, false);
    LoadSettings();
    std::int32_t stored = 0;
    QString stored6;
    if (ToolSettings().ReadString(kSection, kAddress6Key, stored6) &&
        lp::arpscan::ParseQueryAddress(ToBytes(stored6))) {
        m_address->setText(stored6);
    } else if (ToolSettings().ReadNumber(kSection, kAddressKey, stored) && stored != 0) {
        m_address->setText(ToQString(lp::ToDotted(static_cast<lp::Ipv4>(stored))));
    }
    setFocusProxy(m_address);
}

QWidget* CArpScanDlg::ResultControl() const {
    return m_result;
}

void CArpScanDlg::OnGo() {
    m_result->clear();
    StoreSettings();
    const std::optional<lp::IpAddress> address = lp::arpscan::ParseQueryAddress(ToBytes(m_address->text()));
    if (!address) {
        ShowFieldWarning(
            tr(m_address->text().contains(QLatin1Char(':')) ? kAddress6Warning : kAddressWarning), m_address);
        return;
    }
    const lp::arpscan::Options options{*address, m_bestInterface->isChecked(), m_bestRoute->isChecked()};
    StartWorker([this, options](lp::WorkerLink& link) {
        const lp::arpscan::Result result = lp::arpscan::Run(options, link.Cancel());
        link.Post([this, text = FromCrLf(ToQString(result.text))] { m_result->setPlainText(text); });
    });
}

void CArpScanDlg::OnClear() {
    m_result->clear();
}

void CArpScanDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input : std::initializer_list<QWidget*>{m_address, m_bestInterface, m_bestRoute}) {
        input->setEnabled(enabled);
    }
}

void CArpScanDlg::SaveSettings() {
    CToolPage::SaveSettings();
    // The address as the field's 32-bit value, first octet in the most significant byte; an IPv6 one as
    // its text.
    const std::optional<lp::IpAddress> address = lp::arpscan::ParseQueryAddress(ToBytes(m_address->text()));
    const bool ipv4 = address && address->GetFamily() == lp::IpAddress::Family::V4;
    ToolSettings().WriteNumber(kSection, kAddressKey, static_cast<std::int32_t>(ipv4 ? address->V4() : 0));
    ToolSettings().WriteString(kSection, kAddress6Key,
                               address && !ipv4 ? ToQString(address->ToString()) : QString());
}

void CArpScanDlg::GetReport(std::string& report) const {
    report += lp::arpscan::Report(ToBytes(ToCrLfText(m_result->toPlainText())));
}
