#include "mib/MibWalk.h"

namespace lp::mib {

std::optional<std::vector<std::uint32_t>> InterfaceIndexes(CMibAccess& mib, ErrorStatus& status) {
    const Oid column = Join(oid::kIfEntry, {1});
    std::vector<std::uint32_t> indexes;
    VarBind binding{column, {}};
    while (mib.GetNext(binding, status)) {
        if (!IsUnder(binding.name, column) || binding.name.size() != column.size() + 1) {
            return indexes;
        }
        indexes.push_back(binding.name.back());
    }
    // Past the end of the tree: the column is complete.
    if (status.status == kNoSuchName) {
        return indexes;
    }
    return std::nullopt;
}

}  // namespace lp::mib
