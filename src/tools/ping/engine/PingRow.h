#pragma once

#include <cstdint>
#include <string>

#include "core/IpAddress.h"
#include "core/ListToText.h"

namespace lp::ping {

// One request's outcome, as its row shows it.
struct PingRow {
    std::uint64_t number = 0;  // 1-based, lost requests included
    bool replied = false;
    IpAddress address;  // the responding host
    std::uint32_t timeMs = 0;
    std::string hostName;  // what Name Lookup found; empty when it is off
};

// The row's cells in column order: " # ", "IP Address", "Internet Name", "Response Time".
ListRow CellsOf(const PingRow& row);

}  // namespace lp::ping
