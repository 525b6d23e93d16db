#pragma once

#include <vector>

#include "cli/CliCommand.h"

namespace lp::cli {
// Every subcommand, in the order of the tool catalogue.
const std::vector<const Command*>& AllCommands();
}  // namespace lp::cli
