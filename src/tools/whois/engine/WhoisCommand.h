#pragma once

#include "cli/CliCommand.h"

namespace lp::whois {
const cli::Command& CliCommand();
}
