#pragma once

#include "cli/CliCommand.h"

namespace lp::chargen {
const cli::Command& CliCommand();
}
