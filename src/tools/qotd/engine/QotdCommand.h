#pragma once

#include "cli/CliCommand.h"

namespace lp::qotd {
const cli::Command& CliCommand();
}
