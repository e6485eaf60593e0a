#pragma once
// The road tests' fixture: the sample content built and packed once per process as scripts/run
// builds it, the devserver on a loopback port with its database in the test's data folder, and the
// client headless in this process. Its helpers play the boot as a player does: through the logo,
// the download's notice, the caution, the title, the terms and the sign-up form into the first
// screen.

#include "e2e/road/HeadlessClient.hpp"
#include "support/TempDirectory.hpp"

#include "devserver/DevServer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::adventure {
class Adventure;
class Story;
} // namespace vesk::adventure
namespace vesk::boot {
class TitleScreen;
} // namespace vesk::boot
namespace vesk::engine {
class DisplayObject;
} // namespace vesk::engine

namespace vesk::e2e {

// A fresh player's tutorial flags choose the prologue.
inline constexpr const char* FIRST_SCREEN = "adv";
inline constexpr const char* GIVEN_NAME = "アイ";
inline constexpr const char* NICKNAME = "あいちゃん";
inline constexpr const char* WIFI_NOTICE_BUTTON = "続行する";
inline constexpr float CENTRE_X = 320;
inline constexpr float CENTRE_Y = 568;

[[nodiscard]] std::string readFile(const std::filesystem::path& file);

class RoadTest : public ::testing::Test {
protected:
    // The data folder and the snapshots are named after the prefix.
    explicit RoadTest(std::string prefix);

    void startServer(std::uint16_t port);
    void stopServer();
    [[nodiscard]] devserver::DevServer& server() { return *server_; }

    [[nodiscard]] std::filesystem::path data() const { return dir_.path(); }
    [[nodiscard]] std::unique_ptr<HeadlessClient> startClient() const;
    // The sample content's folders: the packaged app and the resource packs.
    [[nodiscard]] static std::filesystem::path app();
    [[nodiscard]] static std::filesystem::path packs();
    // Where a snapshot of that name goes: the working directory, under the fixture's prefix.
    [[nodiscard]] std::filesystem::path shot(const std::string& name) const;

    // The alerts and the errors the client met, for a failure's message.
    [[nodiscard]] static std::string why(const HeadlessClient& client);
    [[nodiscard]] static bool alertOpen(const HeadlessClient& client, const std::string& button);
    // Steps until the goal holds, going on past the download's Wi-Fi notice as a player does.
    static bool playUntil(HeadlessClient& client, const std::function<bool()>& goal);
    // The player waits through the logo and the download, then taps the caution away.
    static bool reachTitle(HeadlessClient& client);
    [[nodiscard]] static std::shared_ptr<boot::TitleScreen> title(const HeadlessClient& client);
    // Taps the named part every few frames until the condition holds: a part may show before its
    // control takes taps.
    static bool tapUntil(HeadlessClient& client, const std::string& part, const std::function<bool()>& done);
    // Taps the target every few frames until the condition holds: a control may show before it
    // takes taps.
    static bool tapOnUntil(HeadlessClient& client, const std::function<engine::DisplayObject*()>& target,
                           const std::function<bool()>& done);
    // The story menu while it is the settled screen with its selector, else null.
    [[nodiscard]] static std::shared_ptr<adventure::Story> storyMenu(const HeadlessClient& client);
    // On the story menu: the player pages through its tutorial, taps the first chapter (calling
    // `atChapters` once the chapters show) and its first story, until the story player settles.
    static bool pickTheFirstStory(HeadlessClient& client, const std::function<void()>& atChapters = {});
    // On the story menu: the player reads each pop-up and taps it away until the screen named
    // `next` settles; the texts read are added to `shown`.
    static bool readThePopUps(HeadlessClient& client, std::vector<std::string>& shown,
                              const std::string& next = "home");
    // The story player while it is the settled screen with its HUD taking taps, else null.
    [[nodiscard]] static std::shared_ptr<adventure::Adventure> storyPlayer(const HeadlessClient& client);
    // The player reads the story on the story player to its end, tapping its text box every few
    // frames (a tap shows the whole text, the next one goes on) and pressing space now and then,
    // until the next screen settles.
    static bool readStoryToEnd(HeadlessClient& client, const std::string& next = "story");
    // A new player agrees to the terms, types the sign-up form (saved as the snapshot "form" once
    // filled) and confirms it.
    bool signUp(HeadlessClient& client) const;
    // The player taps the title, signs up when the title asks for it, and goes on until the goal
    // (the first screen settled) holds. Tells whether the player signed up.
    std::optional<bool> tapIntoTheGame(HeadlessClient& client, const std::function<bool()>& goal = {}) const;

private:
    std::string prefix_;
    testing::TempDirectory dir_;
    std::unique_ptr<devserver::DevServer> server_;
};

} // namespace vesk::e2e
