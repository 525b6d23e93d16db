#pragma once

#include "cli/CliCommand.h"

namespace lp::namescan {
const cli::Command& CliCommand();
}
