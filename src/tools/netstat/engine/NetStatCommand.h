#pragma once

#include "cli/CliCommand.h"

namespace lp::netstat {
const cli::Command& CliCommand();
}
