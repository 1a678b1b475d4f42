// The commands of lumigrab-cli, in the order "--help" lists them.
#pragma once

#include "cli/Command.h"

#include <span>
#include <string_view>

namespace lumigrab::cli {

std::span<const Command* const> Commands();
// Nullptr when there is no command of that name.
const Command* FindCommand(std::string_view name);

}  // namespace lumigrab::cli
