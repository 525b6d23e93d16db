#pragma once

#include <vector>

#include "cli/CliCommand.h"

namespace lp::cli {
// Every subcommand, in the order of the tool catalogue (app/ToolCatalogue.cpp), which --help keeps.
const std::vector<const Command*>& AllCommands();
}  // namespace lp::cli
