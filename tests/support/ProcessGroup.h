#pragma once

#include <sys/types.h>

#include <vector>

namespace lp::test {

// Processes whose process group is `group`, from /proc. Zombies (exited, not yet reaped by their parent,
// which for orphans is init) are left out unless asked for.
std::vector<pid_t> GroupMembers(pid_t group, bool withZombies = false);

}  // namespace lp::test
