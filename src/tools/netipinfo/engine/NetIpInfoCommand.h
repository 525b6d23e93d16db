#pragma once

#include "cli/CliCommand.h"

namespace lp::netipinfo {
const cli::Command& CliCommand();
}
