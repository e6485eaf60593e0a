#pragma once
// Waits for the replies to several requests and hands them over together, indexed by reply number;
// fails the whole group at once when a send failed (-1 in the list), when one reply is an error
// reply or when one reply could not be decoded.

#include "vesk/data/Message.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::net {

class CommandResponseBundle {
public:
    using Results = std::map<int, std::shared_ptr<data::Message>>;
    using Handler = std::function<void(const Results& results)>;

    explicit CommandResponseBundle(std::vector<int> seqNoArray);

    // Stores the success handler.
    CommandResponseBundle& success(Handler handler);
    // Stores the failure handler, then calls it at once with an empty map when a send failed.
    CommandResponseBundle& failure(Handler handler);

    // Offers one reply; true when it belongs to the bundle. A null reply is one that did not decode:
    // for a member it counts and fails the bundle.
    bool receive(int commandNo, int sequenceNo, const std::shared_ptr<data::Message>& obj);

    [[nodiscard]] bool isComplete() const { return waitCount_ < 1; }
    [[nodiscard]] int waitCount() const { return waitCount_; }
    [[nodiscard]] int entryCount() const { return static_cast<int>(seqNoArray_.size()); }
    [[nodiscard]] const std::vector<int>& seqNoArray() const { return seqNoArray_; }
    [[nodiscard]] const Results& results() const { return results_; }
    [[nodiscard]] const std::string& screenId() const { return screenId_; }
    void setScreenId(std::string screenId) { screenId_ = std::move(screenId); }

private:
    void callFailure();

    std::vector<int> seqNoArray_;
    int waitCount_;
    Handler successHandler_;
    Handler failureHandler_;
    std::string screenId_;
    Results results_;
};

} // namespace vesk::net
