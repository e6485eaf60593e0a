/*
 * Runs an AsyncLoaderContext against real files and a local HTTP server. A load returns an id at
 * once and is finished by a worker, which posts a report with that id as its code; the caller then
 * collects the content by id, and doing so releases it. complete() and loadOne() wrap this round
 * trip for a single load. File errors, HTTP statuses and transfer errors arrive in separate fields
 * of LoadContent, and the tests check which one is set.
 */
#include "native/nativeutil/AsyncLoaderContext.hpp"

#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "native/nativeutil/JpegFixture.hpp"
#include "native/support/LoopbackHttpServer.hpp"
#include "native/support/WriteFile.hpp"
#include "support/TempDirectory.hpp"
#include "native/support/ReportWait.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace vesk::native {
namespace {

namespace fs = std::filesystem;
using vesk::testing::LoopbackHttpServer;
using vesk::testing::waitForReport;
using vesk::testing::writeFile;

class AsyncLoaderContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        // Relative load paths are looked up in this folder.
        documents->set(dir.string());
    }
    // Ends the loader while a derived fixture's server still exists. Derived members are destroyed
    // before the base's, so leaving it to the base destructor would be too late.
    void TearDown() override { loader.reset(); }

    std::unique_ptr<AsyncLoaderContext> makeLoader(HttpSettings http = {})
    {
        return std::make_unique<AsyncLoaderContext>(reports, documents, std::move(http));
    }

    // Waits for the load's report and collects its content.
    LoadContent complete(int id)
    {
        const auto report = waitForReport(reports);
        EXPECT_TRUE(report.has_value());
        LoadContent content;
        if (report) {
            EXPECT_EQ(report->context, "asyncLoader");
            EXPECT_EQ(report->code, std::to_string(id));
            EXPECT_EQ(loader->asyncLoaderGetContent(id, content), 0);
            // The report's level repeats the error number as text, so a listener can learn the
            // result before it collects the content.
            EXPECT_EQ(report->level, std::to_string(content.errorNumber));
        }
        return content;
    }

    LoadContent loadOne(const std::string& path, LoadType type, LoadOptions options = {})
    {
        const int id = loader->asyncLoaderLoad(path, static_cast<int>(type), options);
        EXPECT_GE(id, 0);
        return complete(id);
    }

    vesk::testing::TempDirectory tmp{"vesk-loader"};
    // A reference into tmp, which must therefore be declared first.
    const fs::path& dir = tmp.path();
    StatusQueue reports;
    std::shared_ptr<DocumentPath> documents = std::make_shared<DocumentPath>();
    // Built by makeLoader(), which uses the reports and documents above, so this member has to
    // come after them.
    std::unique_ptr<AsyncLoaderContext> loader = makeLoader();
};

TEST_F(AsyncLoaderContextTest, LoadsEachFileTypeOnFourWorkers)
{
    const std::string xml = "<?xml version=\"1.0\"?><board>" + std::string(2000, 'h') + "</board>";
    writeFile(dir / "map.xmlz", ZContainer::write(Bytes(xml.begin(), xml.end())));
    const Bytes pixels{10, 20, 30, 128, 1, 2, 3, 255};
    // Two pixels by one, at four bytes each, match the 8 bytes above.
    writeFile(dir / "cells.rqz", RqzContainer::write(pixels, 2, 1, 0.5F));
    writeFile(dir / "photo.jpg", testing::gradientJpeg(20, 10));
    writeFile(dir / "raw.bin", std::string("raw bytes"));
    ASSERT_EQ(loader->asyncLoaderInit(4), 0);
    // A second start is not an error but answers 1, so the caller can tell that the workers were
    // already running.
    EXPECT_EQ(loader->asyncLoaderInit(4), 1);

    std::map<int, LoadType> started;
    // Three paths are relative to the documents folder and the last is absolute; both kinds must
    // work.
    for (const auto& [path, type] :
         std::vector<std::pair<std::string, LoadType>>{{"map.xmlz", LoadType::Compressed},
                                                       {"cells.rqz", LoadType::Rqz},
                                                       {"photo.jpg", LoadType::Jpeg},
                                                       {(dir / "raw.bin").string(), LoadType::Raw}}) {
        const int id = loader->asyncLoaderLoad(path, static_cast<int>(type), {});
        ASSERT_GE(id, 0);
        // The workers may finish in any order, so the type is looked up by id when a report
        // arrives. Four entries also prove that the ids differ.
        started[id] = type;
    }
    EXPECT_EQ(started.size(), 4U);
    for (int i = 0; i < 4; ++i) {
        const auto report = waitForReport(reports);
        ASSERT_TRUE(report);
        const int id = std::stoi(report->code);
        LoadContent content;
        ASSERT_EQ(loader->asyncLoaderGetContent(id, content), 0);
        EXPECT_EQ(content.errorNumber, 0);
        EXPECT_EQ(loader->asyncLoaderGetContent(id, content), -1) << "released once collected";
        switch (started.at(id)) {
        case LoadType::Compressed:
            EXPECT_EQ(std::string(content.data.begin(), content.data.end()), xml);
            break;
        case LoadType::Rqz:
            EXPECT_EQ(content.data, pixels);
            EXPECT_EQ(content.width, 2);
            EXPECT_EQ(content.height, 1);
            EXPECT_EQ(content.scale, 0.5);
            break;
        case LoadType::Jpeg:
            // A JPEG is unpacked to four bytes a pixel, here 800 bytes, and has a scale of 1.
            EXPECT_EQ(content.data.size(), 20U * 10U * 4U);
            EXPECT_EQ(content.scale, 1.0);
            break;
        default:
            EXPECT_EQ(std::string(content.data.begin(), content.data.end()), "raw bytes");
        }
    }
}

TEST_F(AsyncLoaderContextTest, FailuresCompleteWithOurErrorNumbers)
{
    writeFile(dir / "bad.xmlz", Bytes{0x10, 0, 0, 0x80, 1, 2});
    ASSERT_EQ(loader->asyncLoaderInit(2), 0);
    const LoadContent missing = loadOne("missing.xml", LoadType::Raw);
    EXPECT_EQ(missing.errorNumber, toInt(NativeError::FileOpen));
    // Type 0 goes with a system error number in cerrno; the HTTP tests below see type 1 for
    // transfer errors.
    EXPECT_EQ(missing.cerrtype, 0);
    EXPECT_EQ(missing.cerrno, ENOENT);
    EXPECT_TRUE(missing.data.empty());
    EXPECT_EQ(loadOne("bad.xmlz", LoadType::Compressed).errorNumber, toInt(NativeError::ZBadHeader));
}

TEST_F(AsyncLoaderContextTest, RefusesBeforeStartAndBadTypes)
{
    EXPECT_EQ(loader->asyncLoaderLoad("x", 0, {}), IAsyncLoaderContext::kNotStarted);
    // A refused start leaves the loader unstarted, so the valid call after it still returns 0 and
    // not 1.
    EXPECT_EQ(loader->asyncLoaderInit(0), -1);
    ASSERT_EQ(loader->asyncLoaderInit(1), 0);
    // The type arrives as a plain int, so values outside the enum have to be refused before a
    // worker is used.
    EXPECT_EQ(loader->asyncLoaderLoad("x", 6, {}), IAsyncLoaderContext::kInvalidType);
    EXPECT_EQ(loader->asyncLoaderLoad("x", -1, {}), IAsyncLoaderContext::kInvalidType);
    LoadContent content;
    // An id that was never given out gets the same answer as one already collected.
    EXPECT_EQ(loader->asyncLoaderGetContent(12345, content), -1);
}

TEST_F(AsyncLoaderContextTest, EveryWorkerBusyAnswersBusyAndIdsStayUnique)
{
    LoopbackHttpServer server;
    server.route("/stall", {200, "", std::nullopt, true});
    writeFile(dir / "a.txt", std::string("a"));
    // With a single worker, one unfinished load is enough to occupy them all.
    ASSERT_EQ(loader->asyncLoaderInit(1), 0);
    const int first = loader->asyncLoaderLoad("a.txt", 0, {});
    ASSERT_GE(first, 0);
    (void)complete(first);
    const int stalled = loader->asyncLoaderLoad(server.url("/stall"), 4, {});
    EXPECT_GT(stalled, first);
    // A load that finds no free worker is turned away at once and not queued, so the caller has to
    // try again.
    EXPECT_EQ(loader->asyncLoaderLoad("a.txt", 0, {}), IAsyncLoaderContext::kBusy);
    // Destroying aborts the stalled transfer instead of waiting for it.
    EXPECT_EQ(loader->asyncLoaderDestroy(), 0);
}

class HttpLoadTest : public AsyncLoaderContextTest {
protected:
    void SetUp() override
    {
        AsyncLoaderContextTest::SetUp();
        // Replaces the base fixture's loader before it is started. The one-second low speed limit
        // lets the stall test finish quickly.
        loader = makeLoader({.connectTimeoutSeconds = 5, .lowSpeedTimeSeconds = 1});
        ASSERT_EQ(loader->asyncLoaderInit(4), 0);
        server.route("/config", {200, "config body", "\"v1\"", false});
        server.route("/plain", {200, "plain body", std::nullopt, false});
        server.route("/unavailable", {503, "busy", std::nullopt, false});
        server.route("/stall", {200, "", std::nullopt, true});
    }
    LoopbackHttpServer server;
};

TEST_F(HttpLoadTest, EtagComesWithTheBodyOnlyWhenTheResponseHasOne)
{
    const LoadContent tagged = loadOne(server.url("/config"), LoadType::HttpRaw);
    EXPECT_EQ(tagged.errorNumber, 0);
    EXPECT_EQ(tagged.httpStatus, 200);
    // The tag keeps its quotes, so it can be sent back unchanged as the etag option.
    EXPECT_EQ(tagged.etag, "\"v1\"");
    EXPECT_EQ(std::string(tagged.data.begin(), tagged.data.end()), "config body");
    // Without the etag option the request must carry no condition, or the server could answer
    // without a body.
    EXPECT_FALSE(server.lastHeader("/config", "if-none-match"));

    const LoadContent untagged = loadOne(server.url("/plain"), LoadType::HttpRaw);
    EXPECT_EQ(untagged.httpStatus, 200);
    EXPECT_FALSE(untagged.etag.has_value());
}

TEST_F(HttpLoadTest, EtagOptionIsSentAsIfNoneMatchAndGets304)
{
    // The tag matches the one on the route, so the server answers 304 with no body. That counts as
    // a success, and the caller goes on using its own copy.
    const LoadContent content = loadOne(server.url("/config"), LoadType::HttpRaw, {.etag = "\"v1\""});
    EXPECT_EQ(server.lastHeader("/config", "if-none-match"), "\"v1\"");
    EXPECT_EQ(content.errorNumber, 0);
    EXPECT_EQ(content.httpStatus, 304);
    EXPECT_TRUE(content.data.empty());
}

TEST_F(HttpLoadTest, ErrorStatusesArriveAsStatuses)
{
    // This path has no route on the server.
    EXPECT_EQ(loadOne(server.url("/missing"), LoadType::HttpRaw).httpStatus, 404);
    const LoadContent unavailable = loadOne(server.url("/unavailable"), LoadType::HttpRaw);
    // An HTTP error status is still a completed transfer, so the error number stays 0 and the
    // caller must look at httpStatus as well.
    EXPECT_EQ(unavailable.errorNumber, 0);
    EXPECT_EQ(unavailable.httpStatus, 503);
}

TEST_F(HttpLoadTest, TransferFailuresCarryTheCurlCode)
{
    // Nothing listens on this port, so the connection is refused.
    const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x";
    const LoadContent refused = loadOne(closed, LoadType::HttpRaw);
    EXPECT_EQ(refused.cerrtype, 1);
    // For type 1 the error number is curl's own code: 7 means that it could not connect, and 28
    // below that the operation timed out.
    EXPECT_EQ(refused.errorNumber, 7);

    const LoadContent stalled = loadOne(server.url("/stall"), LoadType::HttpRaw);
    EXPECT_EQ(stalled.cerrtype, 1);
    EXPECT_EQ(stalled.errorNumber, 28);

    // Local files must not be readable through an HTTP load. The exact code is left open; any
    // error will do.
    const LoadContent scheme = loadOne("file:///etc/hostname", LoadType::HttpRaw);
    EXPECT_EQ(scheme.cerrtype, 1);
    EXPECT_NE(scheme.errorNumber, 0);
}

TEST_F(HttpLoadTest, RedirectsStayOnHttpAndEndAfterFive)
{
    server.route("/moved", {301, "", std::nullopt, false, "/plain"});
    const LoadContent moved = loadOne(server.url("/moved"), LoadType::HttpRaw);
    EXPECT_EQ(moved.httpStatus, 200);
    EXPECT_EQ(std::string(moved.data.begin(), moved.data.end()), "plain body");

    server.route("/loop", {302, "", std::nullopt, false, "/loop"});
    const LoadContent loop = loadOne(server.url("/loop"), LoadType::HttpRaw);
    EXPECT_EQ(loop.cerrtype, 1);
    EXPECT_EQ(loop.errorNumber, 47) << "too many redirects";
    // The first request plus five followed redirects make six; the sixth redirect is the one
    // refused.
    EXPECT_EQ(server.requestCount("/loop"), 6);

    // The scheme limit has to hold for redirect targets too, not just for the address the caller
    // passed. Otherwise a server could make the loader read a local file.
    server.route("/to-file", {302, "", std::nullopt, false, "file:///etc/hostname"});
    const LoadContent toFile = loadOne(server.url("/to-file"), LoadType::HttpRaw);
    EXPECT_EQ(toFile.cerrtype, 1);
    EXPECT_NE(toFile.errorNumber, 0);
    EXPECT_TRUE(toFile.data.empty());
}

TEST_F(HttpLoadTest, ZBodyIsDecoded)
{
    const std::string xml = "<config/>";
    const Bytes z = ZContainer::write(Bytes(xml.begin(), xml.end()));
    // Built from a range, so that zero bytes in the packed data do not cut the body short.
    server.route("/config.xmlz", {200, std::string(z.begin(), z.end()), std::nullopt, false});
    // This type unpacks the body after the transfer, so the caller receives the XML and not the
    // container's bytes.
    const LoadContent content = loadOne(server.url("/config.xmlz"), LoadType::HttpZ);
    EXPECT_EQ(content.errorNumber, 0);
    EXPECT_EQ(std::string(content.data.begin(), content.data.end()), xml);
}

} // namespace
} // namespace vesk::native
