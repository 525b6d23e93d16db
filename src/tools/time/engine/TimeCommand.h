#pragma once

#include "cli/CliCommand.h"

namespace lp::time {
const cli::Command& CliCommand();
}
