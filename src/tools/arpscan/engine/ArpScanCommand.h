#pragma once

#include "cli/CliCommand.h"

namespace lp::arpscan {
const cli::Command& CliCommand();
}
