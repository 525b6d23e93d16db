#pragma once

#include "cli/CliCommand.h"

namespace lp::daytime {
const cli::Command& CliCommand();
}
