#include "support/ProcessGroup.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace lp::test {

std::vector<pid_t> GroupMembers(pid_t group, bool withZombies) {
    std::vector<pid_t> members;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return members;
    }
    while (const dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string text;
        std::getline(stat, text);
        const auto close = text.rfind(')');  // the command name may hold blanks and parentheses
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        long parent = 0, pgrp = 0;
        rest >> state >> parent >> pgrp;
        if (rest && pgrp == group && (withZombies || state != "Z")) {
            members.push_back(static_cast<pid_t>(std::atol(pid.c_str())));
        }
    }
    ::closedir(proc);
    return members;
}

}  // namespace lp::test
