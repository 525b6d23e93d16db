#include "tools/finger/page/FingerDlg.h"

#include <QGridLayout>
#include <QLabel>

#include "controls/FlatButton.h"
#include "controls/ResultText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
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
    auto* label = new QLabel(tr("User@Domain:"), Form());
    label->setBuddy(m_query);
    m_query->setMinimumWidth(160);
    CFlatButton* clearHistory = MakeClearHistoryButton();
    clearHistory->setParent(Form());
    connect(clearHistory, &QPushButton::clicked, this, [this] { m_query->ClearHistory(true); });

    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_query, 0, 1);
    grid->addWidget(clearHistory, 0, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    for (CFlatButton* button : {GoButton(), StopButton(), ClearButton()}) {
        button->setParent(Form());
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 3);

    m_query->LoadHistory(&Profile(), kSection, kPrefix);
    if (m_query->count() == 0) {
        m_query->addItem(QString::fromLatin1(lp::finger::kExampleQuery));
    }
    m_query->setCurrentIndex(0);
    m_query->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    setFocusProxy(m_query);
}

QWidget* CFingerDlg::ResultControl() const {
    return m_result;
}

void CFingerDlg::OnGo() {
    m_result->clear();
    const QString field = m_query->currentText();
    if (field.trimmed().isEmpty()) {
        ShowFieldWarning(QString::fromLatin1(lp::finger::kFieldRequired), m_query);
        return;
    }
    m_query->AddToHistory(field);
    const std::optional<lp::finger::Query> query = lp::finger::SplitQuery(ToBytes(field));
    if (!query) {
        return;  // "@" alone: nothing to ask and no one to ask
    }
    StartWorker([this, query = *query](lp::WorkerLink& link) {
        const lp::StreamReply reply = lp::finger::Finger({query}, link.Cancel());
        if (!reply.connected) {
            const std::string host = lp::finger::ConnectHost(query);
            const QString message = ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {host}));
            link.Post([this, message] { ShowRunError(message); });
            return;
        }
        const QString text = FromCrLf(ToQString(lp::StreamReplyText(reply)));
        link.Post([this, text] { m_result->setPlainText(text); });
    });
}

void CFingerDlg::OnClear() {
    m_result->clear();
}

void CFingerDlg::SetInputsEnabled(bool enabled) {
    m_query->setEnabled(enabled);
}

void CFingerDlg::GetReport(std::string& report) const {
    report +=
        lp::finger::Report(ToBytes(m_query->currentText()), ToBytes(ToCrLfText(m_result->toPlainText())));
}

void CFingerDlg::SaveSettings() {
    m_query->SaveHistory(true);
}
