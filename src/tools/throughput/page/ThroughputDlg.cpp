#include "tools/throughput/page/ThroughputDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "core/PostBatch.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsBinding.h"
#include "settings/SettingsStore.h"
#include "tools/throughput/engine/ThroughputEngine.h"
#include "tools/throughput/engine/ThroughputReport.h"
#include "tools/throughput/page/PasswordKeeper.h"

namespace {

// The history's section keeps its historical spelling, which users' settings files carry.
const QString kHistorySection = QStringLiteral("Throughtput");
const QString kUrlPrefix = QStringLiteral("S");
const QString kSection = QStringLiteral("Throughput");
const QString kUserKey = QStringLiteral("User");
// Where a password stood in clear; it is moved to the keyring and removed from the file.
const QString kPasswordKey = QStringLiteral("Password");
constexpr int kRowsKey = 1;
constexpr int kFiguresKey = 2;
constexpr int kStatusKey = 3;
const QColor kFigureColour(255, 255, 0);

}  // namespace

CThroughputDlg::CThroughputDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("HTML Test"), settings, parent),
      m_url(new CHistoryCombo(Form())),
      m_user(new QLineEdit(Form())),
      m_password(new QLineEdit(Form())),
      m_status(new CValueLabel(QString(), Form())),
      m_notice(new QLabel(Form())),
      m_list(new CResultList(CResultList::ColumnsOf(lp::throughput::Columns(), {16, 200, 70, 80}), this)),
      m_keeper(new CPasswordKeeper(this)) {
    QGridLayout* grid = BuildTargetRow(ToQString(lp::throughput::kUrlLabel), m_url);
    auto* login = new QHBoxLayout;
    m_password->setEchoMode(QLineEdit::Password);
    const std::pair<const char*, QLineEdit*> fields[] = {{lp::throughput::kUserLabel, m_user},
                                                         {lp::throughput::kPasswordLabel, m_password}};
    for (const auto& [text, edit] : fields) {
        auto* label = new QLabel(ToQString(text), Form());
        label->setBuddy(edit);
        login->addWidget(label);
        login->addWidget(edit, 1);
    }
    grid->addLayout(login, 1, 0, 1, kFormColumns);
    SettingsBinding& binding = BindSettings(kSection);
    binding.Text(kUserKey, m_user);
    m_preferV6 = AddPreferV6Box(grid, 2, binding);
    grid->addWidget(BuildStatistics(), 3, 0, 1, kFormColumns);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setContentsMargins(4, 1, 4, 1);
    grid->addWidget(m_status, 4, 0, 1, kFormColumns);
    // Beside the status, not in it: the run's progress would overwrite it within milliseconds.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    // Its line is kept while it is hidden: the form does not squeeze the figures when it shows.
    QSizePolicy keepSpace = m_notice->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    m_notice->setSizePolicy(keepSpace);
    m_notice->hide();
    grid->addWidget(m_notice, 5, 0, 1, kFormColumns);
    LoadSettings();
    AttachHistory(m_url, kHistorySection, kUrlPrefix);
    QString clear;
    if (ToolSettings().ReadString(kSection, kPasswordKey, clear) && !clear.isEmpty()) {
        m_password->setText(clear);
    } else {
        m_keeper->Load([this](const QString& password) {
            if (m_password->text().isEmpty()) {
                m_password->setText(password);
            }
        });
    }
    m_keeper->OnUnkept([this] {
        m_notice->setText(tr(CPasswordKeeper::kUnkeptText));
        m_notice->show();
    });
    setFocusProxy(m_url);
}

QWidget* CThroughputDlg::BuildStatistics() {
    auto* group = new QGroupBox(tr("Statistics"), Form());
    auto* cells = new QGridLayout(group);
    const lp::throughput::FigureTexts cleared = lp::throughput::Statistics::ClearedTexts();
    const std::pair<const char*, const std::string&> figures[] = {
        {lp::throughput::kMaxLabel, cleared.max},
        {lp::throughput::kMinLabel, cleared.min},
        {lp::throughput::kAvgLabel, cleared.avg},
        {lp::throughput::kRateLabel, cleared.rate},
        {lp::throughput::kTotalTimeLabel, cleared.totalTime},
        {lp::throughput::kTotalSizeLabel, cleared.totalSize}};
    int index = 0;
    for (const auto& [label, text] : figures) {
        auto* value = new CValueLabel(ToQString(text), group);
        value->setMinimumWidth(90);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setContentsMargins(4, 1, 4, 1);
        value->SetColours(kFigureColour, Qt::black);
        const int row = index % 3;
        const int column = index / 3 * 2;
        cells->addWidget(new QLabel(ToQString(label), group), row, column);
        cells->addWidget(value, row, column + 1);
        m_figures.push_back(value);
        ++index;
    }
    cells->setColumnStretch(1, 1);
    cells->setColumnStretch(3, 1);
    return group;
}

QWidget* CThroughputDlg::ResultControl() const {
    return m_list;
}

void CThroughputDlg::OnGo() {
    OnClear();
    m_notice->hide();
    const std::string typed = ToBytes(m_url->currentText());
    if (const auto warning = lp::throughput::UrlWarning(typed)) {
        ShowFieldWarning(ToQString(*warning), m_url);
        return;
    }
    // The run takes the URL as typed; the history, which is stored in clear, takes it without a password.
    m_url->AddToHistory(ToQString(lp::throughput::WithoutPassword(typed)));
    m_keeper->Store(m_password->text());
    const lp::throughput::Options options{*lp::throughput::CheckUrl(typed),
                                          ToBytes(m_user->text()),
                                          ToBytes(m_password->text()),
                                          {},
                                          FamilyChoice(m_preferV6)};
    StartWorker([this, options](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> rows(
            link, kRowsKey, [this](std::vector<lp::ListRow>&& batch) { m_list->AppendRows(batch); });
        const lp::throughput::Events events{
            [this, &link](const std::string& status) {
                link.PostLatest(kStatusKey, [this, text = ToQString(status)] { m_status->setText(text); });
            },
            [this, &link, &rows](const lp::throughput::Row& row,
                                 const lp::throughput::Statistics& statistics) {
                rows.Add(lp::throughput::RowCells(row));
                link.PostLatest(kFiguresKey, [this, texts = statistics.Texts()] { ShowFigures(texts); });
            }};
        const lp::throughput::Result result = lp::throughput::Run(options, events, link.Cancel());
        if (result.outcome != lp::throughput::Outcome::Busy) {
            link.Post(
                [this, text = ToQString(lp::throughput::FinalStatus(result))] { m_status->setText(text); });
        }
    });
}

void CThroughputDlg::ShowFigures(const lp::throughput::FigureTexts& texts) {
    const std::string* values[] = {&texts.max,  &texts.min,       &texts.avg,
                                   &texts.rate, &texts.totalTime, &texts.totalSize};
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
        m_figures[i]->setText(ToQString(*values[i]));
    }
}

lp::throughput::FigureTexts CThroughputDlg::FigureTexts() const {
    return {ToBytes(m_figures[0]->text()), ToBytes(m_figures[1]->text()), ToBytes(m_figures[2]->text()),
            ToBytes(m_figures[3]->text()), ToBytes(m_figures[4]->text()), ToBytes(m_figures[5]->text())};
}

void CThroughputDlg::OnClear() {
    m_list->clear();
    ShowFigures(lp::throughput::Statistics::ClearedTexts());
    m_status->clear();
}

void CThroughputDlg::SetInputsEnabled(bool enabled) {
    for (QWidget* input : std::initializer_list<QWidget*>{m_url, m_user, m_password, m_preferV6}) {
        input->setEnabled(enabled);
    }
}

void CThroughputDlg::SaveSettings() {
    // The history stores the field's text too.
    const std::string typed = ToBytes(m_url->currentText());
    if (const std::string kept = lp::throughput::WithoutPassword(typed); kept != typed) {
        m_url->setEditText(ToQString(kept));
    }
    CToolPage::SaveSettings();
    ToolSettings().Remove(kSection, kPasswordKey);
    m_keeper->Store(m_password->text(), true);
}

void CThroughputDlg::GetReport(std::string& report) const {
    report += lp::throughput::Report(ToBytes(m_url->currentText()), FigureTexts(), m_list->Rows());
}
