#include "tools/qotd/page/QotdDlg.h"

#include <QCheckBox>

#include "controls/ResultText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/qotd/engine/QotdEngine.h"

namespace {
const QString kSection = QStringLiteral("QOTD");
const QString kPrefix = QStringLiteral("S");
}  // namespace

CQotdDlg::CQotdDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Quote of the Day"), settings, parent),
      m_address(new CHistoryCombo(Form())),
      m_result(new CResultText(this)) {
    UsePlainGoButton();
    m_preferV6 =
        AddPreferV6Box(BuildTargetRow(tr("Internet Address:"), m_address), 1, BindSettings(kSection));
    LoadSettings();
    AttachHistory(m_address, kSection, kPrefix);
    setFocusProxy(m_address);
}

QWidget* CQotdDlg::ResultControl() const {
    return m_result;
}

void CQotdDlg::OnGo() {
    const std::optional<std::string> target = TakeTarget(
        m_address, {.blankWarning = lp::msg::kAddressRequired, .noHostWarning = lp::msg::kAddressRequired});
    if (!target) {
        return;
    }
    StartWorker([this, target = *target, where = lp::Target::From(*target),
                 family = FamilyChoice(m_preferV6)](lp::WorkerLink& link) {
        const lp::qotd::Result result =
            lp::qotd::FetchQuote({.target = where, .family = family}, link.Cancel());
        if (!result.connected) {
            // The old quotation stays.
            PostRunError(link, ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {target})),
                         result.failure);
            return;
        }
        const QString text = ToQString(lp::qotd::ResultText(result));
        link.Post([this, text] { m_result->ShowLongText(FromCrLf(text)); });
    });
}

void CQotdDlg::OnClear() {
    m_address->setEditText(QString());
    m_result->clear();
}

void CQotdDlg::SetInputsEnabled(bool enabled) {
    m_address->setEnabled(enabled);
    m_preferV6->setEnabled(enabled);
}

void CQotdDlg::GetReport(std::string& report) const {
    report += lp::qotd::Report(ToBytes(m_address->currentText()), ToBytes(m_result->ReportText()));
}
