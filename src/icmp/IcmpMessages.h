#pragma once

#include <string>
#include <string_view>

namespace lp {

// Shown (message box, or standard error of the command line) when Open() reports NotPermitted: why no
// request can be sent and the two ways an administrator can allow it. programPath goes into the setcap line.
std::string IcmpNotPermittedText(std::string_view programPath);
// The same for the running program (/proc/self/exe).
std::string IcmpNotPermittedText();

}  // namespace lp
