#pragma once

#include "cli/CliCommand.h"

namespace lp::connections {
const cli::Command& CliCommand();
}
