#pragma once

#include "cli/CliCommand.h"

namespace lp::ping {
const cli::Command& CliCommand();
}
