#pragma once
// A bare test client of the devserver: one game socket through the real transport, and plain
// HTTP GETs. Waits are bounded in real time, since the devserver runs on real sockets.

#include "native/common/StatusQueue.hpp"
#include "native/nativeutil/ws/BeastWsContext.hpp"
#include "vesk/data/Message.hpp"

#include <map>
#include <memory>
#include <string>

namespace vesk::devserver::test {

struct HttpAnswer {
    int status = 0;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
};

// The device whose UIID ends in `last`, as the tests' seed files write it.
inline native::ws::Uiid testDevice(std::uint8_t last)
{
    return {0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, last};
}

template <class T>
std::shared_ptr<T> as(const std::shared_ptr<data::Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
}

HttpAnswer httpGet(std::uint16_t port, const std::string& target,
                   const std::map<std::string, std::string>& headers = {});
HttpAnswer httpPost(std::uint16_t port, const std::string& target, const std::string& body);

class DevClient {
public:
    DevClient(std::uint16_t port, const native::ws::Uiid& uiid, const std::vector<std::uint8_t>& key);
    // The handshake's player id text, or the error code that ended it.
    [[nodiscard]] const std::string& handshake() const { return handshake_; }
    // Sends a request and waits for the reply with its seq.
    [[nodiscard]] std::shared_ptr<data::Message> call(const data::Message& request, int no = 0);
    [[nodiscard]] std::string nextReport();

private:
    native::StatusQueue queue_;
    native::ws::BeastWsContext ws_{queue_};
    std::string handshake_;
    int seq_ = 0;
};

} // namespace vesk::devserver::test
