/*
 * Matches replies to a group of requests by sequence number and ends the group with one call to
 * either the success or the failure handler. Each outcome moves its handler out and clears both
 * before calling it, so a later reply cannot fire the group again.
 */
#include "vesk/net/CommandResponseBundle.hpp"

#include "vesk/data/RegisterClass.hpp"

#include <algorithm>

namespace vesk::net {

CommandResponseBundle::CommandResponseBundle(std::vector<int> seqNoArray)
    : seqNoArray_(std::move(seqNoArray)), waitCount_(static_cast<int>(seqNoArray_.size()))
{
}

CommandResponseBundle& CommandResponseBundle::success(Handler handler)
{
    successHandler_ = std::move(handler);
    return *this;
}

CommandResponseBundle& CommandResponseBundle::failure(Handler handler)
{
    failureHandler_ = std::move(handler);
    // A negative number marks a request that was not sent, so no reply can complete the group.
    // With {5, -1} the failure handler runs here, before any receive().
    if (std::any_of(seqNoArray_.begin(), seqNoArray_.end(), [](int seq) { return seq < 0; })) {
        const Results none;
        auto failed = std::move(failureHandler_);
        successHandler_ = nullptr;
        failureHandler_ = nullptr;
        if (failed) {
            failed(none);
        }
    }
    return *this;
}

bool CommandResponseBundle::receive(int commandNo, int sequenceNo, const std::shared_ptr<data::Message>& obj)
{
    if (std::find(seqNoArray_.begin(), seqNoArray_.end(), sequenceNo) == seqNoArray_.end()) {
        return false;
    }
    --waitCount_;
    if (!obj) {
        callFailure();
        return true;
    }
    results_[commandNo] = obj;
    // The error reply is already in the results, so the failure handler can inspect it.
    // callFailure() clears the success handler, which keeps the completion test below from firing.
    if (data::isErrorResponse(commandNo)) {
        callFailure();
    }
    if (isComplete() && successHandler_) {
        auto succeeded = std::move(successHandler_);
        successHandler_ = nullptr;
        failureHandler_ = nullptr;
        succeeded(results_);
    }
    return true;
}

void CommandResponseBundle::callFailure()
{
    auto failed = std::move(failureHandler_);
    successHandler_ = nullptr;
    failureHandler_ = nullptr;
    if (failed) {
        failed(results_);
    }
}

} // namespace vesk::net
