#pragma once
// The callback waiting for the reply to one sequence number, with the screen that sent it.

#include "vesk/data/Message.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::net {

// Takes a decoded reply.
using ReplyCallback = std::function<void(const std::shared_ptr<data::Message>& reply)>;

struct CallBackInfo {
    ReplyCallback func;
    // Error replies go to func too.
    bool callbackOnError = false;
    // The active screen id when the request was sent.
    std::string screenId;
};

} // namespace vesk::net
