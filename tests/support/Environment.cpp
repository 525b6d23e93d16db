#include "support/Environment.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace lp::test {

bool IsRoot() {
    return ::geteuid() == 0;
}

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

bool IsExecutable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

std::string SourceDir() {
    // ctest sets it; a test binary started by hand falls back to the tree it was configured from.
    const char* dir = std::getenv("LP_SOURCE_DIR");
    return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string(LP_CONFIGURED_SOURCE_DIR);
}

std::string SupportServerFile(const std::string& name) {
    return SourceDir() + "/tests/support/servers/" + name;
}

}  // namespace lp::test
