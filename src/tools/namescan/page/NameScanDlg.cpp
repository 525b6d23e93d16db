#include "tools/namescan/page/NameScanDlg.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>

#include "controls/FlatButton.h"
#include "controls/ResultList.h"
#include "core/Messages.h"
#include "core/PostBatch.h"
#include "core/Text.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/namescan/engine/NameScanEngine.h"
#include "tools/namescan/engine/NameScanReport.h"

namespace {

const QString kSection = QStringLiteral("NameScan");
const QString kStartPrefix = QStringLiteral("S");
const QString kEndPrefix = QStringLiteral("E");
constexpr int kRowsKey = 1;
// Room for the header section's own padding, so that each heading shows whole.
constexpr int kHeadingMargin = 16;

std::vector<CResultList::Column> ListColumns() {
    std::vector<CResultList::Column> columns;
    for (const std::string& title : lp::namescan::Columns()) {
        CResultList::Column column;
        column.title = ToQString(title);
        column.margin = kHeadingMargin;
        columns.push_back(column);
    }
    return columns;
}

}  // namespace

CNameScanDlg::CNameScanDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Name Scan"), settings, parent),
      m_start(new CHistoryCombo(Form())),
      m_end(new CHistoryCombo(Form())),
      m_list(new CResultList(ListColumns(), this)) {
    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    grid->addLayout(BuildAddresses(), 0, 0);
    auto* buttons = new QHBoxLayout;
    for (CFlatButton* button : {GoButton(), StopButton(), ClearButton()}) {
        button->setParent(Form());
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    // The columns are as wide as their headings; the last one takes the rest, so addresses show whole.
    m_list->header()->setStretchLastSection(true);

    for (const auto& [box, prefix] : {std::pair{m_start, kStartPrefix}, std::pair{m_end, kEndPrefix}}) {
        box->LoadHistory(&Profile(), kSection, prefix);
        if (box->count() > 0) {
            box->setCurrentIndex(0);
        }
        box->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    }
    setFocusProxy(m_start);
}

QLayout* CNameScanDlg::BuildAddresses() {
    auto* addresses = new QGridLayout;
    const std::pair<const char*, CHistoryCombo*> rows[] = {{lp::namescan::kStartLabel, m_start},
                                                           {lp::namescan::kEndLabel, m_end}};
    int row = 0;
    for (const auto& [text, box] : rows) {
        auto* label = new QLabel(ToQString(text), Form());
        label->setBuddy(box);
        box->setMinimumWidth(160);
        CFlatButton* clearHistory = MakeClearHistoryButton();
        clearHistory->setParent(Form());
        connect(clearHistory, &QPushButton::clicked, this, [box = box] { box->ClearHistory(true); });
        addresses->addWidget(label, row, 0);
        addresses->addWidget(box, row, 1);
        addresses->addWidget(clearHistory, row, 2);
        ++row;
    }
    addresses->setColumnStretch(1, 1);
    return addresses;
}

void CNameScanDlg::SaveSettings() {
    m_start->SaveHistory(true);
    m_end->SaveHistory(true);
}

QWidget* CNameScanDlg::ResultControl() const {
    return m_list;
}

bool CNameScanDlg::TakeAddress(CHistoryCombo* box, bool hostRequired, std::string& address) {
    address = ToBytes(box->currentText());
    if (!lp::ParseTarget(address)) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kAddressInvalid), box);
        return false;
    }
    if (hostRequired && address.empty()) {
        ShowFieldWarning(QString::fromUtf8(lp::msg::kAddressRequired), box);
        return false;
    }
    box->AddToHistory(ToQString(address));
    return true;
}

void CNameScanDlg::OnGo() {
    OnClear();
    lp::namescan::Options options;
    // Only the end is checked for an empty host; an empty start fails to resolve in the run.
    if (!TakeAddress(m_start, false, options.start) || !TakeAddress(m_end, true, options.end)) {
        return;
    }
    StartWorker([this, options](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> rows(
            link, kRowsKey, [this](std::vector<lp::ListRow>&& batch) { m_list->AppendRows(batch); });
        const auto onRow = [&rows](const lp::namescan::Row& row) { rows.Add(lp::namescan::RowCells(row)); };
        const lp::namescan::Result result = lp::namescan::Scan(options, onRow, link.Cancel());
        if (result.outcome == lp::namescan::Outcome::NotResolved) {
            link.Post([this] { ShowRunError(QString::fromUtf8(lp::msg::kUnableToResolve)); });
        }
    });
}

void CNameScanDlg::OnClear() {
    m_list->clear();
}

void CNameScanDlg::SetInputsEnabled(bool enabled) {
    m_start->setEnabled(enabled);
    m_end->setEnabled(enabled);
}

void CNameScanDlg::GetReport(std::string& report) const {
    report +=
        lp::namescan::Report(ToBytes(m_start->currentText()), ToBytes(m_end->currentText()), m_list->Rows());
}
