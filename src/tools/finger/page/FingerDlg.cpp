#include "tools/finger/page/FingerDlg.h"

#include <QCheckBox>

#include "controls/ResultText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/finger/engine/FingerEngine.h"

namespace {
const QString kSection = QStringLiteral("Finger");
const QString kPrefix = QStringLiteral("S");
}  // namespace

CFingerDlg::CFingerDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Finger"), settings, parent),
      m_query(new CHistoryCombo(Form())),
      m_result(new CResultText(this)) {
    m_result->UseFixedPitchFont();
    m_preferV6 = AddPreferV6Box(BuildTargetRow(tr("User@Domain:"), m_query), 1, BindSettings(kSection));
    LoadSettings();
    AttachHistory(m_query, kSection, kPrefix, {lp::finger::kExampleQuery});
    setFocusProxy(m_query);
}

QWidget* CFingerDlg::ResultControl() const {
    return m_result;
}

void CFingerDlg::OnGo() {
    m_result->clear();
    const std::optional<std::string> field = TakeTarget(m_query, {.emptyWarning = lp::finger::kFieldRequired,
                                                                  .blankIsEmpty = true,
                                                                  .reduce = false,
                                                                  .keepTyped = true});
    if (!field) {
        return;
    }
    const std::optional<lp::finger::Query> query = lp::finger::SplitQuery(*field);
    if (!query) {
        return;  // "@" alone: nothing to ask and no one to ask
    }
    StartWorker([this, query = *query, family = FamilyChoice(m_preferV6)](lp::WorkerLink& link) {
        const lp::StreamReply reply = lp::finger::Finger({.query = query, .family = family}, link.Cancel());
        if (!reply.connected) {
            const std::string host = lp::finger::ConnectHost(query);
            PostRunError(link, ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {host})),
                         reply.failure);
            return;
        }
        const QString text = FromCrLf(ToQString(lp::StreamReplyText(reply)));
        link.Post([this, text] { m_result->ShowLongText(text); });
    });
}

void CFingerDlg::OnClear() {
    m_result->clear();
}

void CFingerDlg::SetInputsEnabled(bool enabled) {
    m_query->setEnabled(enabled);
    m_preferV6->setEnabled(enabled);
}

void CFingerDlg::GetReport(std::string& report) const {
    report += lp::finger::Report(ToBytes(m_query->currentText()), ToBytes(m_result->ReportText()));
}
