#pragma once

#include "cli/CliCommand.h"

namespace lp::routes {
const cli::Command& CliCommand();
}
