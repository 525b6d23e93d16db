#include "settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cctype>
#include <cstdint>
#include <optional>
#include <random>

#include "TestHelpers.h"
#include "settings/DamagedCopy.h"
#include "settings/HistoryCombo.h"
#include "settings/IniScan.h"

using testhelpers::ReadFile;
using testhelpers::ReopenFromDisk;
using testhelpers::WriteFile;

namespace {

constexpr std::int32_t kDefault = 7;

class SettingsStoreTest : public testing::Test {
protected:
    QString Path() const { return m_dir.filePath(QStringLiteral("Linkprober.ini")); }
    std::optional<std::int32_t> NumPings(const SettingsStore& store) const {
        std::int32_t value = kDefault;
        if (!store.ReadNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), value)) {
            EXPECT_EQ(value, kDefault) << "a failed read must leave the default alone";
            return std::nullopt;
        }
        return value;
    }

    QTemporaryDir m_dir;
};

struct NumberCase {
    const char* stored;
    std::optional<std::int32_t> expected;
};

class StoredNumberTest : public SettingsStoreTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(StoredNumberTest, ReadsOnlyWholeNumbersInThe32BitRange) {
    WriteFile(Path(), QByteArray("[Ping]\nNumPings=") + GetParam().stored + "\n");
    SettingsStore store(Path());
    EXPECT_EQ(NumPings(store), GetParam().expected) << GetParam().stored;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredNumberTest,
    testing::Values(NumberCase{"42", 42}, NumberCase{"-7", -7}, NumberCase{"2147483647", INT32_MAX},
                    NumberCase{"-2147483648", INT32_MIN}, NumberCase{"2147483648", std::nullopt},
                    NumberCase{"-2147483649", std::nullopt}, NumberCase{"4294967295", std::nullopt},
                    NumberCase{"99999999999999999999", std::nullopt}, NumberCase{"four", std::nullopt},
                    NumberCase{"4x", std::nullopt}, NumberCase{"0x10", std::nullopt},
                    NumberCase{"", std::nullopt}, NumberCase{"1, 2", std::nullopt},
                    NumberCase{"@ByteArray(12)", std::nullopt}));

TEST_F(SettingsStoreTest, MissingValueKeepsTheDefault) {
    WriteFile(Path(), "[Ping]\nDelay=5\n");
    SettingsStore store(Path());
    EXPECT_EQ(NumPings(store), std::nullopt);
    QString text = QStringLiteral("default");
    EXPECT_FALSE(store.ReadString(QStringLiteral("Echo Plus"), QStringLiteral("Port"), text));
    EXPECT_EQ(text, QStringLiteral("default"));
}

TEST_F(SettingsStoreTest, ListValueIsNotAString) {
    WriteFile(Path(), "[Echo%20Plus]\nPort=7, 8\n");
    SettingsStore store(Path());
    QString text = QStringLiteral("default");
    EXPECT_FALSE(store.ReadString(QStringLiteral("Echo Plus"), QStringLiteral("Port"), text));
    EXPECT_EQ(text, QStringLiteral("default"));
}

struct CutCase {
    QString stored;
    int maxBytes;
    QString expected;
};

class StringCutTest : public SettingsStoreTest, public testing::WithParamInterface<CutCase> {};

TEST_P(StringCutTest, CutsOnACharacterBoundary) {
    {
        SettingsStore writer(Path());
        writer.WriteString(QStringLiteral("Throughput"), QStringLiteral("User"), GetParam().stored);
    }
    auto store = ReopenFromDisk(m_dir, Path());
    QString text;
    ASSERT_TRUE(
        store->ReadString(QStringLiteral("Throughput"), QStringLiteral("User"), text, GetParam().maxBytes));
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StringCutTest,
    testing::Values(CutCase{QString(300, u'a'), SettingsStore::kMaxStringBytes, QString(255, u'a')},
                    CutCase{QString(255, u'a'), SettingsStore::kMaxStringBytes, QString(255, u'a')},
                    // two bytes each: 127 whole characters fit, the 128th would be split
                    CutCase{QString(200, QChar(0xE9)), SettingsStore::kMaxStringBytes,
                            QString(127, QChar(0xE9))},
                    CutCase{QString(300, u'a'), SettingsStore::kNoCut, QString(300, u'a')}));

struct RoundTripCase {
    QString section;
    QString name;
    QString value;
};

TEST_F(SettingsStoreTest, AwkwardSectionsNamesAndTextsRoundTrip) {
    const RoundTripCase cases[] = {
        {"AppBar\\OpBar", "sizeHorzCX", "12"},
        {"AppBar", "sizeHorzCX", "not the subsection's"},
        {"Echo Plus", "Port", "echo"},
        {"General", "LastTool", "general section"},
        {"CharGen", "-+0", "plus and minus"},
        {"Ping", "Ping0", "a,b;c"},
        {"Ping", "Ping1", "  leading and trailing  "},
        {"Ping", "Ping2", "@Variant(not one)"},
        {"Ping", "Ping3", "back\\slash \"quoted\" #hash =equals"},
        {"Ping", "Ping4", "two\nlines\r\n"},
        {"Ping", "Ping5", QString::fromUtf8("h\xC3\xB4te \xE5\x90\x8D\xE5\x89\x8D \xF0\x9F\x93\xA1")},
    };
    {
        SettingsStore writer(Path());
        for (const RoundTripCase& c : cases) {
            writer.WriteString(c.section, c.name, c.value);
        }
        writer.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), -12);
    }
    auto store = ReopenFromDisk(m_dir, Path());
    for (const RoundTripCase& c : cases) {
        QString text;
        EXPECT_TRUE(store->ReadString(c.section, c.name, text)) << c.section.toStdString();
        EXPECT_EQ(text, c.value) << c.section.toStdString() << " / " << c.name.toStdString();
    }
    EXPECT_EQ(NumPings(*store), -12);
    // Nothing the store writes looks damaged when it is read again.
    const QByteArray written = ReadFile(Path());
    EXPECT_FALSE(lp::ScanIni(std::string_view(written.constData(), written.size())).Damaged())
        << written.constData();
    // Numbers are plain integers in the file, readable by any INI reader.
    EXPECT_TRUE(ReadFile(Path()).contains("\nNumPings=-12\n"));
}

TEST_F(SettingsStoreTest, SaveReplacesTheFileAsAWhole) {
    SettingsStore store(Path());
    store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 4);
    store.Sync();
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(Path()).constData(), &before), 0);
    store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 5);
    store.Sync();
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(Path()).constData(), &after), 0);
    // A new file renamed over the old one: a save cut short never leaves half a file.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Linkprober.ini")});
}

TEST_F(SettingsStoreTest, OrganisationAndApplicationNameTheUserFile) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    {
        SettingsStore store(QStringLiteral("Marrow Cove"), QStringLiteral("Linkprober"));
        EXPECT_EQ(store.FilePath(), m_dir.filePath(QStringLiteral("Marrow Cove/Linkprober.ini")));
        store.WriteNumber(QStringLiteral("General"), QStringLiteral("LastTool"), 3);
    }
    SettingsStore reread(m_dir.filePath(QStringLiteral("Marrow Cove/Linkprober.ini")));
    std::int32_t tool = 0;
    EXPECT_TRUE(reread.ReadNumber(QStringLiteral("General"), QStringLiteral("LastTool"), tool));
    EXPECT_EQ(tool, 3);
}

struct DamagedCase {
    const char* name;
    QByteArray bytes;
    std::optional<std::int32_t> numPings;  // what survives the damage
};

// The whole literal, NULs included.
template <std::size_t N>
QByteArray Bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

QByteArray RandomBytes(std::size_t size) {
    std::mt19937 generator(20240229);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

const DamagedCase kDamaged[] = {
    {"empty", QByteArray(), std::nullopt},
    {"random bytes", RandomBytes(4096), std::nullopt},
    {"all NULs", QByteArray(512, '\0'), std::nullopt},
    {"NULs for the value", Bytes("[Ping]\nNumPings=\0\0\0\0\n"), std::nullopt},
    {"NULs for a section", Bytes("[\0\0\0\0]\nNumPings=4\n"), std::nullopt},
    {"half-written last line", "[Ping]\nNumPings=9\nPacketSi", 9},
    {"half-written value", "[Ping]\nNumPings=9\nDelay=", 9},
    {"unterminated section", "[Pi", std::nullopt},
    {"garbage before a good section", QByteArray("\x01\x02=\xff\n[\n]]\n==\n[Ping]\nNumPings=9\n"), 9},
    {"invalid UTF-8", "\xff\xfe\xc3[Ping\xff]\nNumPings=\xc3\x28\n", std::nullopt},
    {"one long line", QByteArray(1 << 20, 'A'), std::nullopt},
    {"garbage variant, list of 2^31", "[Ping]\nNumPings=@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\n",
     std::nullopt},
    {"garbage variant, variant list", "[Ping]\nNumPings=@Variant(\\0\\0\\0\\x9\\x7f\\xff\\xff\\xff)\n",
     std::nullopt},
    {"garbage variant, short", "[Ping]\nNumPings=@Variant(\\0\\0)\n", std::nullopt},
    {"unclosed quote", "[Ping]\nNumPings=\"9\nDelay=1\n", std::nullopt},
};

class DamagedFileTest : public SettingsStoreTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, StartsWithDefaultsAndSavesAGoodFile) {
    WriteFile(Path(), GetParam().bytes);
    {
        SettingsStore store(Path());
        EXPECT_EQ(NumPings(store), GetParam().numPings);
        store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 5);
        store.WriteString(QStringLiteral("Ping"), QStringLiteral("Ping0"), QStringLiteral("host"));
    }
    auto reread = ReopenFromDisk(m_dir, Path());
    EXPECT_EQ(NumPings(*reread), 5);
    QString entry;
    EXPECT_TRUE(reread->ReadString(QStringLiteral("Ping"), QStringLiteral("Ping0"), entry));
    EXPECT_EQ(entry, QStringLiteral("host"));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFileTest, testing::ValuesIn(kDamaged), testhelpers::RowName());

TEST_F(SettingsStoreTest, FileCutOffAnywhereGivesDefaultsOrWhatWasWhole) {
    {
        SettingsStore writer(Path());
        writer.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 12345);
        writer.WriteString(QStringLiteral("Ping"), QStringLiteral("Ping0"),
                           QStringLiteral("host, with comma"));
        writer.WriteString(QStringLiteral("Echo Plus"), QStringLiteral("Port"), QStringLiteral("7"));
    }
    const QByteArray whole = ReadFile(Path());
    ASSERT_FALSE(whole.isEmpty());
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const QString path = m_dir.filePath(QStringLiteral("cut-%1.ini").arg(cut));
        WriteFile(path, whole.left(cut));
        SettingsStore store(path);
        if (const std::optional<std::int32_t> pings = NumPings(store)) {
            // Only the digits that made it to disk can come back.
            EXPECT_TRUE(QStringLiteral("12345").startsWith(QString::number(*pings))) << "cut at " << cut;
        }
    }
}

// Anything but a regular file in the file's place, links followed: nothing is read (a named pipe would
// wait for a writer for ever, /dev/zero never ends), nothing written there, and the store says what it
// found, to be told once at start rather than again as a save problem.
struct SpecialCase {
    const char* name;
    bool (*make)(const QString& path);
    const char* found;
};

bool MakeFolder(const QString& path) {
    return QDir().mkdir(path);
}

bool MakeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Root links to a zero device of the test's own: a store that wrote through the link would otherwise put a
// regular file in place of the system's /dev/zero.
bool LinkToDevZero(const QString& path) {
    if (::geteuid() != 0) {
        return QFile::link(QStringLiteral("/dev/zero"), path);
    }
    const QString device = path + QStringLiteral(".zero");
    return ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0 &&
           QFile::link(device, path);
}

bool LinkToFifo(const QString& path) {
    return MakeFifo(path + QStringLiteral(".fifo")) && QFile::link(path + QStringLiteral(".fifo"), path);
}

bool LinkLoop(const QString& path) {
    return QFile::link(path, path);
}

const SpecialCase kSpecial[] = {
    {"folder", MakeFolder, "a folder"},
    {"named pipe", MakeFifo, "a named pipe"},
    {"link to a named pipe", LinkToFifo, "a named pipe"},
    {"link to dev zero", LinkToDevZero, "a device"},
    {"link to itself", LinkLoop, "a loop of links"},
};

class SpecialFileTest : public SettingsStoreTest, public testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFileTest, LeavesDefaultsWritesNothingAndSaysWhatItFound) {
    ASSERT_TRUE(GetParam().make(Path()));
    const QFileInfo before(Path());
    {
        SettingsStore store(Path());
        EXPECT_EQ(store.NotAFile(), QString::fromUtf8(GetParam().found));
        EXPECT_EQ(NumPings(store), std::nullopt);
        EXPECT_FALSE(store.DamageFound().has_value());
        store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 5);
        {
            const SettingsStore::SaveSession save(store);
            EXPECT_EQ(NumPings(*store.DiskNow()), std::nullopt);
        }
        EXPECT_TRUE(store.SaveProblem().isEmpty()) << store.SaveProblem().toStdString();
    }
    const QFileInfo after(Path());
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
    EXPECT_EQ(after.isDir(), before.isDir());
    EXPECT_FALSE(after.isFile());
    // Nothing beside it either: no lock, no copy, no temporary file.
    QStringList entries =
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    entries.removeAll(QStringLiteral("Linkprober.ini.fifo"));
    entries.removeAll(QStringLiteral("Linkprober.ini.zero"));
    EXPECT_EQ(entries, QStringList{QStringLiteral("Linkprober.ini")});
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialFileTest, testing::ValuesIn(kSpecial), testhelpers::RowName());

// Lock files beside the file that are no regular files: a named pipe there would keep the lock waiting
// for ever. It is no lock of the program's and goes, and the save is made; a folder that cannot go keeps
// the file as it is, and the save says why.
TEST_F(SettingsStoreTest, NamedPipesInPlaceOfTheLockFilesAreNotWaitedOn) {
    WriteFile(Path(), "[Ping]\nNumPings=9\n");
    ASSERT_TRUE(MakeFifo(Path() + QStringLiteral(".save-lock")));
    ASSERT_TRUE(MakeFifo(Path() + QStringLiteral(".lock")));
    {
        SettingsStore store(Path());
        EXPECT_EQ(NumPings(store), 9);
        store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 5);
        { const SettingsStore::SaveSession save(store); }
        EXPECT_TRUE(store.SaveProblem().isEmpty()) << store.SaveProblem().toStdString();
    }
    EXPECT_TRUE(ReadFile(Path()).contains("NumPings=5\n"));

    // The same before the file is first written.
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.ini"));
    ASSERT_TRUE(MakeFifo(fresh + QStringLiteral(".lock")));
    {
        SettingsStore store(fresh);
        store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 7);
    }
    EXPECT_TRUE(ReadFile(fresh).contains("NumPings=7\n"));

    ASSERT_TRUE(QDir().mkpath(Path() + QStringLiteral(".lock/held")));
    SettingsStore store(Path());
    EXPECT_EQ(NumPings(store), 5);
    store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 6);
    store.Sync();
    EXPECT_EQ(store.SaveProblem(), QStringLiteral("a folder is in place of its lock file"));
    EXPECT_TRUE(ReadFile(Path()).contains("NumPings=5\n"));
}

// Dotfile managers keep the settings elsewhere and link to them: an ordinary save goes through the link.
TEST_F(SettingsStoreTest, SoundFileBehindALinkIsSavedThroughIt) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("dotfiles")));
    const QString target = m_dir.filePath(QStringLiteral("dotfiles/Linkprober.ini"));
    WriteFile(target, "[Whois]\nS0=whois.example\n");
    ASSERT_TRUE(QFile::link(target, Path()));
    {
        SettingsStore store(Path());
        EXPECT_TRUE(store.NotAFile().isEmpty());
        EXPECT_FALSE(store.DamageFound().has_value());
        store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 5);
    }
    EXPECT_TRUE(QFileInfo(Path()).isSymLink());
    const QByteArray saved = ReadFile(target);
    EXPECT_TRUE(saved.contains("S0=whois.example\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("NumPings=5\n")) << saved.constData();
}

// A link to a file that is no settings file (a copy of /etc/passwd): the repair writes a file of its own
// in the link's place and leaves the other file as it was; the original is kept beside the link.
TEST_F(SettingsStoreTest, RepairReplacesALinkRatherThanWritingThroughIt) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("elsewhere")));
    const QString foreign = m_dir.filePath(QStringLiteral("elsewhere/passwd"));
    const QByteArray passwd =
        "root:x:0:0:root:/root:/bin/bash\n[Ping]\nNumPings=9\nnobody:x:65534:65534::/:\n";
    WriteFile(foreign, passwd);
    ASSERT_TRUE(QFile::link(foreign, Path()));
    {
        SettingsStore store(Path());
        EXPECT_EQ(NumPings(store), 9);
        ASSERT_TRUE(store.DamageFound().has_value());
        EXPECT_EQ(store.DamageFound()->replacedLink, foreign);
        EXPECT_EQ(ReadFile(store.DamageFound()->keptAs), passwd);
        store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("Delay"), 3);
    }
    EXPECT_EQ(ReadFile(foreign), passwd);
    const QFileInfo file(Path());
    EXPECT_FALSE(file.isSymLink());
    EXPECT_TRUE(file.isFile());
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QByteArray repaired = ReadFile(Path());
    EXPECT_FALSE(lp::ScanIni(std::string_view(repaired.constData(), repaired.size())).Damaged());
    EXPECT_TRUE(repaired.contains("Delay=3\n")) << repaired.constData();
    SettingsStore again(Path());
    EXPECT_FALSE(again.DamageFound().has_value());
}

// An oversized file is damaged; what the program writes after repairing it must read back as sound, or
// every start would find it damaged again and keep another copy.
TEST_F(SettingsStoreTest, OversizedFileOnceRepairedReadsBackAsSound) {
    QByteArray big = "[Ping]\nNumPings=9\n[Kept]\n";
    // Keys and values Qt writes longer than they stand here: a blank escaped as %20, a tab as \t.
    for (int i = 0; big.size() <= 5 * 1024 * 1024; ++i) {
        big += "Entry " + QByteArray::number(i) + "=a\tb\tc\td\te\n";
    }
    WriteFile(Path(), big);
    {
        SettingsStore store(Path());
        EXPECT_EQ(NumPings(store), 9);
        ASSERT_TRUE(store.DamageFound().has_value());
        store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("Delay"), 3);
    }
    const QByteArray written = ReadFile(Path());
    EXPECT_LE(written.size(), 4 * 1024 * 1024);
    EXPECT_FALSE(lp::ScanIni(std::string_view(written.constData(), written.size())).Damaged());
    auto again = ReopenFromDisk(m_dir, Path());
    EXPECT_FALSE(again->DamageFound().has_value());
    EXPECT_EQ(NumPings(*again), 9);
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.damaged-*"}, QDir::Files).size(), 1);
}

TEST_F(SettingsStoreTest, SaveThatReachesTheFileReportsNoProblem) {
    SettingsStore store(Path());
    store.Sync();
    store.WriteNumber(QStringLiteral("Ping"), QStringLiteral("NumPings"), 5);
    store.Sync();
    EXPECT_TRUE(store.SaveProblem().isEmpty());
    EXPECT_FALSE(store.DamageFound().has_value());
}

// A profile whose damage sits between readable sections: everything but the damaged line must be read,
// the original kept beside the file byte for byte, and the file left whole for the next start.
struct RepairCase {
    const char* name;
    QByteArray damage;       // lines put between the Ping and Whois sections
    QByteArray secondEntry;  // the Whois history's second entry, as stored
    QStringList entries;     // the Whois history read back
};

const QStringList kAllThree{"a.example", "b.example", "c.example"};
const QStringList kFirstAndLast{"a.example", "c.example"};

const RepairCase kRepairs[] = {
    {"binary garbage in the middle", RandomBytes(4096) + "\n", "b.example", kAllThree},
    {"unmatched quote", "Delay=\"5\n", "b.example", kAllThree},
    {"trailing backslash", "Delay=5\\\n", "b.example", kAllThree},
    {"bad section header", "[Pi\nDelay=5\n", "b.example", kAllThree},
    {"history entry of another type", "", "b.example, b2.example", kFirstAndLast},
    {"history entry a typed variant", "", "@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)", kFirstAndLast},
    {"huge value", "", QByteArray(1 << 20, 'x'), kFirstAndLast},
};

class RepairTest : public SettingsStoreTest, public testing::WithParamInterface<RepairCase> {};

TEST_P(RepairTest, ReadsEveryReadableValueAndKeepsTheOriginalOnce) {
    const QByteArray original = "[Ping]\nNumPings=9\n" + GetParam().damage +
                                "[Whois]\nS0=a.example\nS1=" + GetParam().secondEntry + "\nS2=c.example\n";
    WriteFile(Path(), original);
    {
        SettingsStore store(Path());
        EXPECT_EQ(NumPings(store), 9);
        EXPECT_EQ(CHistoryCombo::StoredEntries(store, QStringLiteral("Whois"), QStringLiteral("S"), 25),
                  GetParam().entries);
        ASSERT_TRUE(store.DamageFound().has_value());
        const QString kept = store.DamageFound()->keptAs;
        EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(QStringLiteral("Linkprober.ini.damaged-")))
            << kept.toStdString();
        EXPECT_EQ(QFileInfo(kept).absolutePath(), m_dir.path());
        EXPECT_EQ(ReadFile(kept), original);
    }
    const QByteArray repaired = ReadFile(Path());
    EXPECT_FALSE(lp::ScanIni(std::string_view(repaired.constData(), repaired.size())).Damaged());
    // The next start finds nothing to tell.
    SettingsStore again(Path());
    EXPECT_FALSE(again.DamageFound().has_value());
    EXPECT_EQ(NumPings(again), 9);
    EXPECT_EQ(CHistoryCombo::StoredEntries(again, QStringLiteral("Whois"), QStringLiteral("S"), 25),
              GetParam().entries);
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.damaged-*"}, QDir::Files).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RepairTest, testing::ValuesIn(kRepairs), testhelpers::RowName());

TEST_F(SettingsStoreTest, DamageKeptOnceAndOnlyAFewCopies) {
    const auto copies = [&] {
        return QDir(m_dir.path()).entryList({"*.damaged-*"}, QDir::Files, QDir::Name);
    };
    WriteFile(Path(), "damage 1");
    const std::optional<DamagedCopy> first = KeepDamagedCopy(Path(), "damage 1");
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->isNew);
    // The same damage again (a file that could not be rewritten) is not kept twice.
    const std::optional<DamagedCopy> again = KeepDamagedCopy(Path(), "damage 1");
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->isNew);
    EXPECT_EQ(again->path, first->path);
    EXPECT_EQ(copies().size(), 1);
    QString newest;
    for (int i = 2; i <= 5; ++i) {
        const QByteArray bytes = "damage " + QByteArray::number(i);
        WriteFile(Path(), bytes);
        const std::optional<DamagedCopy> copy = KeepDamagedCopy(Path(), bytes);
        ASSERT_TRUE(copy.has_value());
        EXPECT_TRUE(copy->isNew);
        newest = copy->path;
    }
    EXPECT_EQ(copies().size(), kMaxDamagedCopies);
    EXPECT_EQ(ReadFile(newest), "damage 5");
    EXPECT_EQ(ReadFile(Path()), "damage 5");
}

}  // namespace
