#pragma once

#include "cli/CliCommand.h"

namespace lp::echoplus {
const cli::Command& CliCommand();
}
