#pragma once
// An event named by a string type, carrying optional data, that may bubble up the display tree.

#include <any>
#include <string>
#include <utility>

namespace vesk::engine {

class EventDispatcher;

class Event {
public:
    explicit Event(std::string type, bool bubbles = false, std::any data = {})
        : type_(std::move(type)), bubbles_(bubbles), data_(std::move(data))
    {
    }
    virtual ~Event() = default;

    [[nodiscard]] const std::string& type() const { return type_; }
    [[nodiscard]] bool bubbles() const { return bubbles_; }
    [[nodiscard]] const std::any& data() const { return data_; }
    void setData(std::any data) { data_ = std::move(data); }

    // Typed view of the data; null when it holds another type.
    template <typename T>
    [[nodiscard]] const T* dataAs() const
    {
        return std::any_cast<T>(&data_);
    }

    // The dispatcher the event was sent to, and the one whose listeners run now.
    [[nodiscard]] EventDispatcher* target() const { return target_; }
    [[nodiscard]] EventDispatcher* currentTarget() const { return currentTarget_; }

    void stopPropagation() { stopped_ = true; }
    void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
    [[nodiscard]] bool propagationStopped() const { return stopped_; }

private:
    friend class EventDispatcher;
    std::string type_;
    bool bubbles_;
    std::any data_;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
    bool stopped_ = false;
    bool stoppedNow_ = false;
};

} // namespace vesk::engine
