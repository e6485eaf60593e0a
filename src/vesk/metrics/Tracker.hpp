#pragma once
// The analytics client: builds Measurement Protocol hits and sends them fire-and-forget. It
// also gives the report text of an error, which the error alert and the exception hit share.

#include <exception>
#include <string>

namespace vesk::metrics {

class Tracker {
public:
    Tracker() = delete;

    // The error's text form, then for each stack frame with a file and a line: the divider, the
    // file's base name, ":" and the line, innermost first. With no such frame the raw trace text
    // follows; with no trace nothing does. A failure while reading the trace keeps what was built.
    [[nodiscard]] static std::string makeErrorReport(const std::exception& error,
                                                     const std::string& divider = "|");
    // The report of any thrown value: makeErrorReport for an exception, else the text form of
    // the uncaught value (a thrown text shows that text).
    [[nodiscard]] static std::string makeUncaughtReport(const std::exception_ptr& error,
                                                        const std::string& divider = "|");
};

} // namespace vesk::metrics
