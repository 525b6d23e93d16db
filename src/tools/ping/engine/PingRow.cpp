#include "tools/ping/engine/PingRow.h"

#include <cinttypes>

#include "core/MessageFormat.h"

namespace lp::ping {

ListRow CellsOf(const PingRow& row) {
    const std::string number = Printf(" %" PRIu64 " ", row.number);
    if (!row.replied) {
        return {number, "No Reply", "", ""};
    }
    return {number, row.address.ToString(), row.hostName, Printf(" %3u ms", row.timeMs)};
}

}  // namespace lp::ping
