#include "tools/whois/page/WhoisDlg.h"

#include <QGridLayout>
#include <QLabel>

#include "controls/FlatButton.h"
#include "controls/ResultText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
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
    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    int row = 0;
    for (auto [text, box] : {std::pair{tr("Query:"), m_query}, std::pair{tr("Whois Server:"), m_server}}) {
        auto* label = new QLabel(text, Form());
        label->setBuddy(box);
        box->setMinimumWidth(160);
        CFlatButton* clearHistory = MakeClearHistoryButton();
        clearHistory->setParent(Form());
        connect(clearHistory, &QPushButton::clicked, this, [box] { box->ClearHistory(true); });
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(clearHistory, row, 2);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    for (CFlatButton* button : {GoButton(), StopButton(), ClearButton()}) {
        button->setParent(Form());
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 3);
    LoadHistories();
    setFocusProxy(m_query);
}

void CWhoisDlg::LoadHistories() {
    m_query->LoadHistory(&Profile(), kSection, kQueryPrefix);
    m_server->LoadHistory(&Profile(), kSection, kServerPrefix);
    if (m_server->count() == 0) {
        for (const std::string& server : lp::whois::PublicServers()) {
            m_server->addItem(ToQString(server));
        }
    }
    for (CHistoryCombo* box : {m_query, m_server}) {
        if (box->count() > 0) {
            box->setCurrentIndex(0);
        }
        box->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    }
}

QWidget* CWhoisDlg::ResultControl() const {
    return m_result;
}

void CWhoisDlg::OnGo() {
    const QString queryField = m_query->currentText();
    const std::string query = lp::whois::QueryText(ToBytes(queryField));
    m_query->AddToHistory(queryField);
    const std::string server = lp::Trim(ToBytes(m_server->currentText()));
    if (server.empty()) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kAddressInvalid), m_server);
        return;
    }
    m_server->AddToHistory(ToQString(server));
    StartWorker([this, query, server](lp::WorkerLink& link) {
        const lp::StreamReply reply = lp::whois::Lookup({server, query}, link.Cancel());
        if (!reply.connected) {
            // A Stop during the connect is reported like any failed connect; the old answer stays.
            const QString message = ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {server}));
            link.Post([this, message] { ShowRunError(message); });
            return;
        }
        if (!reply.sent) {
            return;
        }
        const QString text = FromCrLf(ToQString(lp::StreamReplyText(reply)));
        link.Post([this, text] { m_result->setPlainText(text); });
    });
}

void CWhoisDlg::OnClear() {
    m_result->clear();
}

void CWhoisDlg::SetInputsEnabled(bool enabled) {
    m_query->setEnabled(enabled);
    m_server->setEnabled(enabled);
}

void CWhoisDlg::GetReport(std::string& report) const {
    report += lp::whois::Report(ToBytes(m_query->currentText()), ToBytes(m_server->currentText()),
                                ToBytes(ToCrLfText(m_result->toPlainText())));
}

void CWhoisDlg::SaveSettings() {
    m_query->SaveHistory(true);
    m_server->SaveHistory(true);
}
