#pragma once

#include <string>

#include "mib/SystemTables.h"

namespace lp::test {

// A sample file of tests/unit/mib/samples, whole (empty when it is missing).
inline std::string Sample(const std::string& name) {
    int error = 0;
    return mib::ReadProcFile((std::string(LP_MIB_SAMPLES) + "/" + name).c_str(), error).value_or("");
}

}  // namespace lp::test
