// The window program run with a settings folder of its own, closed by a signal as a terminal, `kill` or
// a logout would: settings saved, damage kept beside the file, saves that cannot be made told once.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "settings/IniScan.h"
#include "support/Environment.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// The two files of the program under a settings folder.
const char* const kSettingsFile = "Marrow Cove/Linkprober.ini";
const char* const kProfileFile = "Quillstone/Linkprober.ini";

std::string ProgramPath() {
    const char* binaryDir = std::getenv("LP_BINARY_DIR");
    return std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/linkprober";
}

// True once the process has a handler for the signal.
bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
        }
    }
    return false;
}

std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// One run of the window: started, left to come up, closed by a signal. What it said is in output.
struct WindowRun {
    int status = -1;
    std::string output;
};

WindowRun RunAndClose(const lp::test::TempDir& config, int signal, bool asNobody = false) {
    const std::string log = config.File("output.log");
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    lp::test::SpawnOptions options;
    if (asNobody) {
        options.argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    options.argv.push_back(ProgramPath());
    options.env = {"XDG_CONFIG_HOME=" + config.Path(), "HOME=" + config.Path(), "QT_QPA_PLATFORM=offscreen"};
    options.outputFd = fd;
    const lp::test::SpawnResult child = lp::test::Spawn(options);
    ::close(fd);
    WindowRun run;
    if (child.pid <= 0) {
        ADD_FAILURE() << child.error;
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // SIGTERM's handler is the sign that the window is up; the signal under test may have none.
    while (!Catches(child.pid, SIGTERM) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(Catches(child.pid, SIGTERM)) << "the window did not come up";
    ::kill(child.pid, signal);
    run.status = lp::test::ReapWithin(child.pid, 20000);
    run.output = Read(log);
    return run;
}

void ExpectCleanExit(const WindowRun& run) {
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << lp::test::DescribeStatus(run.status) << "\n"
        << run.output;
}

class ClosingSignalTest : public testing::TestWithParam<int> {};

TEST_P(ClosingSignalTest, ClosesTheWindowTheNormalWaySavingSettings) {
    lp::test::TempDir config;
    ASSERT_TRUE(config.Ok());
    const WindowRun run = RunAndClose(config, GetParam());
    ExpectCleanExit(run);
    // The bars' state ("AppBar\Bar") is written only when the window closes.
    EXPECT_NE(Read(config.File(kProfileFile)).find("[AppBar%5CBar]"), std::string::npos);
    EXPECT_NE(Read(config.File(kSettingsFile)).find("LastTool="), std::string::npos);
    EXPECT_EQ(Count(run.output, "could not save"), 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Signals, ClosingSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::string(sigabbrev_np(param.param));
                         });

TEST(DamagedProfile, EveryReadableValueIsUsedAndTheOriginalKeptOnce) {
    lp::test::TempDir config;
    ASSERT_TRUE(config.Ok());
    ASSERT_EQ(::mkdir(config.File("Quillstone").c_str(), 0700), 0);
    // An unmatched quote between two sections: Qt alone would read the rest of the file as one value.
    const std::string original =
        "[Whois]\nS0=whois.example\nS1=\"\x01\xFF garbage\n[QOTD]\nS0=q1.example\nS1=a, "
        "list\nS2=q2.example\n";
    ASSERT_TRUE(config.Write(kProfileFile, original));
    ExpectCleanExit(RunAndClose(config, SIGTERM));

    const QStringList copies =
        QDir(QString::fromStdString(config.File("Quillstone"))).entryList({"Linkprober.ini.damaged-*"});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(Read(config.File("Quillstone/") + copies[0].toStdString()), original);
    // The pages read the entries after the damage and saved them back.
    const std::string saved = Read(config.File(kProfileFile));
    EXPECT_FALSE(lp::ScanIni(saved).Damaged()) << saved;
    EXPECT_NE(saved.find("\nS0=whois.example\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("S0=q1.example\nS1=q2.example\n"), std::string::npos) << saved;

    ExpectCleanExit(RunAndClose(config, SIGTERM));
    EXPECT_EQ(QDir(QString::fromStdString(config.File("Quillstone")))
                  .entryList({"Linkprober.ini.damaged-*"})
                  .size(),
              1);
}

// Settings that cannot be saved: the window runs, closes cleanly and says so once per file.
struct UnsavableCase {
    const char* name;
    bool asNobody;                                     // root writes read-only files and folders
    void (*prepare)(const lp::test::TempDir& config);  // makes both files unsavable
    const char* reason;
};

const std::string kStored = "[General]\nLastTool=3\n";

void ReadOnlyFiles(const lp::test::TempDir& config) {
    for (const char* folder : {"Marrow Cove", "Quillstone"}) {
        ASSERT_EQ(::mkdir(config.File(folder).c_str(), 0777), 0);
        ASSERT_EQ(::chmod(config.File(folder).c_str(), 0777), 0);
    }
    for (const char* file : {kSettingsFile, kProfileFile}) {
        ASSERT_TRUE(config.Write(file, kStored));
        ASSERT_EQ(::chmod(config.File(file).c_str(), 0444), 0);
    }
}

void ReadOnlyFolders(const lp::test::TempDir& config) {
    for (const char* folder : {"Marrow Cove", "Quillstone"}) {
        ASSERT_EQ(::mkdir(config.File(folder).c_str(), 0755), 0);
    }
    for (const char* file : {kSettingsFile, kProfileFile}) {
        ASSERT_TRUE(config.Write(file, kStored));
        ASSERT_EQ(::chmod(config.File(file).c_str(), 0666), 0);
    }
}

const UnsavableCase kUnsavable[] = {
    {"read-only files", true, ReadOnlyFiles, "the file is read-only"},
    {"read-only folders", true, ReadOnlyFolders, "its folder is read-only"},
};

class UnsavableTest : public testing::TestWithParam<UnsavableCase> {};

TEST_P(UnsavableTest, RunsAndSaysOnceAtExit) {
    if (GetParam().asNobody) {
        LP_SKIP_UNLESS_ROOT();  // to run as another user
    }
    lp::test::TempDir config;
    ASSERT_TRUE(config.Ok());
    ASSERT_EQ(::chmod(config.Path().c_str(), 0755), 0);
    GetParam().prepare(config);
    const WindowRun run = RunAndClose(config, SIGTERM, GetParam().asNobody);
    ExpectCleanExit(run);
    for (const char* file : {kSettingsFile, kProfileFile}) {
        EXPECT_EQ(Count(run.output,
                        "could not save its settings in " + config.File(file) + ": " + GetParam().reason),
                  1)
            << run.output;
    }
    EXPECT_EQ(Count(run.output, "could not save"), 2) << run.output;
    EXPECT_EQ(Read(config.File(kSettingsFile)), kStored);
    EXPECT_EQ(Read(config.File(kProfileFile)), kStored);
}

INSTANTIATE_TEST_SUITE_P(Table, UnsavableTest, testing::ValuesIn(kUnsavable),
                         [](const testing::TestParamInfo<UnsavableCase>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// What stands in place of both files; the window must come up, run with its defaults, write nothing there
// and not tell it again at exit (the window tells it once, when it opens).
struct SpecialCase {
    const char* name;
    int (*make)(const std::string& path);
    mode_t type;  // of what the path leads to afterwards
};

// Root links to a zero device of the test's own beside the folder: a program that wrote through the link
// would otherwise put a regular file in place of the system's /dev/zero.
int LinkToDevZero(const std::string& path) {
    if (::geteuid() != 0) {
        return ::symlink("/dev/zero", path.c_str());
    }
    const std::string device = path.substr(0, path.rfind('/')) + ".zero";
    if (::access(device.c_str(), F_OK) != 0 && ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
        return -1;
    }
    return ::symlink(device.c_str(), path.c_str());
}

const SpecialCase kSpecial[] = {
    {"named pipes", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600); }, S_IFIFO},
    {"links to a zero device", LinkToDevZero, S_IFCHR},
    {"folders", [](const std::string& path) { return ::mkdir(path.c_str(), 0755); }, S_IFDIR},
};

class SpecialFileTest : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialFileTest, WindowRunsWithDefaultsAndWritesNothingThere) {
    lp::test::TempDir config;
    ASSERT_TRUE(config.Ok());
    for (const char* folder : {"Marrow Cove", "Quillstone"}) {
        ASSERT_EQ(::mkdir(config.File(folder).c_str(), 0700), 0);
    }
    for (const char* file : {kSettingsFile, kProfileFile}) {
        ASSERT_EQ(GetParam().make(config.File(file)), 0) << file;
    }
    const auto start = std::chrono::steady_clock::now();
    const WindowRun run = RunAndClose(config, SIGTERM);
    const auto took = std::chrono::steady_clock::now() - start;
    ExpectCleanExit(run);
    EXPECT_EQ(Count(run.output, "could not save"), 0) << run.output;
    for (const char* folder : {"Marrow Cove", "Quillstone"}) {
        const QStringList entries =
            QDir(QString::fromStdString(config.File(folder)))
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(entries, QStringList{QStringLiteral("Linkprober.ini")}) << folder;
    }
    for (const char* file : {kSettingsFile, kProfileFile}) {
        struct stat info {};
        ASSERT_EQ(::stat(config.File(file).c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & S_IFMT, GetParam().type) << file;
    }
    std::cout << "[ measured ] window with " << GetParam().name
              << " as settings: " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialFileTest, testing::ValuesIn(kSpecial),
                         [](const testing::TestParamInfo<SpecialCase>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

bool IsLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

QStringList DamagedCopies(const lp::test::TempDir& config, const char* folder) {
    return QDir(QString::fromStdString(config.File(folder))).entryList({"Linkprober.ini.damaged-*"});
}

// Settings kept elsewhere and linked to (dotfile managers): a sound file is saved through the link; a file
// that is no settings file is kept beside the link and replaced by a file of the program's own, never
// written over through the link.
TEST(LinkedSettings, SoundFileIsSavedThroughTheLinkAndAForeignOneIsLeftAlone) {
    lp::test::TempDir config;
    ASSERT_TRUE(config.Ok());
    for (const char* folder : {"Marrow Cove", "Quillstone", "dotfiles", "elsewhere"}) {
        ASSERT_EQ(::mkdir(config.File(folder).c_str(), 0700), 0);
    }
    ASSERT_TRUE(config.Write("dotfiles/Linkprober.ini", "[Whois]\nS0=whois.example\n"));
    ASSERT_EQ(::symlink(config.File("dotfiles/Linkprober.ini").c_str(), config.File(kProfileFile).c_str()),
              0);
    const std::string passwd =
        "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n";
    ASSERT_TRUE(config.Write("elsewhere/passwd", passwd));
    ASSERT_EQ(::symlink(config.File("elsewhere/passwd").c_str(), config.File(kSettingsFile).c_str()), 0);

    ExpectCleanExit(RunAndClose(config, SIGTERM));

    EXPECT_TRUE(IsLink(config.File(kProfileFile)));
    const std::string profile = Read(config.File("dotfiles/Linkprober.ini"));
    EXPECT_NE(profile.find("S0=whois.example\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("[AppBar%5CBar]"), std::string::npos) << profile;
    EXPECT_TRUE(DamagedCopies(config, "Quillstone").isEmpty());

    EXPECT_EQ(Read(config.File("elsewhere/passwd")), passwd);
    EXPECT_FALSE(IsLink(config.File(kSettingsFile)));
    const std::string settings = Read(config.File(kSettingsFile));
    EXPECT_NE(settings.find("LastTool="), std::string::npos) << settings;
    EXPECT_FALSE(lp::ScanIni(settings).Damaged()) << settings;
    const QStringList copies = DamagedCopies(config, "Marrow Cove");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(Read(config.File("Marrow Cove/") + copies[0].toStdString()), passwd);
}

// A file above the size the program reads is damaged. Once repaired, what the program writes must read
// back as sound: otherwise every later start finds it damaged again, keeps another copy and is slow.
TEST(OversizedProfile, IsRepairedOnceAndStaysSound) {
    lp::test::TempDir config;
    ASSERT_TRUE(config.Ok());
    ASSERT_EQ(::mkdir(config.File("Quillstone").c_str(), 0700), 0);
    // Lines Qt writes longer than they stand here: the blank of a key escaped as %20, a tab as \t.
    std::string big = "[Whois]\nS0=whois.example\n[Kept]\n";
    for (int i = 0; big.size() <= 5u * 1024 * 1024; ++i) {
        big += "Entry " + std::to_string(i) + "=a\tb\tc\td\te\n";
    }
    ASSERT_TRUE(config.Write(kProfileFile, big));
    for (int run = 1; run <= 2; ++run) {
        const auto start = std::chrono::steady_clock::now();
        ExpectCleanExit(RunAndClose(config, SIGTERM));
        const auto took = std::chrono::steady_clock::now() - start;
        const std::string saved = Read(config.File(kProfileFile));
        EXPECT_LE(saved.size(), 4u * 1024 * 1024) << "run " << run;
        EXPECT_FALSE(lp::ScanIni(saved).Damaged()) << "run " << run;
        EXPECT_NE(saved.find("S0=whois.example\n"), std::string::npos) << "run " << run;
        EXPECT_EQ(DamagedCopies(config, "Quillstone").size(), 1) << "run " << run;
        std::cout << "[ measured ] window run " << run << " on an oversized profile: "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms, file "
                  << saved.size() << " bytes\n";
    }
}

}  // namespace
