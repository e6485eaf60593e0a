#pragma once
// Runs asynchronous steps one after another. Each step gets the chain and calls notify() when
// its work is done, which runs the next step or, after the last, the completion. Steps and the
// completion run synchronously inside execute() or notify(). Held by shared_ptr, since steps
// notify later from their work's completion.

#include <functional>
#include <memory>
#include <vector>

namespace vesk::utils {

class FunctionChain : public std::enable_shared_from_this<FunctionChain> {
public:
    using Step = std::function<void(const std::shared_ptr<FunctionChain>&)>;

    [[nodiscard]] static std::shared_ptr<FunctionChain> create(std::vector<Step> steps = {});

    // Appends a step; steps appended after execute() never run.
    std::shared_ptr<FunctionChain> f(Step step);
    std::shared_ptr<FunctionChain> complete(std::function<void()> completion);
    // Fixes the number of steps and runs the first, or the completion when there is none.
    void execute();
    // Called once by each step when it is done. After the last step has run, or before
    // execute(), raises an illegal-operation error and calls nothing.
    void notify();

private:
    explicit FunctionChain(std::vector<Step> steps) : steps_(std::move(steps)) {}

    std::vector<Step> steps_;
    std::function<void()> completion_;
    bool executed_ = false;
    std::size_t numSteps_ = 0;
    std::size_t notified_ = 0;
};

} // namespace vesk::utils
