/*
 * Sends hits from a background thread, so post only copies text into a queue. The first post
 * starts the thread, which wakes after each interval or on flush, takes the whole queue and sends
 * it without holding the lock. The mutex guards the queue, the thread's start and both flags,
 * while the client is made and used on the relay thread. Destruction wakes the thread for a last
 * round and waits for it.
 */
#include "vesk/metrics/HttpHitSender.hpp"

#include "engine/app/HttpClient.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vesk::metrics {

HttpHitSender::HttpHitSender(Log log, std::chrono::milliseconds relayInterval)
    : log_(std::move(log)), interval_(relayInterval)
{
}

HttpHitSender::~HttpHitSender()
{
    {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            return;
        }
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined with the lock released, because the relay needs the mutex to see stopping_.
    thread_.join();
}

namespace {

// Stores a 4-byte length in the machine's byte order, then the text, so no separator is needed and
// the text may hold any byte: "abc" takes 7 bytes. takeText reads the same layout, so both must
// change together.
void putText(std::string& queue, const std::string& text)
{
    const auto size = static_cast<std::uint32_t>(text.size());
    queue.append(reinterpret_cast<const char*>(&size), sizeof size);
    queue.append(text);
}

std::string takeText(const std::string& queue, std::size_t& at)
{
    std::uint32_t size = 0;
    std::memcpy(&size, queue.data() + at, sizeof size);
    at += sizeof size;
    std::string text = queue.substr(at, size);
    at += size;
    return text;
}

} // namespace

void HttpHitSender::post(const std::string& url, std::string body,
                         const std::optional<std::string>& userAgent)
{
    static const std::string noAgent;
    const std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { relay(); });
    }
    putText(queue_, url);
    putText(queue_, body);
    queue_ += userAgent ? '1' : '0';
    putText(queue_, userAgent ? *userAgent : noAgent);
}

void HttpHitSender::flush()
{
    {
        const std::lock_guard lock(mutex_);
        flushing_ = true;
    }
    wake_.notify_all();
}

void HttpHitSender::relay()
{
    client_ = std::make_unique<engine::HttpClient>();
    std::string batch;
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock lock(mutex_);
            // The condition is tested before waiting, so a flush or stop signalled while a batch
            // was being sent is not missed.
            wake_.wait_for(lock, interval_, [this] { return stopping_ || flushing_; });
            flushing_ = false;
            // The batch is empty by now, so the swap leaves post an empty queue to fill while this
            // one is sent.
            batch.swap(queue_);
            // Read under the same lock as the swap, so hits queued before the stop are in the last
            // batch.
            stopping = stopping_;
        }
        sendAll(batch);
        client_->dispatchCompletions();
        if (stopping) {
            return;
        }
    }
}

void HttpHitSender::sendAll(std::string& queue)
{
    std::size_t at = 0;
    while (at < queue.size()) {
        engine::HttpRequest request;
        request.method = "POST";
        request.url = takeText(queue, at);
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = takeText(queue, at);
        at += 1;
        request.userAgent = takeText(queue, at);
        // The answer is not read; the completion only reports a request that failed.
        client_->send(std::move(request), [log = log_](const engine::HttpResponse& response) {
            if (response.answered()) {
                return;
            }
            const std::string line = "network error: " + response.error;
            if (log) {
                log(line);
            } else {
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        });
    }
    queue.clear();
}

} // namespace vesk::metrics
