#include "settings/HistoryCombo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cctype>
#include <memory>
#include <optional>
#include <vector>

#include "TestHelpers.h"
#include "settings/SettingsStore.h"

using testhelpers::ReopenFromDisk;

namespace {

const QString kSection = QStringLiteral("Ping");
const QString kPrefix = QStringLiteral("Ping");

QString Name(int i) {
    return QStringLiteral("host%1.example").arg(i);
}

// Names first..last, newest (last) first: what the box shows after adding first..last in order.
QStringList NewestFirst(int first, int last) {
    QStringList names;
    for (int i = last; i >= first; --i) {
        names.append(Name(i));
    }
    return names;
}

class HistoryComboTest : public testing::Test {
protected:
    QString Path() const { return m_dir.filePath(QStringLiteral("Linkprober.ini")); }

    // Entries stored by an earlier run, newest first, and the text that was in the field.
    void Store(const QStringList& entries, const QString& last = QString()) {
        SettingsStore store(Path());
        for (int i = 0; i < entries.size(); ++i) {
            store.WriteString(kSection, kPrefix + QString::number(i), entries[i]);
        }
        if (!last.isNull()) {
            store.WriteString(kSection, kPrefix, last);
        }
    }

    // What a restarted program would find on disk: the entries up to the first gap, and the last text.
    QStringList StoredEntries() {
        auto store = ReopenFromDisk(m_dir, Path());
        QStringList entries;
        for (int i = 0; i < 1000; ++i) {
            QString entry;
            if (!store->ReadString(kSection, kPrefix + QString::number(i), entry, SettingsStore::kNoCut)) {
                break;
            }
            entries.append(entry);
        }
        return entries;
    }
    std::optional<QString> StoredLast() {
        auto store = ReopenFromDisk(m_dir, Path());
        QString last;
        if (!store->ReadString(kSection, kPrefix, last)) {
            return std::nullopt;
        }
        return last;
    }

    QTemporaryDir m_dir;
};

struct Step {
    enum Kind { Add, Limit } kind;
    QString text;
    int limit = 0;
};

Step Add(const QString& text) {
    return {Step::Add, text};
}
Step Limit(int limit) {
    return {Step::Limit, QString(), limit};
}
std::vector<Step> Adds(int first, int last) {
    std::vector<Step> steps;
    for (int i = first; i <= last; ++i) {
        steps.push_back(Add(Name(i)));
    }
    return steps;
}
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RuleCase {
    const char* name;
    std::vector<Step> steps;
    QStringList expected;
};

class HistoryRuleTest : public HistoryComboTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(HistoryRuleTest, KeepsNewestFirstWithoutDuplicates) {
    SettingsStore store(Path());
    CHistoryCombo box;
    box.LoadHistory(&store, kSection, kPrefix);
    for (const Step& step : GetParam().steps) {
        if (step.kind == Step::Add) {
            box.AddToHistory(step.text);
        } else {
            box.SetMaxHistoryItems(step.limit);
        }
    }
    EXPECT_EQ(box.Entries(), GetParam().expected);
    EXPECT_EQ(box.currentText(), GetParam().expected.value(0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HistoryRuleTest,
    testing::Values(
        RuleCase{"same host in other case replaces it", {Add("Host"), Add("host")}, {"host"}},
        RuleCase{"blanks at the ends are trimmed", {Add("  host \t")}, {"host"}},
        RuleCase{"a used entry moves to the top",
                 {Add("a.example"), Add("b.example"), Add("c.example"), Add("B.EXAMPLE")},
                 {"B.EXAMPLE", "c.example", "a.example"}},
        RuleCase{
            "only whole texts are equal", {Add("host"), Add("host2"), Add("hos")}, {"hos", "host2", "host"}},
        RuleCase{"a blank text is not added", {Add("host"), Add("   ")}, {"host"}},
        RuleCase{"the 26th drops the oldest", std::vector<Step>{Limit(25)} + Adds(1, 26), NewestFirst(2, 26)},
        RuleCase{"10 before the limit is raised", Adds(1, 11), NewestFirst(2, 11)},
        RuleCase{"raising the limit lets more in", Adds(1, 10) + std::vector<Step>{Limit(25)} + Adds(11, 12),
                 NewestFirst(1, 12)},
        RuleCase{"lowering the limit keeps the newest",
                 std::vector<Step>{Limit(25)} + Adds(1, 8) + std::vector<Step>{Limit(3)}, NewestFirst(6, 8)}),
    testhelpers::RowName());

struct LoadCase {
    int stored;
    int loaded;
};

class HistoryLoadTest : public HistoryComboTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(HistoryLoadTest, RestartOffersUpToTheFullLimit) {
    Store(NewestFirst(1, GetParam().stored));
    SettingsStore store(Path());
    CHistoryCombo box;  // loaded, as every page does, before its limit is raised to 25
    box.LoadHistory(&store, kSection, kPrefix);
    box.SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    EXPECT_EQ(box.Entries(), NewestFirst(1, GetParam().stored).mid(0, GetParam().loaded));
}

INSTANTIATE_TEST_SUITE_P(Table, HistoryLoadTest,
                         testing::Values(LoadCase{0, 0}, LoadCase{3, 3}, LoadCase{10, 10}, LoadCase{25, 25},
                                         LoadCase{30, 25}));

TEST_F(HistoryComboTest, SavedHistoryComesBackWholeAfterARestart) {
    {
        SettingsStore store(Path());
        CHistoryCombo box;
        box.LoadHistory(&store, kSection, kPrefix);
        box.SetMaxHistoryItems(CHistoryCombo::kPageLimit);
        for (int i = 1; i <= 26; ++i) {
            box.AddToHistory(Name(i));
        }
        box.SaveHistory(true);
    }
    auto store = ReopenFromDisk(m_dir, Path());
    CHistoryCombo box;
    EXPECT_EQ(box.LoadHistory(store.get(), kSection, kPrefix), Name(26));
    box.setCurrentIndex(0);
    box.SetMaxHistoryItems(CHistoryCombo::kPageLimit);
    EXPECT_EQ(box.Entries(), NewestFirst(2, 26));
    EXPECT_EQ(box.currentText(), Name(26));
}

TEST_F(HistoryComboTest, GapEndsTheStoredList) {
    {
        SettingsStore store(Path());
        store.WriteString(kSection, QStringLiteral("Ping0"), QStringLiteral("a"));
        store.WriteString(kSection, QStringLiteral("Ping1"), QStringLiteral("b"));
        store.WriteString(kSection, QStringLiteral("Ping3"), QStringLiteral("d"));
        store.WriteString(QStringLiteral("NSLookup"), QStringLiteral("D0"), QStringLiteral("a"));
        store.WriteString(QStringLiteral("NSLookup"), QStringLiteral("D1"), QString());
        store.WriteString(QStringLiteral("NSLookup"), QStringLiteral("D2"), QStringLiteral("c"));
    }
    SettingsStore store(Path());
    CHistoryCombo missing;
    missing.LoadHistory(&store, kSection, kPrefix);
    EXPECT_EQ(missing.Entries(), (QStringList{"a", "b"}));
    CHistoryCombo empty;
    empty.LoadHistory(&store, QStringLiteral("NSLookup"), QStringLiteral("D"));
    EXPECT_EQ(empty.Entries(), QStringList{"a"});
}

struct LastTextCase {
    std::optional<QString> last;
    QString field;
    int index;
};

class HistoryLastTextTest : public HistoryComboTest, public testing::WithParamInterface<LastTextCase> {};

TEST_P(HistoryLastTextTest, RestoresTheFieldText) {
    Store({"a.example", "b.example"}, GetParam().last.value_or(QString()));
    SettingsStore store(Path());
    CHistoryCombo box;
    EXPECT_EQ(box.LoadHistory(&store, kSection, kPrefix), GetParam().last.value_or(QString()));
    EXPECT_EQ(box.currentText(), GetParam().field);
    EXPECT_EQ(box.currentIndex(), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Table, HistoryLastTextTest,
                         testing::Values(LastTextCase{QString("B.Example"), "b.example", 1},
                                         LastTextCase{QString("typed.example"), "typed.example", 0},
                                         LastTextCase{std::nullopt, "a.example", 0}));

TEST_F(HistoryComboTest, TextTypedButNeverUsedIsSavedAsNewest) {
    Store({"b.example", "a.example"});
    {
        SettingsStore store(Path());
        CHistoryCombo box;
        box.LoadHistory(&store, kSection, kPrefix);
        box.setEditText(QStringLiteral("  typed.example "));
        box.SaveHistory(true);
    }
    EXPECT_EQ(StoredEntries(), (QStringList{"typed.example", "b.example", "a.example"}));
    EXPECT_EQ(StoredLast(), QStringLiteral("typed.example"));
}

TEST_F(HistoryComboTest, SaveDeletesStoredEntriesPastTheList) {
    Store(NewestFirst(1, 5));
    {
        SettingsStore store(Path());
        CHistoryCombo box;
        box.LoadHistory(&store, kSection, kPrefix);
        box.SetMaxHistoryItems(2);
        box.SaveHistory(false);
    }
    EXPECT_EQ(StoredEntries(), NewestFirst(4, 5));
}

TEST_F(HistoryComboTest, ClearDeletesTheStoredEntriesAtOnce) {
    Store({"b.example", "a.example"}, QStringLiteral("b.example"));
    SettingsStore store(Path());
    CHistoryCombo box;
    box.LoadHistory(&store, kSection, kPrefix);
    box.ClearHistory(true);
    EXPECT_TRUE(box.Entries().isEmpty());
    EXPECT_TRUE(box.currentText().isEmpty());
    // Read from disk while the store is still open: nothing waits for a later save.
    EXPECT_TRUE(StoredEntries().isEmpty());
    EXPECT_EQ(StoredLast(), std::nullopt);
}

TEST_F(HistoryComboTest, ClearWithoutDeletingKeepsTheStoredEntries) {
    Store({"b.example", "a.example"});
    SettingsStore store(Path());
    CHistoryCombo box;
    box.LoadHistory(&store, kSection, kPrefix);
    box.ClearHistory(false);
    EXPECT_TRUE(box.Entries().isEmpty());
    EXPECT_EQ(StoredEntries(), (QStringList{"b.example", "a.example"}));
}

TEST_F(HistoryComboTest, BoxWithoutSectionIsNeverStored) {
    SettingsStore store(Path());
    CHistoryCombo box;
    EXPECT_EQ(box.LoadHistory(&store, QString(), kPrefix), QString());
    box.AddToHistory(QStringLiteral(" host "));
    box.SaveHistory(true);
    store.Sync();
    EXPECT_EQ(box.Entries(), QStringList{" host "});
    EXPECT_TRUE(StoredEntries().isEmpty());
}

// A window on a profile shared with another: a store and a box of its own.
struct Window {
    Window(const QString& path, int limit) : store(path) {
        box.LoadHistory(&store, kSection, kPrefix);
        box.SetMaxHistoryItems(limit);
    }
    void Close() {
        const SettingsStore::SaveSession save(store);
        box.SaveHistory(false);
    }
    SettingsStore store;
    CHistoryCombo box;
};

// Two windows each add an entry; both then close, in the order of the parameter.
class TwoWindowsTest : public HistoryComboTest, public testing::WithParamInterface<bool> {};

TEST_P(TwoWindowsTest, BothWindowsEntriesSurviveEitherOrderOfClosing) {
    Store({"old.example"});
    Window first(Path(), CHistoryCombo::kPageLimit);
    Window second(Path(), CHistoryCombo::kPageLimit);
    first.box.AddToHistory(QStringLiteral("first.example"));
    second.box.AddToHistory(QStringLiteral("second.example"));
    Window& early = GetParam() ? first : second;
    Window& late = GetParam() ? second : first;
    early.Close();
    late.Close();
    // The last to close puts its own entries first, then the other window's.
    EXPECT_EQ(StoredEntries(), (QStringList{late.box.itemText(0), "old.example", early.box.itemText(0)}));
}

INSTANTIATE_TEST_SUITE_P(Order, TwoWindowsTest, testing::Bool());

TEST_F(HistoryComboTest, MergeKeepsTheLimitAndThisWindowsEntriesFirst) {
    Store({"OLD1.example", "old2.example"});
    Window other(Path(), 4);
    Window self(Path(), 4);
    for (const char* entry : {"other1.example", "other2.example", "old1.example"}) {
        other.box.AddToHistory(QString::fromLatin1(entry));
    }
    other.Close();  // old1.example, other2, other1, old2
    self.box.AddToHistory(QStringLiteral("self.example"));
    self.Close();
    // "old1" differs from this window's "OLD1" only in case and is not repeated; "other1" no longer fits.
    EXPECT_EQ(StoredEntries(),
              (QStringList{"self.example", "OLD1.example", "old2.example", "other2.example"}));
}

TEST_F(HistoryComboTest, DamagedEntryCostsThatEntryAlone) {
    testhelpers::WriteFile(Path(),
                           "[Ping]\nPing0=a.example\nPing1=b, c\nPing2=@Variant(\\0\\0)\nPing3=d.example\n"
                           "Ping4=A.EXAMPLE\nPing5=e.example\n");
    {
        SettingsStore store(Path());
        CHistoryCombo box;
        box.LoadHistory(&store, kSection, kPrefix);
        EXPECT_EQ(box.Entries(), (QStringList{"a.example", "d.example", "e.example"}));
        box.SaveHistory(false);
    }
    EXPECT_EQ(StoredEntries(), (QStringList{"a.example", "d.example", "e.example"}));
    // Nothing of the damaged list is left behind.
    SettingsStore reread(Path());
    QStringList keys = reread.Keys(kSection);
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"Ping", "Ping0", "Ping1", "Ping2"}));
}

TEST_F(HistoryComboTest, OverlongTextIsNotKept) {
    const QString overlong(CHistoryCombo::kMaxEntryBytes + 1, u'x');
    {
        SettingsStore store(Path());
        CHistoryCombo box;
        box.LoadHistory(&store, kSection, kPrefix);
        EXPECT_EQ(box.AddToHistory(overlong), -1);
        box.AddToHistory(QStringLiteral("a.example"));
        box.setEditText(overlong);
        box.SaveHistory(true);
    }
    EXPECT_EQ(StoredEntries(), QStringList{"a.example"});
    EXPECT_EQ(StoredLast(), std::nullopt);
}

void Type(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

TEST_F(HistoryComboTest, TypedTextStaysAsTyped) {
    Store({"192.0.2.10", "Host.example"});
    SettingsStore store(Path());
    CHistoryCombo box;
    box.LoadHistory(&store, kSection, kPrefix);
    box.show();
    struct {
        QString typed;
    } cases[] = {{"192.0.2.1"}, {"host.example"}};
    for (const auto& c : cases) {
        box.lineEdit()->clear();
        Type(box.lineEdit(), c.typed);
        PressKey(box.lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // No completion into a stored entry, no switch to a stored entry in other case, no new entry.
        EXPECT_EQ(box.currentText(), c.typed);
        EXPECT_EQ(box.Entries(), (QStringList{"192.0.2.10", "Host.example"}));
    }
}

}  // namespace
