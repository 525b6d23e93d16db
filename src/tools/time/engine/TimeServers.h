#pragma once

#include <string>
#include <vector>

namespace lp::time {

// Public time servers offered in an empty "Time Server:" box, only as a first choice. The first ones
// answer SNTP and RFC 868 alike.
const std::vector<std::string>& PublicTimeServers();

}  // namespace lp::time
