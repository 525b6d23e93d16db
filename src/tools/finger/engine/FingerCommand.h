#pragma once

#include "cli/CliCommand.h"

namespace lp::finger {
const cli::Command& CliCommand();
}
