#pragma once

#include "cli/CliCommand.h"

namespace lp::traceroute {
const cli::Command& CliCommand();
}
