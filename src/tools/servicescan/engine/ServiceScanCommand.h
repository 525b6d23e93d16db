#pragma once

#include "cli/CliCommand.h"

namespace lp::servicescan {
const cli::Command& CliCommand();
}
