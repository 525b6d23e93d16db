#include "tools/whois/page/WhoisDlg.h"

#include <QCheckBox>

#include "controls/ResultText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/whois/engine/WhoisEngine.h"

namespace {
const QString kSection = QStringLiteral("Whois");
const QString kQueryPrefix = QStringLiteral("S");
const QString kServerPrefix = QStringLiteral("D");
}  // namespace

CWhoisDlg::CWhoisDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Whois"), settings, parent),
      m_query(new CHistoryCombo(Form())),
      m_server(new CHistoryCombo(Form())),
      m_result(new CResultText(this)) {
    m_result->UseFixedPitchFont();
    m_preferV6 = AddPreferV6Box(BuildTargetRows({{tr("Query:"), m_query}, {tr("Whois Server:"), m_server}}),
                                2, BindSettings(kSection));
    LoadSettings();
    AttachHistory(m_query, kSection, kQueryPrefix);
    AttachHistory(m_server, kSection, kServerPrefix, lp::whois::PublicServers());
    setFocusProxy(m_query);
}

QWidget* CWhoisDlg::ResultControl() const {
    return m_result;
}

void CWhoisDlg::OnGo() {
    const QString queryField = m_query->currentText();
    const std::string query = lp::whois::QueryText(ToBytes(queryField));
    m_query->AddToHistory(queryField);
    const std::optional<std::string> server =
        TakeTarget(m_server, {.blankWarning = lp::msg::kAddressInvalid, .reduce = false});
    if (!server) {
        return;
    }
    StartWorker([this, query, server = *server, where = lp::Target::From(*server),
                 family = FamilyChoice(m_preferV6)](lp::WorkerLink& link) {
        const lp::StreamReply reply =
            lp::whois::Lookup({.server = where, .query = query, .family = family}, link.Cancel());
        if (!reply.connected) {
            // The old answer stays.
            PostRunError(link, ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {server})),
                         reply.failure);
            return;
        }
        if (!reply.sent) {
            return;
        }
        const QString text = FromCrLf(ToQString(lp::StreamReplyText(reply)));
        link.Post([this, text] { m_result->ShowLongText(text); });
    });
}

void CWhoisDlg::OnClear() {
    m_result->clear();
}

void CWhoisDlg::SetInputsEnabled(bool enabled) {
    m_query->setEnabled(enabled);
    m_server->setEnabled(enabled);
    m_preferV6->setEnabled(enabled);
}

void CWhoisDlg::GetReport(std::string& report) const {
    report += lp::whois::Report(ToBytes(m_query->currentText()), ToBytes(m_server->currentText()),
                                ToBytes(m_result->ReportText()));
}
