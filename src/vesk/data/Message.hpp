#pragma once
// The base of every protocol class: requests, replies, error replies and nested records.

#include <string_view>

namespace vesk::data {

class Message {
public:
    Message() = default;
    Message(const Message&) = default;
    Message& operator=(const Message&) = default;
    virtual ~Message() = default;

    // The class's number (CMD).
    [[nodiscard]] virtual int cmd() const = 0;
    // The class's name (NAME), also the end of its alias. Not name(): many classes have a
    // member of that name.
    [[nodiscard]] virtual std::string_view className() const = 0;
};

} // namespace vesk::data
