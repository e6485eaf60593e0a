#include "engine/app/SdlSystem.hpp"

#include "engine/app/Application.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace vesk::engine {
namespace {

class SdlSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(SdlSystemTest, ClipboardHoldsPlainText)
{
    const auto clipboard = makeSdlClipboard();
    ASSERT_TRUE(clipboard->setText("ユーザーID 12345"));
    EXPECT_EQ(clipboard->text(), "ユーザーID 12345");
}

TEST_F(SdlSystemTest, ScreenSaverFollowsTheIdleMode)
{
    Application::Options options;
    options.dataDirectory = "/tmp/vesk-sdl-test";
    options.screenSaver = makeSdlScreenSaver();
    Application app(std::move(options));
    app.setSystemIdleMode(Application::IDLE_MODE_KEEP_AWAKE);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
    app.setSystemIdleMode(Application::IDLE_MODE_NORMAL);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
}

TEST_F(SdlSystemTest, OpenerRefusesWhatIsNotHttpsBeforeTheSystemSeesIt)
{
    const auto opener = makeSdlUrlOpener();
    EXPECT_FALSE(opener->open("file:///etc/passwd"));
    EXPECT_FALSE(opener->open("http://example.com"));
}

TEST_F(SdlSystemTest, WindowAndQuitEventsDriveTheLifecycle)
{
    Application app(Application::Options{.dataDirectory = "/tmp/vesk-sdl-test"});
    std::vector<std::string> seen;
    ListenerGroup listeners;
    for (const char* type : {Application::ACTIVATE, Application::DEACTIVATE, Application::EXITING}) {
        listeners.add(app.addEventListener(type, [&](Event& e) { seen.push_back(e.type()); }));
    }
    const auto window = [](Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        return event;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_TRUE(applySdlLifecycleEvent(app, window(SDL_WINDOWEVENT_FOCUS_LOST)));
    EXPECT_TRUE(applySdlLifecycleEvent(app, window(SDL_WINDOWEVENT_FOCUS_GAINED)));
    EXPECT_TRUE(applySdlLifecycleEvent(app, window(SDL_WINDOWEVENT_MINIMIZED)));
    EXPECT_TRUE(applySdlLifecycleEvent(app, window(SDL_WINDOWEVENT_RESTORED)));
    EXPECT_FALSE(applySdlLifecycleEvent(app, window(SDL_WINDOWEVENT_MOVED)));
    EXPECT_FALSE(applySdlLifecycleEvent(app, key));
    EXPECT_TRUE(applySdlLifecycleEvent(app, quit));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"deactivate", "activate", "deactivate", "activate", "exiting"}));
}

} // namespace
} // namespace vesk::engine
