#pragma once
// The one base of every error the system throws; what() is the exact message text. Each error
// records the stack where it was made, for error reports.

#include "engine/app/StackTrace.hpp"

#include <stdexcept>
#include <string>

namespace vesk::engine {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message);

    // The kind of error as a word, the start of its text form.
    [[nodiscard]] virtual std::string name() const { return "Error"; }
    // The text form of the error: its kind and its message.
    [[nodiscard]] virtual std::string toString() const;

    [[nodiscard]] const StackTrace& stackTrace() const { return stackTrace_; }
    void setStackTrace(StackTrace trace) { stackTrace_ = std::move(trace); }

private:
    StackTrace stackTrace_;
};

} // namespace vesk::engine
