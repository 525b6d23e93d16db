#include "NamespaceCli.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "support/Command.h"

namespace lp::test {

NamespaceCli::NamespaceCli() : m_program(m_dir.File("linkprober-cli")) {
    const char* binaryDir = std::getenv("LP_BINARY_DIR");
    std::error_code error;
    // A copy in a folder nobody can reach, wherever the build tree is.
    std::filesystem::copy_file(std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/linkprober-cli",
                               m_program, error);
    m_ok = m_dir.Ok() && !error && ::chmod(m_dir.Path().c_str(), 0755) == 0;
}

CliRun NamespaceCli::Run(const NetNamespace& ns, const std::vector<std::string>& args, bool asNobody) const {
    std::vector<std::string> words;
    if (asNobody) {
        words = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    words.push_back(m_program);
    words.insert(words.end(), args.begin(), args.end());
    std::string command = "exec \"$0\"";
    for (std::size_t i = 1; i < words.size(); ++i) {
        command += " \"${" + std::to_string(i) + "}\"";
    }
    command += " 2>" + m_dir.File("stderr");
    std::vector<std::string> argv{"/bin/sh", "-c", command};
    argv.insert(argv.end(), words.begin(), words.end());
    const CommandResult result = RunCommand(ns.Command(argv), 60000);
    return {result.ran ? result.exitCode : -1, result.output, m_dir.Read("stderr")};
}

NamespaceNames::NamespaceNames(const NetNamespace& ns, const std::string& hosts)
    : m_dir("/etc/netns/" + ns.Name()) {
    std::error_code error;
    std::filesystem::create_directories(m_dir, error);
    std::ofstream(m_dir + "/hosts") << hosts;
    // A name server on the namespace's own loopback, where nothing listens: lookups fail at once.
    std::ofstream(m_dir + "/resolv.conf") << "nameserver 127.0.0.1\n";
    m_ok = !error && std::filesystem::exists(m_dir + "/resolv.conf");
}

NamespaceNames::~NamespaceNames() {
    std::error_code error;
    std::filesystem::remove_all(m_dir, error);
}

}  // namespace lp::test
