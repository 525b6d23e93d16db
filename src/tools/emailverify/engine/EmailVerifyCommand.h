#pragma once

#include "cli/CliCommand.h"

namespace lp::emailverify {
const cli::Command& CliCommand();
}
