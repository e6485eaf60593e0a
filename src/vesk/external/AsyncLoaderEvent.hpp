#pragma once
// The event of one load: COMPLETE when the load finished (success or failure is in errorNumber),
// IO_ERROR when it could not be started. A listener that keeps the bytes moves them out of the
// data before it disposes the event.

#include "engine/display/Event.hpp"
#include "native/common/Bytes.hpp"

#include <optional>
#include <string>

namespace vesk::external {

// The event's data record; each optional field is present only where the load gives it.
struct AsyncLoaderEventData {
    // The load's errno: 0 on success.
    int errorNumber = 0;
    std::optional<native::Bytes> data;
    std::string path;
    int type = 0;
    std::optional<double> scale;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> httpStatus;
    std::optional<std::string> etag;
    std::optional<int> cerrtype;
    std::optional<int> cerrno;
    std::optional<int> errln;
};

class AsyncLoaderEvent : public engine::Event {
public:
    static constexpr const char* COMPLETE = "AsyncLoaderEventComplete";
    static constexpr const char* IO_ERROR = "AsyncLoaderEventIoError";

    AsyncLoaderEvent(std::string type, AsyncLoaderEventData data);

    // The event as an AsyncLoaderEvent, or null for any other event.
    [[nodiscard]] static AsyncLoaderEvent* from(engine::Event& event);

    [[nodiscard]] AsyncLoaderEventData* loadData() { return data_ ? &*data_ : nullptr; }
    [[nodiscard]] const AsyncLoaderEventData* loadData() const { return data_ ? &*data_ : nullptr; }

    // Empties and drops the bytes, drops the path, then the whole record.
    void dispose();

private:
    std::optional<AsyncLoaderEventData> data_;
};

} // namespace vesk::external
