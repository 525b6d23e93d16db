#include "cli/Commands.h"

#include "tools/qotd/engine/QotdCommand.h"

namespace lp::cli {

const std::vector<const Command*>& AllCommands() {
    static const std::vector<const Command*> commands{
        &qotd::CliCommand(),
    };
    return commands;
}

}  // namespace lp::cli
