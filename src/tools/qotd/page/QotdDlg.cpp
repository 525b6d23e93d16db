#include "tools/qotd/page/QotdDlg.h"

#include <QGridLayout>
#include <QLabel>

#include "controls/FlatButton.h"
#include "controls/ResultText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"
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
    auto* label = new QLabel(tr("Internet Address:"), Form());
    label->setBuddy(m_address);
    m_address->setMinimumWidth(160);
    CFlatButton* clearHistory = MakeClearHistoryButton();
    clearHistory->setParent(Form());
    connect(clearHistory, &QPushButton::clicked, this, [this] { m_address->ClearHistory(true); });

    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_address, 0, 1);
    grid->addWidget(clearHistory, 0, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    for (CFlatButton* button : {GoButton(), StopButton(), ClearButton()}) {
        button->setParent(Form());
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 3);

    m_address->LoadHistory(&Profile(), kSection, kPrefix);
    if (m_address->count() > 0) {
        m_address->setCurrentIndex(0);
    }
    m_address->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    setFocusProxy(m_address);
}

QWidget* CQotdDlg::ResultControl() const {
    return m_result;
}

void CQotdDlg::OnGo() {
    std::string target = ToBytes(m_address->currentText());
    if (!lp::ParseTarget(target)) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kAddressRequired), m_address);
        return;
    }
    m_address->AddToHistory(ToQString(target));
    StartWorker([this, target](lp::WorkerLink& link) {
        const lp::qotd::Result result = lp::qotd::FetchQuote({target}, link.Cancel());
        if (!result.connected) {
            // A Stop during the connect is reported like any failed connect; the old quotation stays.
            const QString message = ToQString(lp::FormatMessage(lp::msg::kUnableToConnect, {target}));
            link.Post([this, message] { ShowRunError(message); });
            return;
        }
        const QString text = ToQString(lp::qotd::ResultText(result));
        link.Post([this, text] { m_result->setPlainText(FromCrLf(text)); });
    });
}

void CQotdDlg::OnClear() {
    m_address->setEditText(QString());
    m_result->clear();
}

void CQotdDlg::SetInputsEnabled(bool enabled) {
    m_address->setEnabled(enabled);
}

void CQotdDlg::GetReport(std::string& report) const {
    report +=
        lp::qotd::Report(ToBytes(m_address->currentText()), ToBytes(ToCrLfText(m_result->toPlainText())));
}

void CQotdDlg::SaveSettings() {
    m_address->SaveHistory(true);
}
