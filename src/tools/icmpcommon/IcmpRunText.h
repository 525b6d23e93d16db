#pragma once

#include <string>

#include "icmp/IcmpChannel.h"

namespace lp {

// Why a run could not open its echo channel, for the page's message box and the command line's standard
// error: how to allow ICMP when it is not permitted, the system's reason otherwise. No line end at the end.
std::string IcmpOpenFailureText(IcmpOpenStatus status, int error);

}  // namespace lp
