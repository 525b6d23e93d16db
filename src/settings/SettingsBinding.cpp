#include "settings/SettingsBinding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

#include "settings/SettingsStore.h"

namespace {

QAbstractButton* ButtonFor(const std::vector<std::pair<QAbstractButton*, int>>& buttons, int number) {
    const auto choice = std::find_if(buttons.begin(), buttons.end(),
                                     [number](const auto& button) { return button.second == number; });
    return choice != buttons.end() ? choice->first : nullptr;
}

}  // namespace

void SettingsBinding::AddNumber(const QString& key, std::int32_t fallback,
                                std::function<void(std::int32_t)> apply,
                                std::function<std::int32_t()> value) {
    m_entries.push_back(
        {[section = m_section, key, fallback, apply = std::move(apply)](const SettingsStore& store) {
             std::int32_t number = fallback;
             store.ReadNumber(section, key, number);
             apply(number);
         },
         [section = m_section, key, value = std::move(value)](SettingsStore& store) {
             store.WriteNumber(section, key, value());
         }});
}

void SettingsBinding::Number(const QString& key, QSpinBox* spin, int fallback) {
    AddNumber(
        key, fallback, [spin](std::int32_t number) { spin->setValue(number); },
        [spin] { return static_cast<std::int32_t>(spin->value()); });
}

void SettingsBinding::Flag(const QString& key, QAbstractButton* on, bool fallback, QAbstractButton* off) {
    AddNumber(
        key, fallback ? 1 : 0,
        [on, off](std::int32_t number) {
            if (number == 0 && off != nullptr) {
                off->setChecked(true);
            } else {
                on->setChecked(number != 0);
            }
        },
        [on] { return on->isChecked() ? 1 : 0; });
}

void SettingsBinding::Index(const QString& key, QComboBox* list, int fallback) {
    AddNumber(
        key, fallback,
        [list, fallback](std::int32_t number) {
            list->setCurrentIndex(number >= 0 && number < list->count() ? number : fallback);
        },
        [list] { return static_cast<std::int32_t>(list->currentIndex()); });
}

void SettingsBinding::Choice(const QString& key, std::vector<std::pair<QAbstractButton*, int>> buttons,
                             int fallback) {
    AddNumber(
        key, fallback,
        [buttons, fallback](std::int32_t number) {
            QAbstractButton* button = ButtonFor(buttons, number);
            if (button == nullptr) {
                button = ButtonFor(buttons, fallback);
            }
            if (button != nullptr) {
                button->setChecked(true);
            }
        },
        [buttons, fallback] {
            for (const auto& [button, number] : buttons) {
                if (button->isChecked()) {
                    return static_cast<std::int32_t>(number);
                }
            }
            return static_cast<std::int32_t>(fallback);
        });
}

void SettingsBinding::Text(const QString& key, QLineEdit* edit, const QString& fallback) {
    m_entries.push_back({[section = m_section, key, edit, fallback](const SettingsStore& store) {
                             QString text = fallback;
                             store.ReadString(section, key, text);
                             edit->setText(text);
                         },
                         [section = m_section, key, edit](SettingsStore& store) {
                             store.WriteString(section, key, edit->text());
                         }});
}

void SettingsBinding::Load(const SettingsStore& store) const {
    for (const Entry& entry : m_entries) {
        entry.load(store);
    }
}

void SettingsBinding::Save(SettingsStore& store) const {
    for (const Entry& entry : m_entries) {
        entry.save(store);
    }
}
