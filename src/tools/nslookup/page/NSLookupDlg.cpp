#include "tools/nslookup/page/NSLookupDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <optional>
#include <string>

#include "controls/ResultText.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "dns/DnsResolver.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/nslookup/engine/NsLookupEngine.h"
#include "tools/nslookup/engine/NsLookupReport.h"
#include "tools/nslookup/engine/SearchTypes.h"

namespace {

const QString kSection = QStringLiteral("NSLookup");
const QString kAddressPrefix = QStringLiteral("D");
const QString kServerPrefix = QStringLiteral("S");
const QString kVerboseKey = QStringLiteral("Verbose");
const QString kSearchTypeKey = QStringLiteral("SearchType");

QComboBox* MakeTypeList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    for (int i = 0; i < lp::nslookup::kSearchTypeCount; ++i) {
        list->addItem(ToQString(lp::nslookup::SearchTypeAt(i)->entry));
    }
    // Narrow enough for a small window; the open list still shows the entries whole.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(16);
    return list;
}

}  // namespace

CNSLookupDlg::CNSLookupDlg(AppSettings& settings, QWidget* parent, lp::DnsPaths paths)
    : CToolPage(tr("Name Service Lookup"), settings, parent),
      m_resolver(std::make_shared<lp::CDnsResolver>(std::move(paths))),
      m_address(new CHistoryCombo(Form())),
      m_type(MakeTypeList(Form())),
      m_server(new CHistoryCombo(Form())),
      m_verbose(new QCheckBox(ToQString(lp::nslookup::kVerboseLabel), Form())),
      m_status(new QLabel(Form())),
      m_result(new CResultText(this)) {
    BuildForm();
    connect(m_type, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_server->setEnabled(index != lp::nslookup::kSystemLookup); });

    BindToolSettings();
    AttachHistory(m_address, kSection, kAddressPrefix);
    AttachHistory(m_server, kSection, kServerPrefix, lp::nslookup::DefaultServers(*m_resolver));
    m_server->setEnabled(m_type->currentIndex() != lp::nslookup::kSystemLookup);
    setFocusProxy(m_address);
}

CNSLookupDlg::~CNSLookupDlg() = default;

void CNSLookupDlg::BuildForm() {
    QGridLayout* grid = BuildTargetRow(ToQString(lp::nslookup::kAddressLabel), m_address);
    auto* typeLabel = new QLabel(ToQString(lp::nslookup::kTypeLabel), Form());
    typeLabel->setBuddy(m_type);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(m_type, 1, 1, 1, 2);
    AddHistoryRow(grid, 2, ToQString(lp::nslookup::kServerLabel), m_server);
    // Beside the buttons rather than the fields, so that the fields keep their room in a narrow window.
    m_preferV6 = MakePreferV6Box(Form(), BindSettings(kSection));
    grid->addWidget(m_preferV6, 1, 3, Qt::AlignBottom | Qt::AlignLeft);
    grid->addWidget(m_verbose, 2, 3, Qt::AlignBottom | Qt::AlignLeft);
    // The outcome holds a server name the user typed: never read as rich text.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_status, 3, 0, 1, kFormColumns);
}

void CNSLookupDlg::BindToolSettings() {
    SettingsBinding& settings = BindSettings(kSection);
    settings.Flag(kVerboseKey, m_verbose, lp::nslookup::kDefaultVerbose);
    settings.Index(kSearchTypeKey, m_type, lp::nslookup::kDefaultSearchType);
    LoadSettings();
}

QWidget* CNSLookupDlg::ResultControl() const {
    return m_result;
}

void CNSLookupDlg::OnGo() {
    ShowResult({});
    lp::nslookup::Options options;
    const std::optional<std::string> address = TakeTarget(
        m_address, {.blankWarning = lp::msg::kAddressInvalid, .noHostWarning = lp::msg::kAddressRequired});
    if (!address) {
        return;
    }
    options.address = lp::Target::From(*address);
    options.searchType = m_type->currentIndex();
    if (options.searchType < 0) {
        ShowFieldWarning(QString::fromUtf8(lp::nslookup::kTypeRequired), m_type);
        return;
    }
    if (options.searchType != lp::nslookup::kSystemLookup) {
        const std::optional<std::string> server =
            TakeTarget(m_server, {.emptyWarning = lp::nslookup::kServerRequired,
                                  .blankWarning = lp::nslookup::kServerInvalid,
                                  .reduce = false});
        if (!server) {
            return;
        }
        options.server = lp::Target::From(*server);
    }
    options.verbose = m_verbose->isChecked();
    options.family = FamilyChoice(m_preferV6);
    StartWorker([this, options, resolver = m_resolver](lp::WorkerLink& link) {
        const lp::nslookup::Result result = lp::nslookup::Lookup(options, *resolver, link.Cancel());
        if (result.outcome == lp::nslookup::Outcome::NotResolved) {
            link.Post([this, status = result.status] {
                ShowResult({}, status);
                QApplication::beep();
                ShowRunError(ToQString(status));
            });
            return;
        }
        link.Post([this, text = result.text, status = result.status] { ShowResult(text, status); });
    });
}

void CNSLookupDlg::ShowResult(const std::string& text, const std::string& status) {
    m_text = text;
    m_result->setPlainText(FromCrLf(ToQString(text)));
    m_status->setText(ToQString(status));
}

void CNSLookupDlg::OnClear() {
    ShowResult({});
}

void CNSLookupDlg::SetInputsEnabled(bool enabled) {
    m_address->setEnabled(enabled);
    m_type->setEnabled(enabled);
    m_preferV6->setEnabled(enabled);
    m_server->setEnabled(enabled && m_type->currentIndex() != lp::nslookup::kSystemLookup);
}

void CNSLookupDlg::GetReport(std::string& report) const {
    report += lp::nslookup::Report(
        {ToBytes(m_address->currentText()), m_type->currentIndex(), ToBytes(m_server->currentText())},
        m_text);
}
