#include "tools/emailverify/page/EmailVerifyDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

#include "controls/ResultText.h"
#include "core/Text.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/emailverify/engine/EmailVerifyEngine.h"
#include "tools/emailverify/engine/EmailVerifyText.h"

namespace {
const QString kSection = QStringLiteral("EMailVerify");
const QString kAddressPrefix = QStringLiteral("Q");
const QString kServerPrefix = QStringLiteral("NS");
const QString kVerboseKey = QStringLiteral("Verbose");
const QString kUseVrfyKey = QStringLiteral("UseVrfy");
}  // namespace

CEmailVerifyDlg::CEmailVerifyDlg(AppSettings& settings, QWidget* parent, lp::DnsPaths paths)
    : CToolPage(tr("eMail Verify"), settings, parent),
      m_paths(std::move(paths)),
      m_caches(std::make_shared<lp::emailverify::LookupCaches>()),
      m_address(new CHistoryCombo(Form())),
      m_server(new CHistoryCombo(Form())),
      m_verbose(new QCheckBox(ToQString(lp::emailverify::kVerboseLabel), Form())),
      m_useVrfy(new QCheckBox(ToQString(lp::emailverify::kUseVrfyLabel), Form())),
      m_result(new CResultText(this)) {
    QGridLayout* grid = BuildForm();
    SettingsBinding& bound = BindSettings(kSection);
    bound.Flag(kVerboseKey, m_verbose, lp::emailverify::kDefaultVerbose);
    bound.Flag(kUseVrfyKey, m_useVrfy, lp::emailverify::kDefaultUseVrfy);
    // Under the other options, not at the form's edge: they all sit in the fields' column.
    m_preferV6 = MakePreferV6Box(Form(), bound);
    grid->addWidget(m_preferV6, 3, 1, 1, kFormColumns - 1);
    LoadSettings();
    AttachHistory(m_address, kSection, kAddressPrefix);
    // The name server box reads every entry a page keeps, and offers none of its own.
    m_server->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    AttachHistory(m_server, kSection, kServerPrefix);
    setFocusProxy(m_address);
}

CEmailVerifyDlg::~CEmailVerifyDlg() = default;

QGridLayout* CEmailVerifyDlg::BuildForm() {
    QGridLayout* grid = BuildTargetRows({{ToQString(lp::emailverify::kAddressLabel), m_address},
                                         {ToQString(lp::emailverify::kServerLabel), m_server}});
    auto* options = new QHBoxLayout();
    options->addWidget(m_verbose);
    options->addWidget(m_useVrfy);
    options->addStretch();
    grid->addLayout(options, 2, 1, 1, kFormColumns - 1);
    return grid;
}

QWidget* CEmailVerifyDlg::ResultControl() const {
    return m_result;
}

// The address field's checks; the text goes into the history only when it is a valid address.
bool CEmailVerifyDlg::TakeAddress(std::string& typed) {
    typed = ToBytes(m_address->currentText());
    if (lp::Trim(typed).empty()) {
        ShowFieldWarning(QString::fromUtf8(lp::emailverify::kAddressRequired), m_address);
        return false;
    }
    if (!lp::emailverify::ParseEmailAddress(typed)) {
        ShowFieldWarning(QString::fromUtf8(lp::emailverify::kAddressInvalid), m_address);
        return false;
    }
    m_address->AddToHistory(m_address->currentText());
    return true;
}

void CEmailVerifyDlg::OnGo() {
    lp::emailverify::Options options;
    if (!TakeAddress(options.typed)) {
        return;
    }
    const std::optional<std::string> server =
        TakeTarget(m_server, {.emptyWarning = lp::emailverify::kServerRequired,
                              .blankWarning = lp::emailverify::kServerInvalid,
                              .reduce = false});
    if (!server) {
        return;
    }
    options.address = *lp::emailverify::ParseEmailAddress(options.typed);
    options.nameServer = lp::Target::From(*server);
    options.verbose = m_verbose->isChecked();
    options.useVrfy = m_useVrfy->isChecked();
    options.family = FamilyChoice(m_preferV6);
    options.paths = m_paths;
    m_result->clear();
    m_reportedServer = m_server->currentText();
    StartWorker([this, options, caches = m_caches](lp::WorkerLink& link) {
        const auto append = [this, &link](const std::string& text) {
            link.Post([this, text = ToQString(text)] { m_result->AppendText(text); });
        };
        const lp::emailverify::Summary summary =
            lp::emailverify::Verify(options, *caches, append, link.Cancel());
        const std::string reported = lp::emailverify::ReportedNameServer(options.nameServer.text, summary);
        link.Post([this, reported = ToQString(reported)] { m_reportedServer = reported; });
        PostStatus(link, lp::emailverify::StatusText(options, summary));
    });
}

void CEmailVerifyDlg::OnClear() {
    m_result->clear();
    m_reportedServer.clear();
}

void CEmailVerifyDlg::SetInputsEnabled(bool enabled) {
    m_address->setEnabled(enabled);
    m_server->setEnabled(enabled);
    m_verbose->setEnabled(enabled);
    m_useVrfy->setEnabled(enabled);
    m_preferV6->setEnabled(enabled);
}

void CEmailVerifyDlg::GetReport(std::string& report) const {
    // The server of the text shown, which the field may no longer hold.
    const QString server = m_reportedServer.isEmpty() ? m_server->currentText() : m_reportedServer;
    report += lp::emailverify::Report(ToBytes(server), ToBytes(ToCrLfText(m_result->toPlainText())));
}
