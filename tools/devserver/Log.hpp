#pragma once
// The devserver's log: one line per event on std::clog, with everything that is not plain
// printable text shown as an escape, so that text from a client can neither forge a line nor
// reach the terminal as a control sequence.

#include <string>
#include <string_view>

namespace vesk::devserver {

// Backslash, \n, \r, \t, other control characters and bytes that are not UTF-8 as \xHH; control
// and reordering code points (C1, line and paragraph separators, bidirectional overrides) as \uHHHH.
[[nodiscard]] std::string escapeForLog(std::string_view text);

// Writes "devserver: " and the escaped text as one line.
void logLine(std::string_view text);

} // namespace vesk::devserver
