// One RECEIVE report of a 50101 to its handler, with 1,000 callbacks registered and a bundle
// waiting, against the AMF3 decode of the same body. Target: at most 1.3. The reply reaches the
// default handler of 50101, so that no re-registration is timed; receiveToCallback shows the cost
// of the callback path with its re-registration.

#include "net/NetStack.hpp"

#include "ui/RatioReporter.hpp"

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

std::vector<std::uint8_t> statusBody()
{
    data::CmdGetUserStatusResp reply;
    reply.userStatus = std::make_shared<data::CmddUserStatus>();
    reply.userStatus->jewels = 120;
    reply.userStatus->stamina = 42;
    reply.userStatus->timeToRecover = 180000;
    reply.userStatus->rank = 17;
    reply.userStatus->golds = 98765;
    return data::encodeMessage(reply);
}

// Each iteration handles a batch; the I/O thread's part (queueing the reports) is not timed.
constexpr int BATCH = 256;

void decodeOnly(benchmark::State& state)
{
    const auto body = statusBody();
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            benchmark::DoNotOptimize(data::decodeMessage(body));
        }
    }
}

void queueReports(benchmark::State& state, bench::FixedFrameWsContext& ws)
{
    state.PauseTiming();
    for (int i = 0; i < BATCH; ++i) {
        ws.report("RECEIVE");
    }
    state.ResumeTiming();
}

void receiveToCallback(benchmark::State& state)
{
    bench::NetStack stack;
    auto& ws = *stack.extension.ws;
    stack.client.setActiveScreenId("home");
    stack.client.initialize();
    ws.report("HANDSHAKE_PLAYER_ID", "0");
    stack.drain.drainPending();
    int replies = 0;
    const net::ReplyCallback callback = [&replies](const std::shared_ptr<data::Message>& reply) {
        replies += reply != nullptr;
    };
    for (int seq = 1; seq <= 1000; ++seq) {
        stack.client.setResponseHandler(seq, callback);
    }
    stack.client.collectResponses(std::make_shared<net::CommandResponseBundle>(std::vector<int>{5000, 5001}));
    ws.frame = {500, data::CmdGetUserStatusResp::CMD, statusBody()};
    for (auto _ : state) {
        queueReports(state, ws);
        for (int i = 0; i < BATCH; ++i) {
            stack.drain.drainOne();
            stack.client.setResponseHandler(500, callback);
        }
    }
    benchmark::DoNotOptimize(replies);
}

void receiveToHandler(benchmark::State& state)
{
    bench::NetStack stack;
    auto& ws = *stack.extension.ws;
    stack.client.setActiveScreenId("home");
    stack.client.initialize();
    ws.report("HANDSHAKE_PLAYER_ID", "0");
    stack.drain.drainPending();
    int replies = 0;
    const net::ReplyCallback callback = [&replies](const std::shared_ptr<data::Message>& reply) {
        replies += reply != nullptr;
    };
    for (int seq = 1; seq <= 1000; ++seq) {
        stack.client.setResponseHandler(seq, callback);
    }
    stack.client.addCommandHandler(data::CmdGetUserStatusResp::CMD, callback);
    stack.client.collectResponses(std::make_shared<net::CommandResponseBundle>(std::vector<int>{5000, 5001}));
    ws.frame = {2000, data::CmdGetUserStatusResp::CMD, statusBody()};
    for (auto _ : state) {
        queueReports(state, ws);
        for (int i = 0; i < BATCH; ++i) {
            stack.drain.drainOne();
        }
    }
    benchmark::DoNotOptimize(replies);
}

BENCHMARK(decodeOnly);
BENCHMARK(receiveToHandler);
BENCHMARK(receiveToCallback);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "receiveToHandler", "decodeOnly", 1.3);
}
