/*
 * Drives a list of steps by counting notifications: execute() starts the first, and each notify()
 * starts the next or ends with the completion.
 */
#include "vesk/utils/FunctionChain.hpp"

#include "engine/app/IllegalOperationError.hpp"

namespace vesk::utils {

std::shared_ptr<FunctionChain> FunctionChain::create(std::vector<Step> steps)
{
    return std::shared_ptr<FunctionChain>(new FunctionChain(std::move(steps)));
}

std::shared_ptr<FunctionChain> FunctionChain::f(Step step)
{
    steps_.push_back(std::move(step));
    return shared_from_this();
}

std::shared_ptr<FunctionChain> FunctionChain::complete(std::function<void()> completion)
{
    completion_ = std::move(completion);
    return shared_from_this();
}

void FunctionChain::execute()
{
    executed_ = true;
    numSteps_ = steps_.size();
    if (numSteps_ == 0) {
        if (completion_) {
            completion_();
        }
        return;
    }
    // The step may drop the last outside reference to the chain.
    const auto self = shared_from_this();
    steps_[0](self);
}

void FunctionChain::notify()
{
    if (!executed_ || notified_ >= numSteps_) {
        throw engine::IllegalOperationError("FunctionChain notified past its last step");
    }
    // Keeps the chain alive while the step or completion below runs, as in execute().
    const auto self = shared_from_this();
    // Raised before the call below, since a step may notify before it returns. With three steps,
    // the second notify makes this 2 and runs steps_[2].
    ++notified_;
    if (notified_ == numSteps_) {
        if (completion_) {
            completion_();
        }
        return;
    }
    steps_[notified_](self);
}

} // namespace vesk::utils
