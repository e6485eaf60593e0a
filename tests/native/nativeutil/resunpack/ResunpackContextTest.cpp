/*
 * Runs a ResunpackContext against packs served over loopback HTTP and checks both the reports it
 * queues and the tree it leaves on disk. A typical test routes a body on the server, starts a job
 * on its URL and reads the queue up to the terminal report. Options given to makeContext replace
 * the write and sync calls or shorten timeouts, which stages a full disk, a stall or a record of
 * the sync order. Trees are compared as maps through readTree and withFolders, while besideBase
 * shows whether staging was left next to the resource directory.
 */
#include "native/nativeutil/resunpack/ResunpackContext.hpp"

#include "native/nativeutil/resunpack/ResunpackCodes.hpp"
#include "native/nativeutil/resunpack/PackFixture.hpp"
#include "native/support/LoopbackHttpServer.hpp"
#include "native/support/ReportWait.hpp"
#include "native/support/UnpackRun.hpp"
#include "native/support/TempTree.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>

namespace vesk::native::resunpack {
namespace {

using testing::Crafted;
using testing::makePack;
using testing::readTree;
using testing::TempDirectory;
using testing::writeTree;
using Tree = std::map<std::string, std::string>;

const Tree kVersion1{{"ui/top/image/top.jpg", "top v1"}, {"xml/a.xml", "<a/>"}, {"old/gone.txt", "bye"}};
const Tree kVersion2{{"ui/top/image/top.jpg", "top v2"}, {"xml/a.xml", "<a/>"}, {"new/b.txt", "hello"}};

// Adds an entry with content "/" for each parent folder, so that a stray or missing folder fails a
// comparison too. "ui/top/image/top.jpg" adds "ui", "ui/top" and "ui/top/image"; a name without a
// slash adds nothing.
Tree withFolders(const Tree& files)
{
    Tree tree;
    for (const auto& [name, content] : files) {
        tree[name] = content;
        for (auto slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
            tree[name.substr(0, slash)] = "/";
        }
    }
    return tree;
}

class ResunpackContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_.path());
        makeContext({});
    }

    void makeContext(ResunpackOptions options)
    {
        // Destroys the old context before the new one is built. Assignment alone would construct
        // the new one first, and for a moment two contexts would share the queue.
        context_.reset();
        context_ = std::make_unique<ResunpackContext>(queue_, std::move(options));
    }

    std::vector<StatusReport> unpack(const std::string& url)
    {
        return testing::runUnpack(*context_, queue_, url, base_, (dir_ / "no-such-tree").string());
    }

    // The path names a tree that no test here creates, so the removal used as a marker in the
    // queue changes nothing on disk.
    void expectNothingMoreBefore()
    {
        testing::expectRmdirsNext(*context_, queue_, (dir_ / "no-such-tree").string());
    }

    // Lists the direct entries of the temporary directory. The iteration order is unspecified, so
    // exact comparisons work here because they expect the single entry "res".
    [[nodiscard]] std::vector<std::string> besideBase() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::string serve(const std::string& path, const std::string& body, int status = 200)
    {
        server_.route(path, {status, body});
        return server_.url(path);
    }

    // Members are destroyed in reverse order, so context_ goes first, while the queue, server and
    // directory that its job works with still exist. Keep it last, and keep base_ after dir_, from
    // which it is initialised.
    StatusQueue queue_;
    testing::LoopbackHttpServer server_;
    TempDirectory dir_{"resunpack"};
    std::string base_ = dir_ / "res";
    std::unique_ptr<ResunpackContext> context_;
};

TEST_F(ResunpackContextTest, FullPackReplacesTheTreeWithProgressAndLeavesNoStaging)
{
    writeTree(base_, kVersion1);
    const auto pack = makePack(PackKind::Full, 2, kVersion2);
    const auto reports = unpack(serve("/respack/000002.pack", pack));
    // Stops the test before size() - 2 below could wrap around on a short list.
    ASSERT_GE(reports.size(), 3U);
    EXPECT_EQ(reports.front().code, PROGRESS_TOTAL);
    EXPECT_EQ(reports.front().level, std::to_string(pack.size()));
    EXPECT_EQ(reports[reports.size() - 2].code, PROGRESS);
    EXPECT_EQ(reports[reports.size() - 2].level, std::to_string(pack.size()));
    EXPECT_EQ(reports.back().code, FINISHED);
    // old/gone.txt is not in the pack, so equality shows that a full pack replaces the tree and
    // does not merge into it.
    EXPECT_EQ(readTree(base_), withFolders(kVersion2));
    EXPECT_EQ(besideBase(), std::vector<std::string>{"res"});
}

TEST_F(ResunpackContextTest, FullPackMakesAMissingBase)
{
    // Neither "deep" nor "res" exists yet, so the job has to make the parent as well.
    base_ = dir_ / "deep/res";
    const auto reports = unpack(serve("/p.pack", makePack(PackKind::Full, 1, kVersion1)));
    EXPECT_EQ(reports.back().code, FINISHED);
    EXPECT_EQ(readTree(base_), withFolders(kVersion1));
}

TEST_F(ResunpackContextTest, DiffPutsWholeFilesThenDeletesAndAppliedTwiceChangesNothing)
{
    // xml/a.xml is not in the diff and must survive from version 1. On the second run "old" is
    // already gone and the puts carry identical content, so deleting a missing name must not count
    // as a failure.
    writeTree(base_, kVersion1);
    const auto url = serve(
        "/respack/000001.diff",
        makePack(PackKind::Diff, 2, {{"ui/top/image/top.jpg", "top v2"}, {"new/b.txt", "hello"}}, {"old"}));
    EXPECT_EQ(unpack(url).back().code, FINISHED);
    EXPECT_EQ(readTree(base_), withFolders(kVersion2));
    EXPECT_EQ(unpack(url).back().code, FINISHED);
    EXPECT_EQ(readTree(base_), withFolders(kVersion2));
    EXPECT_EQ(besideBase(), std::vector<std::string>{"res"});
}

TEST_F(ResunpackContextTest, DiffReplacesLinksInTheWayAndNeverWritesThroughThem)
{
    const TempDirectory outside("outside");
    writeTree(outside.path(), {{"keep.txt", "outside"}});
    std::filesystem::create_directories(base_);
    // Writing ui/a.txt through this link would create a.txt in the outside directory, and writing
    // top.txt through the next one would overwrite keep.txt. The last comparison catches both.
    std::filesystem::create_directory_symlink(outside.path(), dir_ / "res/ui");
    std::filesystem::create_symlink(outside / "keep.txt", dir_ / "res/top.txt");
    const auto url = serve("/d.diff", makePack(PackKind::Diff, 2, {{"ui/a.txt", "a"}, {"top.txt", "t"}}));
    EXPECT_EQ(unpack(url).back().code, FINISHED);
    EXPECT_EQ(readTree(base_), withFolders({{"ui/a.txt", "a"}, {"top.txt", "t"}}));
    EXPECT_EQ(readTree(outside.path()), (Tree{{"keep.txt", "outside"}}));
}

struct Refusal {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    std::string name;
    // Takes the server as an argument because the parameters are built before a fixture exists;
    // the route can only be added once the test runs.
    std::function<std::string(testing::LoopbackHttpServer&)> url;
    const char* code;
    std::string level;
};

class ResunpackRefusalTest : public ResunpackContextTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ResunpackRefusalTest, EndsInOneReportWithTheOldTreeIntactAndNothingOutside)
{
    writeTree(base_, kVersion1);
    const auto reports = unpack(GetParam().url(server_));
    EXPECT_EQ(reports.back().code, GetParam().code);
    EXPECT_EQ(reports.back().level, GetParam().level);
    EXPECT_EQ(readTree(base_), withFolders(kVersion1));
    // Catches names that climb out: "../x" and "a/../../x", resolved against a directory beside or
    // at the base, would both leave an "x" here.
    EXPECT_EQ(besideBase(), std::vector<std::string>{"res"});
}

// Owns the body by value, because the returned function is called long after this one has
// returned.
std::function<std::string(testing::LoopbackHttpServer&)> served(std::string body, int status = 200)
{
    return [body = std::move(body), status](testing::LoopbackHttpServer& server) {
        server.route("/x.pack", {status, body});
        return server.url("/x.pack");
    };
}

// Puts a good entry ahead of the bad name, so the refusal comes when part of the pack is already
// acceptable, and the old tree must still be untouched.
std::string unsafe(const std::string& name)
{
    return Crafted().put("ok.txt", "fine").put(name, "escaped").text();
}

// The name with a NUL is built with an explicit length of 3, since a plain literal would end at
// "a". The trailing_bytes row is a complete valid pack plus one byte, which separates excess data
// from a parse error.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ResunpackRefusalTest,
    ::testing::Values(Refusal{"status_404", served("missing", 404), HTTP_STATUS_CODE, "404"},
                      Refusal{"status_500", served("", 500), HTTP_STATUS_CODE, "500"},
                      Refusal{"name_dotdot", served(unsafe("../x")), PARSE_ERROR, "7"},
                      Refusal{"name_absolute", served(unsafe("/etc/x")), PARSE_ERROR, "7"},
                      Refusal{"name_climbing", served(unsafe("a/../../x")), PARSE_ERROR, "7"},
                      Refusal{"name_nul", served(unsafe(std::string("a\0b", 3))), PARSE_ERROR, "7"},
                      Refusal{"name_too_long", served(unsafe(std::string(300, 'n'))), PARSE_ERROR, "7"},
                      Refusal{"bad_magic", served("NOTAPACK" + std::string(40, '\0')), PARSE_ERROR, "1"},
                      Refusal{"trailing_bytes", served(makePack(PackKind::Full, 1, kVersion2) + "x"),
                              EXCESSIVE_DATA_ERROR, "2"},
                      Refusal{"no_server",
                              [](testing::LoopbackHttpServer&) {
                                  // closedPort has just released this port, so no listener of this
                                  // server answers there.
                                  return "http://127.0.0.1:" +
                                         std::to_string(testing::LoopbackHttpServer::closedPort()) + "/x";
                              },
                              DOWNLOAD_ERROR, "7"},
                      Refusal{"not_http",
                              [](testing::LoopbackHttpServer&) { return std::string("file:///etc/passwd"); },
                              INIT_ERROR, "3"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(ResunpackContextTest, AFullDiskIsParseErrorThreeAndLeavesTheOldTree)
{
    writeTree(base_, kVersion1);
    // Stands in for the write call and fails each time as a full disk would, with -1 and errno
    // set, so no real disk has to be filled.
    makeContext({.writeFile = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    }});
    const auto reports = unpack(serve("/full.pack", makePack(PackKind::Full, 2, kVersion2)));
    EXPECT_EQ(reports.back().code, PARSE_ERROR);
    EXPECT_EQ(reports.back().level, "3");
    EXPECT_EQ(readTree(base_), withFolders(kVersion1));
    EXPECT_EQ(besideBase(), std::vector<std::string>{"res"});
}

// The seam over the unpacker's syncs puts each one into the report queue, so that its order
// against the job's reports shows: "sync" with where it synced (the staging tree, the resource
// directory "res" or its parent) and whether the new tree was in place by then.
TEST_F(ResunpackContextTest, TheNewFilesAndTheirMoveAreOnDiskBeforeTheJobFinishes)
{
    struct Case {
        const char* name;
        PackKind kind;
        Tree puts;
        std::vector<std::string> deletes;
        // The minimum that must be synced while the old tree is still in place. Further syncs are
        // allowed, as the checks below test for inclusion and not equality.
        std::set<std::string> stagedSyncs;
        std::set<std::string> movedSyncs;
    };
    // Shared by both cases, since both packs put top.jpg and new/b.txt. Only the full pack also
    // carries xml/a.xml, so its folder and file are added to that set alone.
    const std::set<std::string> stagedFolders{"staging", "staging/new", "staging/ui", "staging/ui/top",
                                              "staging/ui/top/image"};
    std::set<std::string> fullStaged = stagedFolders;
    fullStaged.insert(
        {"staging/xml", "staging/xml/a.xml", "staging/new/b.txt", "staging/ui/top/image/top.jpg"});
    std::set<std::string> diffStaged = stagedFolders;
    diffStaged.insert({"staging/new/b.txt", "staging/ui/top/image/top.jpg"});
    const std::vector<Case> cases{
        {"full", PackKind::Full, kVersion2, {}, fullStaged, {"parent"}},
        // The folders whose entries the move changes: where files came in or went.
        {"diff",
         PackKind::Diff,
         {{"ui/top/image/top.jpg", "top v2"}, {"new/b.txt", "hello"}},
         {"old"},
         diffStaged,
         {"res", "res/new", "res/ui/top/image"}},
    };
    // The links under /proc/self/fd give resolved paths. Without canonical, a temporary directory
    // reached through a symlink would not match as a prefix.
    const std::string parent = std::filesystem::canonical(dir_.path()).string();
    // Turns a descriptor into a fixed label by cutting the parent and hiding the variable suffix
    // of the staging name. With parent "/tmp/t", "/tmp/t/.res.resunpack-Ab12Cd/new" becomes
    // "staging/new", while "/tmp/t/res/new" becomes "res/new".
    const auto where = [parent](int fd) {
        std::string path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
        if (path == parent) {
            return std::string("parent");
        }
        path = path.substr(parent.size() + 1);
        if (path.starts_with(".res.resunpack-")) {
            const auto slash = path.find('/');
            return "staging" + (slash == std::string::npos ? "" : path.substr(slash));
        }
        return path;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start from version 1. A new/b.txt left by the case before would mark all
        // syncs as "moved" from the start.
        std::filesystem::remove_all(base_);
        writeTree(base_, kVersion1);
        makeContext({.sync = [&](int fd) {
            // new/b.txt belongs to version 2 only, so its presence under the base tells that the
            // move has reached it.
            const bool moved = std::filesystem::exists(base_ + "/new/b.txt");
            queue_.push({"sync", where(fd), moved ? "moved" : "staged"});
            return ::fsync(fd);
        }});
        Bytes handle;
        ASSERT_EQ(
            context_->resunpackStart(
                handle, serve("/" + std::string(c.name), makePack(c.kind, 2, c.puts, c.deletes)), base_),
            0);
        std::set<std::string> staged;
        std::set<std::string> moved;
        std::string end;
        // Ends at the terminal report or when no report comes; then end stays empty and the check
        // for FINISHED fails. Syncs queued after the terminal report are not collected, so a
        // required one that comes too late is missing from its set.
        while (const auto report = testing::waitForReport(queue_)) {
            if (report->context != "sync") {
                if (testing::isTerminalReport(report->code)) {
                    end = report->code;
                    break;
                }
                continue;
            }
            if (report->level == "staged") {
                EXPECT_TRUE(moved.empty()) << report->code << " synced after the move";
                staged.insert(report->code);
            } else {
                moved.insert(report->code);
            }
        }
        EXPECT_EQ(end, FINISHED);
        EXPECT_EQ(readTree(base_), withFolders(kVersion2));
        // std::includes needs sorted ranges, which std::set provides.
        EXPECT_TRUE(std::includes(staged.begin(), staged.end(), c.stagedSyncs.begin(), c.stagedSyncs.end()))
            << "synced before the move: " << ::testing::PrintToString(staged);
        EXPECT_TRUE(std::includes(moved.begin(), moved.end(), c.movedSyncs.begin(), c.movedSyncs.end()))
            << "synced after the move, before the end: " << ::testing::PrintToString(moved);
        (void)context_->resunpackEnd(handle);
        expectNothingMoreBefore();
    }
}

TEST_F(ResunpackContextTest, AStallEndsAsADownloadErrorAndALeftoverStagingGoesAtTheNextJob)
{
    // Shortens the low-speed limit to one second, so the stalled transfer ends by itself soon.
    makeContext({.http = {.connectTimeoutSeconds = 5, .lowSpeedTimeSeconds = 1}});
    // Only the leftover staging is created, not a tree at base_. The final check still expects
    // "res", so the job is to have made the directory even though its download failed.
    writeTree(dir_.path(), {{".res.resunpack-Ab12Cd/junk", "left by a killed run"}});
    server_.route("/stall.pack", {200, "", std::nullopt, true});
    const auto reports = unpack(server_.url("/stall.pack"));
    EXPECT_EQ(reports.back().code, DOWNLOAD_ERROR);
    EXPECT_EQ(reports.back().level, "28");
    EXPECT_EQ(besideBase(), std::vector<std::string>{"res"});
}

TEST_F(ResunpackContextTest, StartRefusesAUsedHandleAndASecondJob)
{
    // A stalled response keeps the first job running for as long as the test needs the context to
    // be busy.
    server_.route("/stall.pack", {200, "", std::nullopt, true});
    Bytes first;
    EXPECT_EQ(context_->resunpackStart(first, server_.url("/stall.pack"), base_), 0);
    Bytes second;
    EXPECT_EQ(context_->resunpackStart(second, server_.url("/stall.pack"), base_), init::BUSY);
    // The first job is still running here, so expecting HANDLE_USED and not BUSY also fixes the
    // order of the two tests: the handle is looked at first.
    Bytes used{1};
    EXPECT_EQ(context_->resunpackStart(used, server_.url("/stall.pack"), base_), init::HANDLE_USED);
    // Refusals are reported in call order under the name derived from each handle. jobOf is
    // dereferenced, so both handles must name a job even after a refused start.
    for (const auto* handle : {&second, &used}) {
        const auto report = testing::waitForReport(queue_);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->context, IResunpackContext::jobContextName(*IResunpackContext::jobOf(*handle)));
        EXPECT_EQ(report->code, INIT_ERROR);
    }
    EXPECT_EQ(context_->resunpackEnd(first), 0);
    expectNothingMoreBefore();
    EXPECT_EQ(context_->resunpackEnd(Bytes{}), 1);
}

TEST_F(ResunpackContextTest, StoppingCancelsAStalledTransferPromptly)
{
    server_.route("/stall.pack", {200, "", std::nullopt, true});
    Bytes handle;
    ASSERT_EQ(context_->resunpackStart(handle, server_.url("/stall.pack"), base_), 0);
    const auto before = std::chrono::steady_clock::now();
    // The server holds the stalled connection until its own destructor runs, so a prompt return
    // can only come from the context cancelling the transfer. The empty queue then shows that the
    // cancelled job reported nothing.
    context_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_EQ(queue_.size(), 0U);
}

TEST_F(ResunpackContextTest, RmdirsRemovesALinkButNotItsTarget)
{
    const TempDirectory outside("outside");
    writeTree(outside.path(), {{"keep.txt", "outside"}});
    writeTree(base_, kVersion1);
    std::filesystem::create_directory_symlink(outside.path(), dir_ / "res/ui/link");
    // Waits for the report of each removal before the next call, so a level always belongs to the
    // path just given.
    const auto rmdirs = [&](const std::string& path) {
        (void)context_->resunpackRmdirs(path);
        auto report = testing::waitForReport(queue_);
        EXPECT_TRUE(report && report->context == IResunpackContext::kContextName &&
                    report->code == RMDIRS_FINISHED);
        return report ? report->level : "";
    };
    EXPECT_EQ(rmdirs(base_), "0");
    // symlink_status does not follow links, so even a dangling link left at base_ would count as
    // existing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(base_)));
    EXPECT_EQ(readTree(outside.path()), (Tree{{"keep.txt", "outside"}}));
    // Removing a tree that is already gone succeeds. Below, a path under a regular file gives
    // ENOTDIR and a relative path gives EINVAL.
    EXPECT_EQ(rmdirs(base_), "0");
    EXPECT_EQ(rmdirs((outside / "keep.txt/below").string()), std::to_string(ENOTDIR));
    EXPECT_EQ(rmdirs("relative/path"), std::to_string(EINVAL));
}

} // namespace
} // namespace vesk::native::resunpack
