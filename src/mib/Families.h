#pragma once

namespace lp::mib {

// The address families a local tool lists: both, or the one asked for (-4, -6).
struct Families {
    bool v4 = true;
    bool v6 = true;
};

}  // namespace lp::mib
