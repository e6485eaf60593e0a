#pragma once
// Where the bridges write their debug trace lines; tests pass one that records them.

#include <cstdio>
#include <functional>
#include <string>

namespace vesk::external {

using LogSink = std::function<void(const std::string&)>;

[[nodiscard]] inline LogSink stderrLogSink()
{
    return [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

} // namespace vesk::external
