/*
 * Checks how an Application lays out its directories, resolves locations, and passes on lifecycle,
 * invoke and error events. The fixture builds each Application over a temporary directory and
 * gives it a recording URL opener and screen saver, to which it keeps raw pointers for the tests
 * to read. Changes to the environment go through a scoped helper that puts the old values back.
 * The clipboard and the URL rules are tested on their own objects, without an Application.
 */
#include "engine/app/Application.hpp"

#include "engine/app/Error.hpp"
#include "engine/app/FrameLoop.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
namespace {

namespace fs = std::filesystem;

class ApplicationTest : public ::testing::Test {
protected:
    // Each call points opener_ and saver_ at the objects handed to the newest Application, which
    // takes ownership, so they may be read only while that one lives.
    Application make()
    {
        Application::Options options;
        options.version = "2.3.4";
        options.dataDirectory = root_;
        options.applicationDirectory = root_ / "pkg";
        auto opener = std::make_unique<RecordingUrlOpener>();
        opener_ = opener.get();
        auto saver = std::make_unique<RecordingScreenSaver>();
        saver_ = saver.get();
        options.urlOpener = std::move(opener);
        options.screenSaver = std::move(saver);
        return Application(std::move(options));
    }

    // Declared before root_, which refers into it: members are built in this order and destroyed
    // in reverse.
    vesk::testing::TempDirectory dir_;
    const fs::path& root_ = dir_.path();
    RecordingUrlOpener* opener_ = nullptr;
    RecordingScreenSaver* saver_ = nullptr;
};

// Sets a variable for the length of a scope, or unsets it when value is null. A variable that was
// not set before is unset again at the end. The name is kept as a pointer and must outlive the
// object, as a literal does.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name)
    {
        // Copied into a string at once, since the setenv below may invalidate what getenv
        // returned.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvVar()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(ApplicationTest, DirectoriesLieUnderTheDataDirectory)
{
    const auto app = make();
    EXPECT_EQ(app.version(), "2.3.4");
    EXPECT_EQ(app.documentsDirectory(), root_ / "documents");
    EXPECT_EQ(app.applicationStorageDirectory(), root_ / "app-storage");
    EXPECT_EQ(app.applicationDirectory(), root_ / "pkg");
    app.createDirectories();
    // The mask drops bits outside the permissions proper; what is left must be 0700, so a
    // directory made as 0755 would fail.
    const auto perms = fs::status(app.applicationStorageDirectory()).permissions();
    EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_directory(app.documentsDirectory()));
}

TEST_F(ApplicationTest, LocationsResolveIntoTheirDirectories)
{
    const auto app = make();
    // The first case has pkg twice because the application directory is itself named pkg. A ".."
    // is folded while the path stays inside, so res/../res/x becomes res/x, but app:/../secret
    // leaves the directory and gives nothing, as do an empty path, a relative name and a web
    // address.
    const std::vector<std::pair<const char*, std::optional<fs::path>>> cases{
        {"app:/pkg/boot/caution.jpg", root_ / "pkg" / "pkg/boot/caution.jpg"},
        {"app:pkg/a.png", root_ / "pkg" / "pkg/a.png"},
        {"app-storage:/res/ui.rqz", root_ / "app-storage" / "res/ui.rqz"},
        {"app-storage:/res/../res/x", root_ / "app-storage" / "res/x"},
        {"file:///tmp/a.txt", fs::path("/tmp/a.txt")},
        {"/tmp/b.txt", fs::path("/tmp/b.txt")},
        {"app:/../secret", std::nullopt},
        {"app-storage:res/../../x", std::nullopt},
        {"app:", std::nullopt},
        {"relative/name.png", std::nullopt},
        {"https://example.com/a", std::nullopt},
    };
    for (const auto& [location, expected] : cases) {
        EXPECT_EQ(app.resolveLocation(location), expected) << location;
    }
}

TEST_F(ApplicationTest, DefaultDataDirectoryFollowsXdgThenHome)
{
    {
        const EnvVar xdg("XDG_DATA_HOME", "/tmp/xdg-data");
        EXPECT_EQ(Application::defaultDataDirectory(), fs::path("/tmp/xdg-data/vesk"));
    }
    // A relative XDG_DATA_HOME is passed over, as the XDG rules ask, so the result comes from
    // HOME.
    const EnvVar relative("XDG_DATA_HOME", "relative/dir");
    const EnvVar home("HOME", "/home/player");
    EXPECT_EQ(Application::defaultDataDirectory(), fs::path("/home/player/.local/share/vesk"));
}

TEST_F(ApplicationTest, LifecycleEventsDispatchOnlyOnChange)
{
    auto app = make();
    std::vector<std::string> seen;
    ListenerGroup listeners;
    for (const char* type : {Application::ACTIVATE, Application::DEACTIVATE, Application::EXITING}) {
        listeners.add(app.addEventListener(type, [&](Event& e) { seen.push_back(e.type()); }));
    }
    int quits = 0;
    app.setExitHandler([&] { ++quits; });
    app.activate(); // already active
    app.deactivate();
    app.deactivate();
    app.activate();
    app.exit(3);
    app.exit(0);
    // Six calls give three events: the first activate, the second deactivate and the second exit
    // change nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate", "exiting"}));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(app.exitCode(), 3) << "the first exit's code holds";
}

TEST_F(ApplicationTest, InvokeCarriesItsArguments)
{
    auto app = make();
    std::vector<std::string> got;
    const auto handle = app.addEventListener(Application::INVOKE, [&](Event& e) {
        // A failed ASSERT leaves only the lambda; got then stays empty and the comparison below
        // fails as well.
        ASSERT_NE(e.dataAs<InvokeArguments>(), nullptr);
        got = e.dataAs<InvokeArguments>()->arguments;
    });
    app.invoke({"/tmp", {"--a", "b"}});
    EXPECT_EQ(got, (std::vector<std::string>{"--a", "b"}));
}

TEST_F(ApplicationTest, UncaughtErrorsReachHandlersInOrderEvenWhenOneThrows)
{
    auto app = make();
    std::vector<std::string> calls;
    const auto first = app.addUncaughtErrorHandler([&](const std::exception_ptr&) {
        calls.emplace_back("first");
        throw Error("handler broke");
    });
    const auto second = app.addUncaughtErrorHandler([&](const std::exception_ptr& e) {
        try {
            std::rethrow_exception(e);
        } catch (const Error& error) {
            calls.emplace_back(std::string("second:") + error.what());
        }
    });
    FrameLoop loop;
    loop.setUncaughtErrorHandler(app.uncaughtErrorSink());
    const auto failing = loop.addFrameListener([](double) { throw Error(".sspjロード失敗: a"); });
    loop.step();
    // The second handler reports the loop's error and not "handler broke", so a throwing handler
    // neither stops the next one nor replaces the error it gets.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second:.sspjロード失敗: a"}));
}

TEST_F(ApplicationTest, IdleModeSwitchesTheScreenSaver)
{
    auto app = make();
    app.setSystemIdleMode(Application::IDLE_MODE_KEEP_AWAKE);
    EXPECT_FALSE(saver_->enabled());
    EXPECT_EQ(app.systemIdleMode(), "keepAwake");
    app.setSystemIdleMode("bogus");
    EXPECT_EQ(app.systemIdleMode(), "keepAwake");
    app.setSystemIdleMode(Application::IDLE_MODE_NORMAL);
    EXPECT_TRUE(saver_->enabled());
}

TEST_F(ApplicationTest, MemoryClipboardHoldsTextAndMayRefuse)
{
    MemoryClipboard clipboard;
    EXPECT_FALSE(clipboard.text().has_value());
    EXPECT_TRUE(clipboard.setText("12345"));
    EXPECT_EQ(clipboard.text(), "12345");
    // Emptied first, so that the last check shows that the refused text was not stored.
    clipboard.clear();
    clipboard.setRefusing(true);
    EXPECT_FALSE(clipboard.setText("x"));
    EXPECT_FALSE(clipboard.text().has_value());
}

struct UrlCase {
    const char* url;
    bool opened;
};

class UrlOpenerTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlOpenerTest, OnlyHttpsAddressesReachTheBrowser)
{
    RecordingUrlOpener opener;
    const auto& param = GetParam();
    EXPECT_EQ(opener.open(param.url), param.opened) << param.url;
    EXPECT_EQ(opener.opened().size(), param.opened ? 1u : 0u);
}

// The scheme may be in capitals, and a user name and port are accepted. An empty host, a host that
// starts with a hyphen, and a space or line break, even a space in front, are refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlOpenerTest,
    ::testing::Values(UrlCase{"https://example.com/inquiry?id=1", true}, UrlCase{"HTTPS://Example.com", true},
                      UrlCase{"https://user@example.com:8443/", true}, UrlCase{"http://example.com", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"https://", false}, UrlCase{"https:///path", false},
                      UrlCase{"https://-flag", false}, UrlCase{"https://example.com/a b", false},
                      UrlCase{"https://example.com/\n", false}, UrlCase{"", false},
                      UrlCase{" https://example.com", false}));

} // namespace
} // namespace vesk::engine
