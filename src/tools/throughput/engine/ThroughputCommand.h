#pragma once

#include "cli/CliCommand.h"

namespace lp::throughput {
const cli::Command& CliCommand();
}
