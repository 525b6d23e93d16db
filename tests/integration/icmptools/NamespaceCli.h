#pragma once

#include <string>
#include <vector>

#include "support/NetNamespace.h"
#include "support/TempDir.h"

namespace lp::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// linkprober-cli run inside a namespace, as root or as nobody, with standard output and error apart.
class NamespaceCli final {
public:
    NamespaceCli();
    bool Ok() const { return m_ok; }
    CliRun Run(const NetNamespace& ns, const std::vector<std::string>& args, bool asNobody = false) const;

private:
    TempDir m_dir;
    std::string m_program;
    bool m_ok = false;
};

// Name service files that `ip netns exec` puts in place of /etc/hosts and /etc/resolv.conf for programs
// run in the namespace: reverse lookups find the names given and nothing else, and no query leaves for a
// name server outside the test's hosts.
class NamespaceNames final {
public:
    NamespaceNames(const NetNamespace& ns, const std::string& hosts);
    ~NamespaceNames();
    NamespaceNames(const NamespaceNames&) = delete;
    NamespaceNames& operator=(const NamespaceNames&) = delete;
    bool Ok() const { return m_ok; }

private:
    std::string m_dir;
    bool m_ok = false;
};

}  // namespace lp::test
