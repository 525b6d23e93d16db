#pragma once

#include "cli/CliCommand.h"

namespace lp::pingscan {
const cli::Command& CliCommand();
}
