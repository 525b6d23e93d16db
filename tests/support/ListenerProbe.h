#pragma once

#include <sys/types.h>

#include "support/Endpoint.h"

namespace lp::test {

// True when a process of the group `group` holds a socket bound to the endpoint (a TCP one listening),
// as the network namespace of process `group` sees it. Reading the kernel's tables instead of connecting
// starts no session on the server, and a listener that belongs to someone else does not count.
bool IsBoundByGroup(pid_t group, const Endpoint& endpoint);

}  // namespace lp::test
