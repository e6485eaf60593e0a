#pragma once
// A message that the native side has not taken yet: it owns its pooled record until disposed.

#include "vesk/external/WsEvent.hpp"

namespace vesk::net {

class RetryItem {
public:
    RetryItem(int commandNo, external::WsEvent::Ptr wsEvent, int seq)
        : commandNo_(commandNo), wsEvent_(std::move(wsEvent)), seq_(seq)
    {
    }

    [[nodiscard]] int commandNo() const { return commandNo_; }
    [[nodiscard]] int seq() const { return seq_; }
    [[nodiscard]] int retryCount() const { return retryCount_; }
    // Null once disposed.
    [[nodiscard]] const external::WsEvent* wsEvent() const { return wsEvent_.get(); }

    void incrementCount() { ++retryCount_; }
    // Returns the record to its pool and forgets it.
    void dispose() { wsEvent_.reset(); }

private:
    int commandNo_;
    external::WsEvent::Ptr wsEvent_;
    int seq_;
    int retryCount_ = 1;
};

} // namespace vesk::net
