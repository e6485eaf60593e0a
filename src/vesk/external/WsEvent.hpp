#pragma once
// One message of the game socket: the request's sequence number, the command number and the AMF3
// bytes of one message object. Records are pooled: inst() takes one from the pool (or makes one),
// and dropping the handle disposes it, which clears it and puts it back. Records are never freed.

#include "native/nativeutil/ws/WsWire.hpp"

#include <cstdint>
#include <memory>
#include <span>

namespace vesk::external {

class WsEvent {
public:
    struct Disposer {
        void operator()(WsEvent* event) const;
    };
    // The owner of one pooled record; each record taken is disposed exactly once, by its last owner.
    using Ptr = std::unique_ptr<WsEvent, Disposer>;

    [[nodiscard]] static Ptr inst();
    // Records waiting in the pool.
    [[nodiscard]] static std::size_t pooled();

    WsEvent(const WsEvent&) = delete;
    WsEvent& operator=(const WsEvent&) = delete;

    [[nodiscard]] std::int32_t seq() const { return frame_.seq; }
    [[nodiscard]] std::int32_t no() const { return frame_.no; }
    void setSeq(std::int32_t seq) { frame_.seq = seq; }
    void setNo(std::int32_t no) { frame_.no = no; }
    [[nodiscard]] std::span<const std::uint8_t> data() const { return frame_.body; }
    // The buffer to fill; its capacity is kept across uses.
    [[nodiscard]] native::ws::Bytes& buffer() { return frame_.body; }
    // The whole record, as the native side fills it on receive.
    [[nodiscard]] native::ws::Frame& frame() { return frame_; }

private:
    WsEvent() = default;
    void clear();

    native::ws::Frame frame_;
};

} // namespace vesk::external
