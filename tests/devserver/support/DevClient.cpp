/*
 * Gives tests a blocking client for HTTP and for the game socket. The HTTP calls share one
 * exchange on a fresh connection. DevClient completes the handshake in its constructor, and call
 * then sends a request and reads status reports until its reply arrives. Both depend on the text
 * that nextReport makes of a report, and take reports in order from one queue.
 */
#include "devserver/support/DevClient.hpp"

#include "vesk/data/MessageCodec.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

namespace vesk::devserver::test {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

// Sends one request and reads one response. The Boost calls used here throw on failure, so an
// answer is returned only for a complete response.
HttpAnswer exchange(std::uint16_t port, http::request<http::string_body> req,
                    const std::map<std::string, std::string>& headers)
{
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) {
        req.set(name, value);
    }
    // Derives Content-Length from the body, so the body must already be in place.
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    HttpAnswer answer{static_cast<int>(res.result_int()), {}, res.body()};
    for (const auto& field : res) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // Assignment keeps the last value when a header name is repeated.
        answer.headers[name] = std::string(field.value());
    }
    return answer;
}

} // namespace

HttpAnswer httpGet(std::uint16_t port, const std::string& target,
                   const std::map<std::string, std::string>& headers)
{
    // 11 is Beast's notation for HTTP/1.1.
    return exchange(port, {http::verb::get, target, 11}, headers);
}

HttpAnswer httpPost(std::uint16_t port, const std::string& target, const std::string& body)
{
    return exchange(port, {http::verb::post, target, 11, body}, {});
}

DevClient::DevClient(std::uint16_t port, const native::ws::Uiid& uiid, const std::vector<std::uint8_t>& key)
{
    ws_.wsInit(uiid, {"127.0.0.1", port, "/game"}, key);
    for (;;) {
        const auto code = nextReport();
        if (code == "HANDSHAKE_SEND") {
            continue;
        }
        if (code.rfind("HANDSHAKE_PLAYER_ID ", 0) == 0) {
            // The prefix with its space is 20 characters long, so "HANDSHAKE_PLAYER_ID 42" leaves
            // "42".
            handshake_ = code.substr(20);
            // Takes the SEND report that follows the id, so that it is not left in the queue for
            // the first call.
            if (nextReport() != "SEND ") {
                handshake_ = "NO SEND";
            }
        } else {
            handshake_ = code;
        }
        return;
    }
}

std::string DevClient::nextReport()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto report = queue_.tryPop()) {
            // HANDSHAKE_SEND stays bare, SEND becomes "SEND " without its level, and other codes
            // carry theirs, as in "RECEIVE 7". The comparisons in the constructor and in call rely
            // on these exact forms.
            return report->code == "HANDSHAKE_SEND"
                       ? report->code
                       : report->code + " " + (report->code == "SEND" ? "" : report->level);
        }
        std::this_thread::yield();
    }
    // Matches none of the prefixes that callers skip, so their loops end on it.
    return "TIMEOUT";
}

std::shared_ptr<data::Message> DevClient::call(const data::Message& request, int no)
{
    const int seq = ++seq_;
    const auto body = data::encodeMessage(request);
    // A no of 0 stands for the request's own command number.
    if (ws_.wsSend(seq, no ? no : request.cmd(), body) != native::ws::SEND_QUEUED) {
        return nullptr;
    }
    for (;;) {
        const auto report = nextReport();
        if (report.rfind("SEND", 0) == 0) {
            continue;
        }
        if (report.rfind("RECEIVE ", 0) != 0) {
            return nullptr;
        }
        native::ws::Frame frame;
        // "RECEIVE " is 8 characters, and the handle follows it. A frame with another seq ends the
        // call with nullptr; it is not skipped.
        if (ws_.wsRecv(std::stoi(report.substr(8)), frame) != 0 || frame.seq != seq) {
            return nullptr;
        }
        return data::decodeMessage(frame.body);
    }
}

} // namespace vesk::devserver::test
