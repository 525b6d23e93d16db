#pragma once

#include "cli/CliCommand.h"

namespace lp::portscan {
const cli::Command& CliCommand();
}
