#pragma once

#include "cli/CliCommand.h"

namespace lp::nslookup {
const cli::Command& CliCommand();
}
