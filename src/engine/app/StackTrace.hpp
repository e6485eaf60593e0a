#pragma once
// A call stack taken where an error is made. Taking it is cheap (return addresses only); the
// frames resolve to function, source file and line on demand.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {

struct StackFrame {
    std::string function; // empty when unknown
    std::string file;     // empty when unknown
    unsigned line = 0;    // 0 when unknown
};

class StackTrace {
public:
    using Resolver = std::function<std::vector<StackFrame>()>;

    // No trace at all.
    StackTrace() = default;

    // The caller's stack, innermost first, leaving out `skip` frames above the caller.
    [[nodiscard]] static StackTrace capture(unsigned skip = 0);
    // A trace whose frames are already known.
    [[nodiscard]] static StackTrace fromFrames(std::vector<StackFrame> frames);
    // A trace whose frames come from `resolver` when first asked (it may throw).
    [[nodiscard]] static StackTrace fromResolver(Resolver resolver);

    [[nodiscard]] bool empty() const { return !source_; }
    // The frames, innermost first, a function inlined into another as a frame of its own;
    // resolving may throw an Error.
    [[nodiscard]] std::vector<StackFrame> frames() const;
    // One line per frame: "function at file:line", leaving out what is unknown.
    [[nodiscard]] std::string toString() const;

private:
    struct Source;
    explicit StackTrace(std::shared_ptr<Source> source) : source_(std::move(source)) {}
    std::shared_ptr<Source> source_;
};

} // namespace vesk::engine
