#include "tools/nslookup/page/NSLookupDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "controls/FlatButton.h"
#include "controls/ResultText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "dns/DnsResolver.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"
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
      m_result(new CResultText(this)) {
    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    grid->addLayout(BuildFields(), 0, 0, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (CFlatButton* button : {GoButton(), StopButton(), ClearButton()}) {
        button->setParent(Form());
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 1, Qt::AlignTop);
    // Beside the buttons rather than the fields, so that the fields keep their room in a narrow window.
    grid->addWidget(m_verbose, 1, 1, Qt::AlignBottom | Qt::AlignLeft);
    grid->setColumnStretch(0, 1);
    connect(m_type, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_server->setEnabled(index != lp::nslookup::kSystemLookup); });

    LoadSettings();
    LoadHistories();
    m_server->setEnabled(m_type->currentIndex() != lp::nslookup::kSystemLookup);
    setFocusProxy(m_address);
}

CNSLookupDlg::~CNSLookupDlg() = default;

QLayout* CNSLookupDlg::BuildFields() {
    auto* fields = new QGridLayout;
    const struct {
        const char* label;
        QWidget* field;
        CHistoryCombo* history;
    } rows[] = {{lp::nslookup::kAddressLabel, m_address, m_address},
                {lp::nslookup::kTypeLabel, m_type, nullptr},
                {lp::nslookup::kServerLabel, m_server, m_server}};
    int row = 0;
    for (const auto& line : rows) {
        auto* label = new QLabel(ToQString(line.label), Form());
        label->setBuddy(line.field);
        fields->addWidget(label, row, 0);
        fields->addWidget(line.field, row, 1, 1, line.history != nullptr ? 1 : 2);
        if (line.history != nullptr) {
            line.history->setMinimumWidth(160);
            CFlatButton* clearHistory = MakeClearHistoryButton();
            clearHistory->setParent(Form());
            connect(clearHistory, &QPushButton::clicked, this,
                    [box = line.history] { box->ClearHistory(true); });
            fields->addWidget(clearHistory, row, 2);
        }
        ++row;
    }
    fields->setColumnStretch(1, 1);
    return fields;
}

void CNSLookupDlg::LoadSettings() {
    std::int32_t verbose = 0;
    std::int32_t searchType = 0;
    ToolSettings().ReadNumber(kSection, kVerboseKey, verbose);
    ToolSettings().ReadNumber(kSection, kSearchTypeKey, searchType);
    m_verbose->setChecked(verbose != 0);
    // A stored index that names no entry keeps the default.
    m_type->setCurrentIndex(lp::nslookup::SearchTypeAt(searchType) != nullptr ? searchType : 0);
}

void CNSLookupDlg::LoadHistories() {
    m_address->LoadHistory(&Profile(), kSection, kAddressPrefix);
    m_server->LoadHistory(&Profile(), kSection, kServerPrefix);
    if (m_server->count() == 0) {
        for (const std::string& server : lp::nslookup::DefaultServers(*m_resolver)) {
            m_server->addItem(ToQString(server));
        }
    }
    for (CHistoryCombo* box : {m_address, m_server}) {
        if (box->count() > 0) {
            box->setCurrentIndex(0);
        }
        box->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    }
}

void CNSLookupDlg::SaveSettings() {
    ToolSettings().WriteNumber(kSection, kVerboseKey, m_verbose->isChecked() ? 1 : 0);
    ToolSettings().WriteNumber(kSection, kSearchTypeKey, m_type->currentIndex());
    m_address->SaveHistory(true);
    m_server->SaveHistory(true);
}

QWidget* CNSLookupDlg::ResultControl() const {
    return m_result;
}

bool CNSLookupDlg::TakeAddress(std::string& address) {
    address = ToBytes(m_address->currentText());
    if (!lp::ParseTarget(address)) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kAddressInvalid), m_address);
        return false;
    }
    if (address.empty()) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kAddressRequired), m_address);
        return false;
    }
    m_address->AddToHistory(ToQString(address));
    return true;
}

bool CNSLookupDlg::TakeServer(std::string& server) {
    const std::string typed = ToBytes(m_server->currentText());
    server = lp::Trim(typed);
    if (server.empty()) {
        const char* warning = typed.empty() ? lp::nslookup::kServerRequired : lp::nslookup::kServerInvalid;
        ShowFieldWarning(QString::fromUtf8(warning), m_server);
        return false;
    }
    m_server->AddToHistory(ToQString(server));
    return true;
}

void CNSLookupDlg::OnGo() {
    ShowResult({});
    lp::nslookup::Options options;
    if (!TakeAddress(options.address)) {
        return;
    }
    options.searchType = m_type->currentIndex();
    if (options.searchType < 0) {
        ShowFieldWarning(QString::fromUtf8(lp::nslookup::kTypeRequired), m_type);
        return;
    }
    if (options.searchType != lp::nslookup::kSystemLookup && !TakeServer(options.server)) {
        return;
    }
    options.verbose = m_verbose->isChecked();
    StartWorker([this, options, resolver = m_resolver](lp::WorkerLink& link) {
        const lp::nslookup::Result result = lp::nslookup::Lookup(options, *resolver, link.Cancel());
        if (result.outcome == lp::nslookup::Outcome::NotResolved) {
            const QString message =
                ToQString(lp::FormatMessage(lp::msg::kUnableToResolveAddress, {options.address}));
            link.Post([this, message] {
                QApplication::beep();
                ShowRunError(message);
            });
            return;
        }
        link.Post([this, text = result.text] { ShowResult(text); });
    });
}

void CNSLookupDlg::ShowResult(const std::string& text) {
    m_text = text;
    m_result->setPlainText(FromCrLf(ToQString(text)));
}

void CNSLookupDlg::OnClear() {
    ShowResult({});
}

void CNSLookupDlg::SetInputsEnabled(bool enabled) {
    m_address->setEnabled(enabled);
    m_type->setEnabled(enabled);
    m_server->setEnabled(enabled && m_type->currentIndex() != lp::nslookup::kSystemLookup);
}

void CNSLookupDlg::GetReport(std::string& report) const {
    report += lp::nslookup::Report(
        {ToBytes(m_address->currentText()), m_type->currentIndex(), ToBytes(m_server->currentText())},
        m_text);
}
