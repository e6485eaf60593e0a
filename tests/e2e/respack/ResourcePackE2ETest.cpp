/*
 * Runs the whole resource update from packing to unpacking: three small trees are packed once,
 * each test serves its own copy of the packs from an in-process devserver, and the native unpacker
 * fetches them by URL into a resource directory. The plain tests compare that directory with the
 * source tree of the expected version. The fault cases share one test body; each arranges its
 * fault after version 1 is installed, then names the pack to fetch. They expect the matching error
 * report last, with version 1 unchanged and no staging directory left behind.
 */
#include "devserver/DevServer.hpp"
#include "e2e/PackContent.hpp"
#include "devserver/support/DevClient.hpp"
#include "native/nativeutil/resunpack/ResunpackCodes.hpp"
#include "native/nativeutil/resunpack/ResunpackContext.hpp"
#include "native/nativeutil/resunpack/PackFixture.hpp"
#include "native/support/TempTree.hpp"
#include "native/support/UnpackRun.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using namespace native::resunpack;

using Tree = std::map<std::string, std::string>;

const Tree kV1{{"ui/top/image/top.jpg", "top one"},
               {"common/background/COMMON_BACKGROUND1.jpg", std::string(70'000, 'b')},
               {"sspj/START/START.sspjz", "start project"},
               {"old/gone.txt", "gone in 2"},
               {"sound/se_001.mp3", std::string(300'000, 's')}};
const Tree kV2{{"ui/top/image/top.jpg", "top two"},
               {"common/background/COMMON_BACKGROUND1.jpg", std::string(70'000, 'b')},
               {"sspj/START/START.sspjz", "start project"},
               {"sound/se_001.mp3", std::string(300'000, 's')},
               {"ui/top/image/top_event.jpg", "added in 2, gone in 3"}};
const Tree kV3{{"ui/top/image/top.jpg", "top three"},
               {"common/background/COMMON_BACKGROUND1.jpg", std::string(70'000, 'c')},
               {"sspj/START/START.sspjz", "start project, parts completed"},
               {"sound/se_001.mp3", std::string(300'000, 's')}};

// Three resource versions laid out as vesk-content build writes them (res/<id>, versions.json),
// packed once by the content tool's pack command.
class BuiltContent {
public:
    BuiltContent()
    {
        // The binding called tree hides the member function of that name inside the loop, hence
        // this->tree(id).
        for (const auto& [id, tree] : {std::pair{1, kV1}, {2, kV2}, {3, kV3}}) {
            testing::writeTree(this->tree(id), tree);
        }
        testing::writeTree(
            dir_ / "out/res",
            {{"versions.json", R"({"format": "vesk-content-res", "version": 1, "versions": [1, 2, 3]})"}});
        // Must come last, since it packs what the steps above wrote to out/res.
        e2e::packContent(dir_ / "packs", dir_ / "out/res");
    }

    [[nodiscard]] fs::path tree(int id) const { return dir_ / "out/res" / std::to_string(id); }
    [[nodiscard]] fs::path packs() const { return dir_ / "packs"; }

private:
    testing::TempDirectory dir_{"respack-content"};
};

// Built on first use and shared by every test in the process, so tests copy from it and must not
// write into it.
const BuiltContent& built()
{
    static const BuiltContent content;
    return content;
}

// The content tool's packs of three versions, served by the devserver, unpacked by the native
// unpacker into a resource directory.
class ResourcePackE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir_.path());
        // A private copy, because unsafePack adds a file to this directory and the shared packs
        // must stay as built.
        fs::copy(built().packs(), dir_ / "packs", fs::copy_options::recursive);
        devserver::DevServerOptions options;
        options.respackDir = (dir_ / "packs").string();
        // The status_500 case sets its fault through an /_admin path.
        options.admin = true;
        server_ = std::make_unique<devserver::DevServer>(options);
        server_->start();
        useContext({});
    }

    // Replaces the unpacker's context. The two timeouts are set over whatever the caller passed,
    // so a stalled transfer cannot hold a test up for long; other options are kept.
    void useContext(ResunpackOptions options)
    {
        options.http.connectTimeoutSeconds = 5;
        options.http.lowSpeedTimeSeconds = 1;
        // Destroys the old context before the new one is made on the same queue. The assignment
        // alone would build the new one first, and both would exist for a moment.
        context_.reset();
        context_ = std::make_unique<ResunpackContext>(queue_, std::move(options));
    }

    [[nodiscard]] std::string url(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(server_->port()) + "/respack/" + name;
    }

    // The resource directory holding the tree of a version.
    void installVersion(int id) const { fs::copy(built().tree(id), base_, fs::copy_options::recursive); }

    std::vector<native::StatusReport> unpack(const std::string& name)
    {
        return testing::runUnpack(*context_, queue_, url(name), base_, (dir_ / "missing").string());
    }

    // Counts rather than looking at the last report only, so a second FINISHED, or one sent before
    // an error, is noticed.
    [[nodiscard]] int finishedCount(const std::vector<native::StatusReport>& reports) const
    {
        return static_cast<int>(std::count_if(reports.begin(), reports.end(),
                                              [](const auto& report) { return report.code == FINISHED; }));
    }

    [[nodiscard]] bool stagingLeft() const
    {
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            // True only for names that begin with the prefix: rfind from position 0 can match
            // nowhere else. Staging directories are looked for beside base_, not inside it.
            if (entry.path().filename().string().rfind(".res.resunpack-", 0) == 0) {
                return true;
            }
        }
        return false;
    }

    // Order matters here: base_ is initialised from dir_, and destruction runs in reverse, so the
    // context goes before the server and the queue, and the directory goes last.
    testing::TempDirectory dir_{"respack-e2e"};
    std::string base_ = (dir_ / "res").string();
    native::StatusQueue queue_;
    std::unique_ptr<devserver::DevServer> server_;
    std::unique_ptr<ResunpackContext> context_;
};

TEST_F(ResourcePackE2ETest, TheFullPackGivesTheLatestTreeByteForByte)
{
    // Nothing has created base_ yet, so the whole tree must come from the pack.
    const auto reports = unpack("000003.pack");
    EXPECT_EQ(finishedCount(reports), 1);
    EXPECT_EQ(reports.back().code, FINISHED);
    EXPECT_EQ(testing::readTree(base_), testing::readTree(built().tree(3)));
    EXPECT_FALSE(stagingLeft());
    EXPECT_EQ(server_->packs().requestCount("/respack/000003.pack"), 1);
}

TEST_F(ResourcePackE2ETest, BothDiffsOnTheFirstTreeGiveTheLatestAndTheLastAgainChangesNothing)
{
    installVersion(1);
    EXPECT_EQ(unpack("000001.diff").back().code, FINISHED);
    EXPECT_EQ(testing::readTree(base_), testing::readTree(built().tree(2)));
    EXPECT_EQ(unpack("000002.diff").back().code, FINISHED);
    EXPECT_EQ(testing::readTree(base_), testing::readTree(built().tree(3)));
    // The tree is already at version 3, so this applies the diff from 2 to 3 to files that have
    // its changes.
    EXPECT_EQ(unpack("000002.diff").back().code, FINISHED);
    EXPECT_EQ(testing::readTree(base_), testing::readTree(built().tree(3)));
    EXPECT_FALSE(stagingLeft());
}

struct Fault {
    std::string name;
    // Sets the fault up and returns the pack to fetch.
    std::function<std::string(ResourcePackE2ETest&, devserver::DevServer&, const fs::path& packs)> arrange;
    const char* code;
    std::string level; // empty: any level
};

// The using declaration makes the protected useContext public, so that the no_space lambda, which
// is no member, can call it.
class ResourcePackFaultTest : public ResourcePackE2ETest, public ::testing::WithParamInterface<Fault> {
public:
    using ResourcePackE2ETest::useContext;
};

TEST_P(ResourcePackFaultTest, EndsInOneReportWithTheOldTreeIntactAndNoStaging)
{
    installVersion(1);
    const auto before = testing::readTree(base_);
    const auto name = GetParam().arrange(*this, *server_, dir_ / "packs");
    const auto reports = unpack(name);
    EXPECT_EQ(reports.back().code, GetParam().code);
    if (!GetParam().level.empty()) {
        EXPECT_EQ(reports.back().level, GetParam().level);
    }
    EXPECT_EQ(finishedCount(reports), 0);
    EXPECT_EQ(testing::readTree(base_), before);
    EXPECT_FALSE(stagingLeft());
    // From base_, which is dir_/res, both "../x" and "a/../../x" would land on dir_/x.
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

devserver::PackFault faultWith(const std::function<void(devserver::PackFault&)>& set)
{
    devserver::PackFault fault;
    set(fault);
    return fault;
}

// The full pack with a fault, set in process.
auto onFullPack(std::function<void(devserver::PackFault&, std::uint64_t size)> set)
{
    // The cases are built before any fixture exists, so the setter is only stored here. The size
    // is read and the fault set when the test calls arrange.
    return [set = std::move(set)](ResourcePackE2ETest&, devserver::DevServer& server, const fs::path& packs) {
        const auto size = fs::file_size(packs / "000003.pack");
        server.packs().setFault("/respack/000003.pack",
                                faultWith([&](devserver::PackFault& fault) { set(fault, size); }));
        return std::string("000003.pack");
    };
}

// A pack made byte by byte, with an entry the writer refuses to write.
auto unsafePack(const std::string& entry)
{
    return [entry](ResourcePackE2ETest&, devserver::DevServer&, const fs::path& packs) {
        // The good entry comes first, so the unchanged tree also shows that fine.txt was not
        // installed before the bad name was met. The temporary stream closes at the end of this
        // statement, so the file is complete before its name is returned.
        std::ofstream(packs / "000090.pack", std::ios::binary)
            << testing::Crafted().put("fine.txt", "fine").put(entry, "escaped").text();
        return std::string("000090.pack");
    };
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ResourcePackFaultTest,
    ::testing::Values(
        Fault{"status_500",
              [](ResourcePackE2ETest&, devserver::DevServer& server, const fs::path&) {
                  (void)devserver::test::httpGet(
                      server.port(), "/_admin/respack-fault?path=/respack/000003.pack&status=500");
                  return std::string("000003.pack");
              },
              HTTP_STATUS_CODE, "500"},
        Fault{"status_404", [](auto&, auto&, const auto&) { return std::string("000099.pack"); },
              HTTP_STATUS_CODE, "404"},
        Fault{"cut_mid_body", onFullPack([](auto& f, std::uint64_t size) { f.cutAfter = size / 2; }),
              DOWNLOAD_ERROR, "18"},
        Fault{"stall", onFullPack([](auto& f, std::uint64_t size) { f.stallAfter = size / 2; }),
              DOWNLOAD_ERROR, "28"},
        Fault{"truncated", onFullPack([](auto& f, std::uint64_t size) { f.truncateTo = size / 2; }),
              STREAM_SHORT_ERROR, ""},
        Fault{"trailing_bytes", onFullPack([](auto& f, std::uint64_t) { f.trailing = 16; }),
              EXCESSIVE_DATA_ERROR, ""},
        Fault{"flipped_byte", onFullPack([](auto& f, std::uint64_t size) { f.flipAt = size - 2; }),
              STREAM_ERROR, ""},
        Fault{"no_space",
              [](ResourcePackE2ETest& test, devserver::DevServer&, const fs::path&) {
                  // Every write fails as on a full disk, without needing one.
                  ResunpackOptions options;
                  options.writeFile = [](int, const void*, std::size_t) -> ssize_t {
                      errno = ENOSPC;
                      return -1;
                  };
                  // The cast holds because only ResourcePackFaultTest runs these cases and passes
                  // itself to arrange.
                  static_cast<ResourcePackFaultTest&>(test).useContext(std::move(options));
                  return std::string("000003.pack");
              },
              PARSE_ERROR, "3"},
        Fault{"name_dotdot", unsafePack("../x"), PARSE_ERROR, "7"},
        Fault{"name_absolute", unsafePack("/etc/x"), PARSE_ERROR, "7"},
        Fault{"name_climbing", unsafePack("a/../../x"), PARSE_ERROR, "7"},
        Fault{"name_nul", unsafePack(std::string("a\0b", 3)), PARSE_ERROR, "7"},
        Fault{"name_too_long", unsafePack(std::string(1100, 'x')), PARSE_ERROR, "7"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return info.param.name; });

TEST_F(ResourcePackE2ETest, AThrottledPackStillArrivesWithProgressOnTheWay)
{
    // About 100 bytes every 50 ms: the 1.8 KB pack comes in many pieces, so a late thread on a loaded
    // machine still sees some of them apart.
    server_->packs().setFault("/respack/000003.pack", faultWith([](auto& f) { f.throttle = 2'000; }));
    const auto reports = unpack("000003.pack");
    EXPECT_EQ(reports.back().code, FINISHED);
    const auto progress = std::count_if(reports.begin(), reports.end(),
                                        [](const auto& report) { return report.code == PROGRESS; });
    EXPECT_GE(progress, 2);
    EXPECT_EQ(testing::readTree(base_), testing::readTree(built().tree(3)));
}

} // namespace
} // namespace vesk
