// The parts of a tool page's form that every page shares: the target row, history boxes, bound settings
// and the checks of a target at Go.
#include <QGridLayout>
#include <QLabel>

#include "controls/FlatButton.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "framework/TextConvert.h"
#include "framework/ToolPage.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"

QGridLayout* CToolPage::BuildTargetRow(const QString& label, CHistoryCombo* box,
                                       std::initializer_list<CFlatButton*> moreButtons) {
    return BuildTargetRows({{label, box}}, kHistoryBoxWidth, moreButtons);
}

QGridLayout* CToolPage::BuildTargetRows(std::initializer_list<std::pair<QString, CHistoryCombo*>> rows,
                                        int minimumWidth, std::initializer_list<CFlatButton*> moreButtons) {
    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    int row = 0;
    for (const auto& [label, box] : rows) {
        AddHistoryRow(grid, row++, label, box, minimumWidth);
    }
    QHBoxLayout* buttons = AddRunButtons(grid, 0, 3);
    for (CFlatButton* button : moreButtons) {
        button->setParent(Form());
        buttons->addWidget(button);
    }
    grid->setColumnStretch(1, 1);
    return grid;
}

void CToolPage::AddHistoryRow(QGridLayout* grid, int row, const QString& label, CHistoryCombo* box,
                              int minimumWidth) {
    auto* caption = new QLabel(label, Form());
    caption->setBuddy(box);
    box->setMinimumWidth(minimumWidth);
    CFlatButton* clearHistory = MakeClearHistoryButton();
    clearHistory->setParent(Form());
    connect(clearHistory, &QPushButton::clicked, this, [box] { box->ClearHistory(true); });
    grid->addWidget(caption, row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(clearHistory, row, 2);
}

QHBoxLayout* CToolPage::AddRunButtons(QGridLayout* grid, int row, int column, Qt::Alignment alignment) {
    auto* buttons = new QHBoxLayout;
    for (CFlatButton* button : {GoButton(), StopButton(), ClearButton()}) {
        button->setParent(Form());
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, row, column, alignment);
    return buttons;
}

void CToolPage::AttachHistory(CHistoryCombo* box, const QString& section, const QString& prefix,
                              const std::vector<std::string>& seed) {
    box->LoadHistory(&Profile(), section, prefix);
    if (box->count() == 0) {
        for (const std::string& entry : seed) {
            box->addItem(ToQString(entry));
        }
    }
    if (box->count() > 0) {
        box->setCurrentIndex(0);
    }
    box->SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    m_histories.push_back(box);
}

SettingsBinding& CToolPage::BindSettings(const QString& section) {
    m_bindings.SetSection(section);
    return m_bindings;
}

void CToolPage::LoadSettings() {
    m_bindings.Load(ToolSettings());
}

void CToolPage::StoreSettings() {
    m_bindings.Save(ToolSettings());
}

void CToolPage::SaveSettings() {
    StoreSettings();
    for (CHistoryCombo* box : m_histories) {
        box->SaveHistory(true);
    }
}

const CToolPage::TargetCheck CToolPage::kTypedServer = {
    .emptyWarning = lp::msg::kTargetRequired, .blankIsEmpty = true, .hostRequired = true, .keepTyped = true};

std::optional<std::string> CToolPage::TakeTarget(CHistoryCombo* box, const TargetCheck& check) {
    return TakeTarget(box, check, box->currentText());
}

std::optional<std::string> CToolPage::TakeTarget(CHistoryCombo* box, const TargetCheck& check,
                                                 const QString& text) {
    const bool empty = check.blankIsEmpty ? text.trimmed().isEmpty() : text.isEmpty();
    if (check.emptyWarning != nullptr && empty) {
        ShowFieldWarning(QString::fromUtf8(check.emptyWarning), box);
        return std::nullopt;
    }
    if (check.keepTyped) {
        box->AddToHistory(text);
    }
    std::string target = ToBytes(text);
    const bool blank = check.reduce ? !lp::ParseTarget(target) : (target = lp::Trim(target)).empty();
    if (blank || (target.empty() && (check.hostRequired || check.noHostWarning != nullptr))) {
        const char* warning = blank ? check.blankWarning : check.noHostWarning;
        if (warning != nullptr) {
            ShowFieldWarning(QString::fromUtf8(warning), box);
        }
        return std::nullopt;
    }
    if (!check.keepTyped) {
        box->AddToHistory(ToQString(target));
    }
    return target;
}
