#pragma once
// The vesk-content command line: hands the arguments to the command they name. No arguments or
// "--help" print the usage; an unknown command is refused with the usage on the error stream.

#include <ostream>
#include <span>
#include <string>

namespace vesk::content {

// Every command with its arguments, one a line.
[[nodiscard]] std::string contentToolUsage();

// The exit status for args (without the program name): a command's own, 0 for the usage, 2 for
// an unknown command.
[[nodiscard]] int runContentTool(std::span<char*> args, std::ostream& out, std::ostream& errors);

} // namespace vesk::content
