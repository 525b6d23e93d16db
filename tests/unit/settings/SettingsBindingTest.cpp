#include "settings/SettingsBinding.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWidget>

#include "TestHelpers.h"
#include "settings/SettingsStore.h"

using testhelpers::ReopenFromDisk;
using testhelpers::WriteFile;

namespace {

const QString kSection = QStringLiteral("Tool");

// One widget of each kind a page binds, with defaults that differ from what a widget shows when new.
struct Form {
    Form() {
        spin->setRange(1, 500);
        for (const char* entry : {"A", "B", "C"}) {
            list->addItem(QString::fromLatin1(entry));
        }
        binding.SetSection(kSection);
        binding.Number(QStringLiteral("Count"), spin, 25);
        binding.Flag(QStringLiteral("Lookup"), check, true);
        binding.Flag(QStringLiteral("UseTcp"), tcp, true, udp);
        binding.Index(QStringLiteral("Type"), list, 1);
        binding.Choice(QStringLiteral("Mode"), {{modes[0], 10}, {modes[1], 20}, {modes[2], 30}}, 20);
        binding.Text(QStringLiteral("Port"), edit, QStringLiteral("7"));
    }
    int Mode() const {
        for (int i = 0; i < 3; ++i) {
            if (modes[i]->isChecked()) {
                return i;
            }
        }
        return -1;
    }

    QWidget parent;
    QSpinBox* spin = new QSpinBox(&parent);
    QCheckBox* check = new QCheckBox(&parent);
    QWidget pair;  // radio buttons are exclusive among their parent's
    QRadioButton* tcp = new QRadioButton(&pair);
    QRadioButton* udp = new QRadioButton(&pair);
    QComboBox* list = new QComboBox(&parent);
    QRadioButton* modes[3] = {new QRadioButton(&parent), new QRadioButton(&parent),
                              new QRadioButton(&parent)};
    QLineEdit* edit = new QLineEdit(&parent);
    SettingsBinding binding;
};

class SettingsBindingTest : public testing::Test {
protected:
    QString Path() const { return m_dir.filePath(QStringLiteral("Linkprober.ini")); }
    QTemporaryDir m_dir;
};

TEST_F(SettingsBindingTest, NothingStoredShowsTheDefaultsAndSavesThem) {
    SettingsStore store(Path());
    Form form;
    form.binding.Load(store);
    EXPECT_EQ(form.spin->value(), 25);
    EXPECT_TRUE(form.check->isChecked());
    EXPECT_TRUE(form.tcp->isChecked());
    EXPECT_EQ(form.list->currentIndex(), 1);
    EXPECT_EQ(form.Mode(), 1);
    EXPECT_EQ(form.edit->text(), QStringLiteral("7"));

    form.binding.Save(store);
    store.Sync();
    const auto reopened = ReopenFromDisk(m_dir, Path());
    for (const auto& [key, value] : {std::pair{"Count", 25}, std::pair{"Lookup", 1}, std::pair{"UseTcp", 1},
                                     std::pair{"Type", 1}, std::pair{"Mode", 20}}) {
        std::int32_t stored = -1;
        EXPECT_TRUE(reopened->ReadNumber(kSection, QString::fromLatin1(key), stored)) << key;
        EXPECT_EQ(stored, value) << key;
    }
}

TEST_F(SettingsBindingTest, WhatTheUserChangedComesBackAfterARestart) {
    {
        SettingsStore store(Path());
        Form form;
        form.binding.Load(store);
        form.spin->setValue(400);
        form.check->setChecked(false);
        form.udp->setChecked(true);
        form.list->setCurrentIndex(2);
        form.modes[0]->setChecked(true);
        form.edit->setText(QStringLiteral("8080"));
        form.binding.Save(store);
        store.Sync();
    }
    const auto reopened = ReopenFromDisk(m_dir, Path());
    Form form;
    form.binding.Load(*reopened);
    EXPECT_EQ(form.spin->value(), 400);
    EXPECT_FALSE(form.check->isChecked());
    EXPECT_TRUE(form.udp->isChecked());
    EXPECT_EQ(form.list->currentIndex(), 2);
    EXPECT_EQ(form.Mode(), 0);
    EXPECT_EQ(form.edit->text(), QStringLiteral("8080"));
}

struct StoredCase {
    const char* line;  // as the INI file holds it
    int spin;
    bool check;
    bool tcp;
    int list;
    int mode;
};

class StoredValueTest : public SettingsBindingTest, public testing::WithParamInterface<StoredCase> {};

// Each kind keeps what the pages did by hand: a spin brings a number into its range, a flag takes any
// number but 0 as on, a list index or choice that names nothing keeps the default, and a value of the
// wrong type is no value at all.
TEST_P(StoredValueTest, OutOfRangeOrWrongTypeValuesFallBackAsEachKindSays) {
    WriteFile(Path(), QByteArray("[Tool]\n") + GetParam().line + "\n");
    SettingsStore store(Path());
    Form form;
    form.binding.Load(store);
    EXPECT_EQ(form.spin->value(), GetParam().spin);
    EXPECT_EQ(form.check->isChecked(), GetParam().check);
    EXPECT_EQ(form.tcp->isChecked(), GetParam().tcp);
    EXPECT_EQ(form.udp->isChecked(), !GetParam().tcp);
    EXPECT_EQ(form.list->currentIndex(), GetParam().list);
    EXPECT_EQ(form.Mode(), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredValueTest,
    testing::Values(
        StoredCase{"Count=9999", 500, true, true, 1, 1}, StoredCase{"Count=0", 1, true, true, 1, 1},
        StoredCase{"Count=many", 25, true, true, 1, 1}, StoredCase{"Count=1, 2", 25, true, true, 1, 1},
        StoredCase{"Lookup=0", 25, false, true, 1, 1}, StoredCase{"Lookup=-4", 25, true, true, 1, 1},
        StoredCase{"Lookup=off", 25, true, true, 1, 1}, StoredCase{"UseTcp=0", 25, true, false, 1, 1},
        StoredCase{"UseTcp=2", 25, true, true, 1, 1}, StoredCase{"Type=3", 25, true, true, 1, 1},
        StoredCase{"Type=-1", 25, true, true, 1, 1}, StoredCase{"Type=0", 25, true, true, 0, 1},
        StoredCase{"Mode=30", 25, true, true, 1, 2}, StoredCase{"Mode=25", 25, true, true, 1, 1},
        StoredCase{"Mode=2", 25, true, true, 1, 1}));

TEST_F(SettingsBindingTest, ALongStoredTextIsCutOnACharacterBoundary) {
    // 254 ASCII bytes and a two-byte character: whole, it would pass the 255-byte limit in its middle.
    const QString stored = QString(254, u'p') + QChar(0x00E9);
    {
        SettingsStore store(Path());
        store.WriteString(kSection, QStringLiteral("Port"), stored);
        store.Sync();
    }
    Form form;
    form.binding.Load(*ReopenFromDisk(m_dir, Path()));
    EXPECT_EQ(form.edit->text(), QString(254, u'p'));
}

}  // namespace
