#include "tools/netipinfo/page/NetIPInfoDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

#include "controls/FlatButton.h"
#include "controls/ResultText.h"
#include "framework/TextConvert.h"
#include "tools/netipinfo/engine/NetIpInfoEngine.h"

namespace {

const QString kSection = QStringLiteral("LocalIPNet");

struct SectionBox {
    const char* key;
    const char* label;
};
constexpr SectionBox kBoxes[] = {{"AdapterCheck", "Adapter Information"},
                                 {"InterfaceCheck", "Interface Information"},
                                 {"NetParamsCheck", "Network Params"},
                                 {"WinSockCheck", "Winsock Information"},
                                 {"ArpTableCheck", "Local ARP Table"}};

}  // namespace

CNetIPInfoDlg::CNetIPInfoDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Local computer IP Network Information"), settings, parent),
      m_sections{},
      m_result(new CResultText(this)) {
    m_result->UseFixedPitchFont();
    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    auto* group = new QGroupBox(tr("Local computer IP Network Information"), Form());
    auto* boxes = new QGridLayout(group);
    SettingsBinding& binding = BindSettings(kSection);
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        m_sections[i] = new QCheckBox(tr(kBoxes[i].label), group);
        boxes->addWidget(m_sections[i], static_cast<int>(i / 3), static_cast<int>(i % 3));
        binding.Flag(QString::fromLatin1(kBoxes[i].key), m_sections[i], false);
    }
    grid->addWidget(group, 0, 0);
    AddRunButtons(grid, 0, 1, Qt::AlignBottom | Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    // The sections are read at once: there is nothing to stop or clear.
    StopButton()->hide();
    ClearButton()->hide();
    LoadSettings();
}

QWidget* CNetIPInfoDlg::ResultControl() const {
    return m_result;
}

void CNetIPInfoDlg::OnGo() {
    m_result->clear();
    StoreSettings();
    const lp::netipinfo::Sections sections{m_sections[0]->isChecked(), m_sections[1]->isChecked(),
                                           m_sections[2]->isChecked(), m_sections[3]->isChecked(),
                                           m_sections[4]->isChecked()};
    StartWorker([this, sections](lp::WorkerLink& link) {
        const std::string text = lp::netipinfo::Format(sections, lp::netipinfo::ReadSnapshot(sections));
        link.Post([this, shown = FromCrLf(ToQString(text))] { m_result->setPlainText(shown); });
    });
}

void CNetIPInfoDlg::OnClear() {
    m_result->clear();
}

void CNetIPInfoDlg::SetInputsEnabled(bool enabled) {
    for (QCheckBox* box : m_sections) {
        box->setEnabled(enabled);
    }
}

void CNetIPInfoDlg::GetReport(std::string& report) const {
    report += lp::netipinfo::Report(ToBytes(ToCrLfText(m_result->toPlainText())));
}
