/*
 * Drives the bridge to the native contexts through fakes and checks how it queues loads, routes
 * reports and ends jobs. A call on the bridge reaches the fake at once, but what the fake reports
 * back sits in the StatusDrain's queue until the test drains it, so an event seen without a drain
 * was dispatched inside the call itself. The fake first uses up its scripted answers, then accepts
 * loads with ids counted from 0, which is why tests complete loads by number. The bridge is a
 * singleton, so one test can hold just one live bridge.
 */
#include "vesk/external/NativeUtil.hpp"

#include "vesk/external/FakeNativeUtilExtension.hpp"
#include "vesk/io/NativeConstants.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/IllegalOperationError.hpp"

#include <gtest/gtest.h>

namespace vesk::external {
namespace {

using io::NativeConstants;

// Records the events one loader dispatches, each with a snapshot of the native calls so far.
struct Recorder {
    std::vector<std::string> types;
    // Copies of the load records, so they stay readable after the event that carried them is gone.
    // An entry shares its index with the other two vectors.
    std::vector<AsyncLoaderEventData> data;
    // Size of the fake's call list at the moment of dispatch. This shows whether a retry was made
    // before or after the listener ran, which the final state alone can't tell.
    std::vector<std::size_t> loadCallsAtDispatch;
};

// Fixture with a started loader context. Tests that need a failed start, or a bridge that was
// never started, build their own objects, because a second bridge beside this one would throw.
class NativeUtilTest : public ::testing::Test {
protected:
    // A fatal assertion here skips the test body, so no test runs against a loader context that
    // did not start.
    void SetUp() override { ASSERT_EQ(bridge.asyncLoaderInit(4), 0); }

    // Listens for both outcomes of a load, success and failure. The listeners keep a reference to
    // the recorder, so it has to outlive any dispatch on the loader; tests therefore declare it
    // first.
    std::shared_ptr<AsyncLoader> makeLoader(Recorder& recorder)
    {
        auto loader = std::make_shared<AsyncLoader>(bridge);
        for (const char* type : {AsyncLoaderEvent::COMPLETE, AsyncLoaderEvent::IO_ERROR}) {
            loader->addEventListener(type, [this, &recorder](engine::Event& event) {
                recorder.types.push_back(event.type());
                recorder.data.push_back(*AsyncLoaderEvent::from(event)->loadData());
                recorder.loadCallsAtDispatch.push_back(fake().loads.size());
            });
        }
        return loader;
    }

    testing::FakeAsyncLoaderContext& fake() { return *extension.loader; }

    // Declared before the drain and the bridge, whose log callbacks append to it. The member order
    // matters: the extension needs the drain's queue and the bridge needs both, and destruction in
    // reverse order takes the bridge down first.
    std::vector<std::string> logged;
    StatusDrain drain{[this](const std::string& line) { logged.push_back(line); }};
    testing::FakeNativeUtilExtension extension{drain.queue()};
    NativeUtil bridge{extension, drain, [this](const std::string& line) { logged.push_back(line); }};
};

TEST_F(NativeUtilTest, OpensTheFourContextsInOrderAndIsASingleton)
{
    EXPECT_EQ(extension.opened, (std::vector<std::string>{"syncFunc", "asyncLoader", "ws", "resunpack"}));
    EXPECT_EQ(&NativeUtil::getInstance(), &bridge);
    // A separate extension on the same queue, so the exception below can come from nothing but the
    // existing bridge.
    testing::FakeNativeUtilExtension other(drain.queue());
    try {
        NativeUtil second(other, drain);
        FAIL() << "a second bridge was made";
    } catch (const engine::IllegalOperationError& error) {
        EXPECT_STREQ(error.what(), "multiple instanciation");
    }
    // The failed construction must not have replaced or cleared the registered instance.
    EXPECT_EQ(&NativeUtil::getInstance(), &bridge);
}

// Four loads take ids 0 to 3 and the fifth is answered busy, so it waits. Completing id 2 frees a
// place, and the waiting load is retried before the listener of "f2" runs. A listener that starts
// a new load therefore can't overtake the one already waiting.
TEST_F(NativeUtilTest, AWaitingLoadStartsBeforeTheFinishedLoadsCompleteIsDispatched)
{
    Recorder recorder;
    std::vector<std::shared_ptr<AsyncLoader>> loaders;
    for (int i = 0; i < 4; ++i) {
        loaders.push_back(makeLoader(recorder));
        loaders.back()->load("f" + std::to_string(i), NativeConstants::FILE_TYPE_RAW);
    }
    // Scripts one busy answer, which the next load uses up. The retry later finds the script empty
    // and is accepted.
    fake().answers = {native::IAsyncLoaderContext::kBusy};
    Recorder fifthRecorder;
    auto fifth = makeLoader(fifthRecorder);
    fifth->load("fifth", NativeConstants::FILE_TYPE_HTTP_RAW, {.etag = "\"e\""});
    EXPECT_EQ(bridge.waitingLoads(), 1U);
    // Being busy is not a failure: the caller hears nothing while the load waits.
    EXPECT_TRUE(fifthRecorder.types.empty());

    fake().complete(2, {.data = native::Bytes{1, 2}});
    EXPECT_TRUE(drain.drainOne());
    ASSERT_EQ(recorder.types, std::vector<std::string>{AsyncLoaderEvent::COMPLETE});
    EXPECT_EQ(recorder.data[0].path, "f2");
    EXPECT_EQ(recorder.data[0].data, (native::Bytes{1, 2}));
    // The retry of "fifth" (call 6) had been made when "f2"'s COMPLETE ran.
    EXPECT_EQ(recorder.loadCallsAtDispatch[0], 6U);
    EXPECT_EQ(fake().loads[5].path, "fifth");
    // The options have to be kept with the waiting load, or the retry would go out without its
    // etag.
    EXPECT_EQ(fake().loads[5].options.etag, "\"e\"");
    EXPECT_EQ(bridge.waitingLoads(), 0U);
    // Three of the first four are still running, and the retried fifth makes four again.
    EXPECT_EQ(bridge.runningLoads(), 4U);
    // The result of id 2 was fetched from the native side once, and no other id was touched.
    EXPECT_EQ(fake().collected, std::vector<int>{2});
}

// Keeps the waiting loads in first-come order even when a retry fails. Putting a refused load at
// the tail would let "second" pass "first" whenever the native side stayed busy.
TEST_F(NativeUtilTest, AWaitingLoadRefusedAgainGoesBackToTheHead)
{
    Recorder recorder;
    auto running = makeLoader(recorder);
    running->load("running", NativeConstants::FILE_TYPE_RAW);
    fake().answers = {native::IAsyncLoaderContext::kBusy, native::IAsyncLoaderContext::kBusy};
    auto first = makeLoader(recorder);
    first->load("first", NativeConstants::FILE_TYPE_RAW);
    auto second = makeLoader(recorder);
    second->load("second", NativeConstants::FILE_TYPE_RAW);

    // Answers the retry that the completion of "running" is about to cause. With nothing running
    // afterwards, both loads remain in the queue until some later completion.
    fake().answers = {native::IAsyncLoaderContext::kBusy};
    fake().complete(0);
    drain.drainPending();
    EXPECT_EQ(fake().loads.back().path, "first");
    EXPECT_EQ(bridge.waitingLoads(), 2U);

    // The next completion retries "first" again, not "second".
    auto other = makeLoader(recorder);
    // A new load goes straight to the native side even though two are waiting. The script is empty
    // by now, so it is accepted and its completion can trigger the next retry.
    other->load("other", NativeConstants::FILE_TYPE_RAW);
    // The id handed out last, which belongs to "other".
    fake().complete(fake().nextId - 1);
    drain.drainPending();
    EXPECT_EQ(fake().loads.back().path, "first");
    // One completion starts one waiting load: "first" was accepted this time and "second" still
    // waits.
    EXPECT_EQ(bridge.waitingLoads(), 1U);
}

// An answer that is neither an id nor busy ends the load on the spot. The listener runs before
// load() returns, with no drain involved, so callers must add their listeners before they call
// load().
TEST_F(NativeUtilTest, AnOutrightRefusalDispatchesIoErrorInsideLoad)
{
    Recorder recorder;
    auto loader = makeLoader(recorder);
    fake().answers = {-7};
    loader->load("refused.xml", NativeConstants::FILE_TYPE_RAW);
    ASSERT_EQ(recorder.types, std::vector<std::string>{AsyncLoaderEvent::IO_ERROR});
    // The native answer is passed on unchanged as the error number.
    EXPECT_EQ(recorder.data[0].errorNumber, -7);
    EXPECT_EQ(recorder.data[0].path, "refused.xml");
    EXPECT_EQ(recorder.data[0].type, 0);
    // A refused load must not be counted as running, since no completion will ever come to take it
    // off the count.
    EXPECT_EQ(bridge.runningLoads(), 0U);
}

// The type is checked before anything is sent, so a bad one leaves neither a native call nor an
// event behind. Both sides of the range are tried: 6 above it and -1 below it.
TEST_F(NativeUtilTest, TypesOutsideTheTableRaiseAndCallNothing)
{
    Recorder recorder;
    auto loader = makeLoader(recorder);
    for (const int type : {6, -1}) {
        try {
            loader->load("x", type);
            FAIL() << type;
        } catch (const engine::ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid AsyncLoad type: " + std::to_string(type));
        }
    }
    EXPECT_TRUE(fake().loads.empty());
    EXPECT_TRUE(recorder.types.empty());
}

// The report is taken off the queue, hence the true result of drainOne, but no result is collected
// for an id that no load holds. The log line names the id so the stray report can be traced.
TEST_F(NativeUtilTest, AnUnknownCompletionIdIsIgnoredAndLogged)
{
    fake().complete(99);
    EXPECT_TRUE(drain.drainOne());
    EXPECT_TRUE(fake().collected.empty());
    ASSERT_EQ(logged.size(), 1U);
    EXPECT_NE(logged[0].find("99"), std::string::npos);
}

// Three loads with ids 0, 1 and 2 finish in that order, so the recorded data has the same indexes.
// Fields that do not belong to a type, or that carry no value, must come out unset rather than as
// zeros a listener could take for real.
TEST_F(NativeUtilTest, CompletionDataCarriesTheFieldsOfItsType)
{
    Recorder recorder;
    auto image = makeLoader(recorder);
    image->load("a.rqz", NativeConstants::FILE_TYPE_RQZ);
    auto http = makeLoader(recorder);
    http->load("http://h/c", NativeConstants::FILE_TYPE_HTTP_RAW);
    auto failed = makeLoader(recorder);
    failed->load("http://h/d", NativeConstants::FILE_TYPE_HTTP_RAW);
    // 16 bytes fit a picture of 2 x 2 pixels at four bytes a pixel.
    fake().complete(0, {.data = native::Bytes(16), .scale = 0.5, .width = 2, .height = 2});
    fake().complete(1, {.data = native::Bytes{'x'}, .httpStatus = 404});
    fake().complete(2, {.errorNumber = 28, .httpStatus = 0, .cerrtype = 1});
    drain.drainPending();
    ASSERT_EQ(recorder.data.size(), 3U);
    const auto& rqz = recorder.data[0];
    EXPECT_EQ(rqz.scale, 0.5);
    EXPECT_EQ(rqz.width, 2);
    EXPECT_FALSE(rqz.httpStatus);
    const auto& notFound = recorder.data[1];
    // A 404 is an answer from the server and not a transfer failure, so the error number stays 0
    // and the status tells the listener what happened.
    EXPECT_EQ(notFound.errorNumber, 0);
    EXPECT_EQ(notFound.httpStatus, 404);
    EXPECT_FALSE(notFound.etag.has_value());
    EXPECT_FALSE(notFound.scale);
    const auto& timedOut = recorder.data[2];
    EXPECT_EQ(timedOut.errorNumber, 28);
    EXPECT_EQ(timedOut.cerrtype, 1);
    EXPECT_FALSE(timedOut.data.has_value());
    // The native status of 0 means no HTTP answer arrived, and it is passed on as no status.
    EXPECT_FALSE(timedOut.httpStatus);
    EXPECT_FALSE(timedOut.cerrno);
}

// Starting again while a load runs returns the native result, here 1, but must not clear the table
// of running loads. If it did, the completion of id 0 would count as unknown and the listener
// would wait forever.
TEST_F(NativeUtilTest, ASecondStartKeepsTheFirstStartsBookkeeping)
{
    Recorder recorder;
    auto loader = makeLoader(recorder);
    loader->load("running", NativeConstants::FILE_TYPE_RAW);
    fake().initResult = 1;
    EXPECT_EQ(bridge.asyncLoaderInit(4), 1);
    EXPECT_EQ(bridge.runningLoads(), 1U);
    fake().complete(0);
    drain.drainPending();
    EXPECT_EQ(recorder.types, std::vector<std::string>{AsyncLoaderEvent::COMPLETE});
}

// Built without the fixture, whose SetUp needs a start that succeeds. The route is what lets
// queued reports reach the loader code, so a start that returns -1 must not leave one behind.
TEST(NativeUtilStartTest, AFailedStartTakesNoReports)
{
    StatusDrain drain;
    testing::FakeNativeUtilExtension extension(drain.queue());
    NativeUtil bridge(extension, drain);
    extension.loader->initResult = -1;
    EXPECT_EQ(bridge.asyncLoaderInit(4), -1);
    EXPECT_EQ(extension.loader->initCalls, std::vector<unsigned>{4});
    EXPECT_FALSE(drain.hasRoute("asyncLoader"));
}

// The loader keeps its own record of listeners so they can be removed by type or all together.
// Removal with nothing recorded is harmless, as the first call shows.
TEST(AsyncLoaderTest, ListenerRecordRemovesByTypeOrAll)
{
    StatusDrain drain;
    testing::FakeNativeUtilExtension extension(drain.queue());
    NativeUtil bridge(extension, drain);
    auto loader = std::make_shared<AsyncLoader>(bridge);
    loader->removeEventListeners();
    std::vector<int> calls;
    const auto a = loader->addEventListener("t", [&](engine::Event&) { calls.push_back(1); });
    loader->addEventListener("t", [&](engine::Event&) { calls.push_back(2); });
    loader->addEventListener("t", [&](engine::Event&) { calls.push_back(3); });
    loader->addEventListener("u", [&](engine::Event&) { calls.push_back(9); });
    // Removes the first of three listeners; the other two keep their order, so the dispatch yields
    // 2 and then 3.
    loader->removeEventListener("t", a);
    loader->dispatchEventWith("t", {});
    EXPECT_EQ(calls, (std::vector<int>{2, 3}));
    loader->removeEventListeners("t");
    EXPECT_EQ(loader->recordedListenerCount("t"), 0U);
    EXPECT_EQ(loader->recordedListenerCount("u"), 1U);
    loader->removeEventListeners();
    loader->dispatchEventWith("t", {});
    loader->dispatchEventWith("u", {});
    // Unchanged, since both types were dispatched again without a listener left.
    EXPECT_EQ(calls, (std::vector<int>{2, 3}));
}

using Reports = std::vector<std::pair<std::string, std::string>>;

// Follows two unpacking jobs over one callback. Ending the first closes it to reports that are
// still queued, while the second job's reports go through the same callback.
TEST_F(NativeUtilTest, UnpackerReportsReachTheCallbackUntilTheJobIsEnded)
{
    Reports got;
    EXPECT_EQ(bridge.resunpackInit(
                  [&](const std::string& code, const std::string& level) { got.emplace_back(code, level); }),
              0);
    auto& unpacker = *extension.resunpack;
    native::Bytes first;
    // Fills in the handle that resunpackEnd later needs to name this job.
    EXPECT_EQ(bridge.resunpackStart(first, "http://h/000001.diff", "/res"), 0);
    EXPECT_EQ(unpacker.starts.back().url, "http://h/000001.diff");
    EXPECT_EQ(unpacker.starts.back().baseDir, "/res");
    unpacker.report("RESUNPACK_PROGRESS_TOTAL", "100");
    unpacker.report("RESUNPACK_FINISHED", "0");
    drain.drainPending();
    // Queued before the end, drained after it: dropped with a trace.
    unpacker.report("RESUNPACK_PROGRESS", "100");
    bridge.resunpackEnd(first);
    native::Bytes second;
    bridge.resunpackStart(second, "http://h/000002.diff", "/res");
    unpacker.report("RESUNPACK_DOWNLOAD_ERROR", "28");
    // The end of a directory removal reaches the same callback, under the code RMDIRS_FINISHED.
    unpacker.rmdirsFinished("0");
    drain.drainPending();
    EXPECT_EQ(got, (Reports{{"RESUNPACK_PROGRESS_TOTAL", "100"},
                            {"RESUNPACK_FINISHED", "0"},
                            {"RESUNPACK_DOWNLOAD_ERROR", "28"},
                            {"RMDIRS_FINISHED", "0"}}));
    EXPECT_EQ(unpacker.ends, std::vector<std::uint64_t>{1});
    // The one line is the trace of the dropped RESUNPACK_PROGRESS report.
    EXPECT_EQ(logged.size(), 1U);
}

// Destroying the unpacker cuts off the callback for the running job and for the directory removal
// alike. The two late reports are each logged instead, which gives the count of 2.
TEST_F(NativeUtilTest, AfterDestroyNoUnpackerReportReachesACallback)
{
    int calls = 0;
    bridge.resunpackInit([&](const std::string&, const std::string&) { ++calls; });
    native::Bytes handle;
    bridge.resunpackStart(handle, "http://h/000001.pack", "/res");
    bridge.resunpackRmdirs("/res");
    EXPECT_EQ(extension.resunpack->rmdirs, std::vector<std::string>{"/res"});
    bridge.resunpackDestroy();
    extension.resunpack->report("RESUNPACK_FINISHED", "0");
    extension.resunpack->rmdirsFinished("0");
    drain.drainPending();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(logged.size(), 2U);
}

// A listener may move the bytes out of the record and keep them; disposing the event afterwards
// frees the record without touching them.
TEST(AsyncLoaderEventTest, DisposeDropsTheRecord)
{
    AsyncLoaderEvent event(AsyncLoaderEvent::COMPLETE, {.data = native::Bytes{1, 2, 3}, .path = "p"});
    native::Bytes kept = std::move(*event.loadData()->data);
    // Moving from an optional leaves it engaged with an emptied value, so the reset is what marks
    // the data as gone.
    event.loadData()->data.reset();
    event.dispose();
    EXPECT_EQ(event.loadData(), nullptr);
    EXPECT_EQ(kept.size(), 3U);
}

} // namespace
} // namespace vesk::external
