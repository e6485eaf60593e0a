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
#include <type_traits>
#include <utility>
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
namespace vesk::quest {
class HexMap;
class Quest;
} // namespace vesk::quest
namespace vesk::screenparam {
class HexMapScreenParam;
} // namespace vesk::screenparam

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
    // Runs fn on the devserver's thread and answers its result: the stores share one database
    // with the commands a client sends, so a running road reads and writes them there.
    template <typename Fn>
    auto onServer(Fn&& fn) -> std::invoke_result_t<Fn&>
    {
        using Result = std::invoke_result_t<Fn&>;
        if constexpr (std::is_void_v<Result>) {
            server_->server().sync(fn);
        } else {
            std::optional<Result> result;
            server_->server().sync([&] { result.emplace(fn()); });
            return std::move(*result);
        }
    }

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

    // The quest screen while it is the settled screen, else null.
    [[nodiscard]] static std::shared_ptr<quest::Quest> questScreen(const HeadlessClient& client);
    // The board while it is the settled screen with its avatar shown, waiting for a tap, else null.
    [[nodiscard]] static std::shared_ptr<quest::HexMap> readyBoard(const HeadlessClient& client);
    // From the first screen: the player reads the prologue and the first chapter's first story,
    // reads the pop-ups home and taps the footer's quest button; the quest tutorial is paged
    // through. Answers the quest screen on its top menu, or null.
    static std::shared_ptr<quest::Quest> reachQuestTopMenu(HeadlessClient& client);
    // On the quest screen: the player opens the area map (unless it shows), taps the area's icon,
    // the quest in that slot of the list's first page, the first offered assist, the help items'
    // toggles, OK and Go, and waits through the fade until the board settles. `atPage`, when given,
    // is called with "list", "assist", "items" and "final" as each page has opened; false from it
    // ends the walk there (and the call answers false).
    static bool departToTheBoard(HeadlessClient& client, int areaId, std::size_t slot,
                                 const std::vector<std::string>& itemToggles,
                                 const std::function<bool(const std::string& page)>& atPage = {});
    // The board's record that the placeholder screen shown found in the slot, else null.
    [[nodiscard]] static std::shared_ptr<screenparam::HexMapScreenParam>
    placeholderRecord(const HeadlessClient& client);
    // Taps the placeholder's button of that event until another screen named `next` has settled.
    static bool leavePlaceholder(HeadlessClient& client, const std::string& event, const std::string& next);
    // Taps the middle of the board every 20 frames until the condition holds.
    static bool tapBoardUntil(HeadlessClient& client, const std::function<bool()>& done);
    // On a board waiting for a tap: the player opens the stop menu, taps its retire and confirms it,
    // until the quest screen settles.
    static bool retireFromTheStopMenu(HeadlessClient& client, quest::HexMap& board);
    // Another player on the devserver, started, whose leader (character 6) the assist page offers.
    void seedAssistPlayer();
    // From the first screen: a new player walks to the board of the forest's first quest, without
    // help items; the assist page needs another player (seedAssistPlayer).
    static bool walkToTheBoard(HeadlessClient& client);

private:
    std::string prefix_;
    testing::TempDirectory dir_;
    std::unique_ptr<devserver::DevServer> server_;
};

} // namespace vesk::e2e
