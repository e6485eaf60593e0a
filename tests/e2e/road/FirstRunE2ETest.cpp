// A player's road from a fresh install: the sample content built and packed by the content tool,
// the devserver on a loopback port with its database in the data folder, the client headless in
// this process. The player taps through the logo, the download's notice, the caution, the title,
// the terms and the sign-up form into the first screen, reads the prologue, then the first chapter's
// first story from the forced story menu, taking the prologue's free choice and the first story's
// locked choice with her starter key, and goes home through the unlock pop-ups; a second start on
// the same folder downloads nothing and is let in as a known device.
// The faults: the devserver gone after the boot, a pack cut mid-body, a client stopped during
// the unpack.

#include "e2e/road/RoadTest.hpp"

#include "devserver/db/Database.hpp"
#include "devserver/game/Faults.hpp"
#include "devserver/game/ModelStore.hpp"
#include "native/platformutil/KeyValueStore.hpp"
#include "native/platformutil/LinuxPlatformContext.hpp"
#include "vesk/OuterFrame.hpp"
#include "vesk/adventure/Adventure.hpp"
#include "vesk/adventure/Story.hpp"
#include "vesk/adventure/display/ChoiceDialog.hpp"
#include "vesk/adventure/display/DialogWithTransition.hpp"
#include "vesk/adventure/display/LockedChoiceDialog.hpp"
#include "vesk/adventure/display/StorySelector.hpp"
#include "vesk/adventure/display/StoryTutorial.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/adventure/display/UIFrame.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/text/TextField.hpp"
#include "engine/ui/List.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/ScrollText.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <tuple>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using State = boot::BootScreen::State;
using e2e::GIVEN_NAME;
using e2e::NICKNAME;
using e2e::readFile;
using e2e::WIFI_NOTICE_BUTTON;

constexpr const char* RETRY_BUTTON = "再度実行する";
// The new player's starter key, which opens a locked choice of the first chapter's first story.
constexpr std::int64_t STARTER_KEY = 207;

// What a reading met on its way: the free choices and locked lists it took and the messages of the
// key questions and notices it answered.
struct Reading {
    int freeChoices = 0;
    int lockedLists = 0;
    std::vector<std::string> messages;
    // Rows tapped, per list.
    std::map<const void*, std::set<int>> tried;
    std::set<const void*> answered;
};

class FirstRunE2ETest : public e2e::RoadTest {
protected:
    FirstRunE2ETest() : RoadTest("first_run") {}

    [[nodiscard]] std::uint32_t latestVersion() { return server().packs().versions().back().id; }
    [[nodiscard]] std::string fullPackPath()
    {
        char name[32];
        std::snprintf(name, sizeof name, "/respack/%06u.pack", latestVersion());
        return name;
    }
    [[nodiscard]] int packRequests()
    {
        int count = 0;
        for (const auto& version : server().packs().versions()) {
            char name[32];
            std::snprintf(name, sizeof name, "/respack/%06u.", version.id);
            count += server().packs().requestCount(std::string(name) + "pack") +
                     server().packs().requestCount(std::string(name) + "diff");
        }
        return count;
    }

    static std::optional<std::string> stored(const e2e::HeadlessClient& client, const std::string& key)
    {
        return native::KeyValueStore(
                   (client.storageDirectory() / native::LinuxPlatformContext::kStoreFileName).string())
            .get(key);
    }
    // Staging directories that an unpack leaves beside the resource directory.
    static std::vector<fs::path> staging(const e2e::HeadlessClient& client)
    {
        const fs::path res = client.resourceDirectory();
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(res.parent_path())) {
            if (entry.path().filename().string().starts_with("." + res.filename().string() + ".resunpack-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
    static std::size_t resourceFiles(const e2e::HeadlessClient& client)
    {
        const fs::path res = client.resourceDirectory();
        if (!fs::exists(res)) {
            return 0;
        }
        return static_cast<std::size_t>(
            std::count_if(fs::recursive_directory_iterator(res), {},
                          [](const auto& entry) { return entry.is_regular_file(); }));
    }
    // The message of a question or notice once its opening has played, else none.
    static std::optional<std::string> openedMessage(const common::PopUpDialogBase& dialog)
    {
        std::shared_ptr<engine::DisplayObject> field;
        if (const auto* notice = dynamic_cast<const common::OkDialog*>(&dialog)) {
            field = notice->messageField();
        } else if (const auto* question = dynamic_cast<const common::YesNoDialog*>(&dialog)) {
            const auto* group =
                dynamic_cast<const engine::DisplayObjectContainer*>(question->messageGroup().get());
            if (group == nullptr || !group->visible() || group->numChildren() == 0) {
                return std::nullopt;
            }
            field = group->childAt(group->numChildren() - 1);
        }
        const auto text = std::dynamic_pointer_cast<engine::TextField>(field);
        return text && text->visible() ? std::optional(text->text()) : std::nullopt;
    }
    // Takes what the story asks for, when it asks: answers a key question yes and a notice OK,
    // taps the first button of a free choice, and on a locked list the first locked row not tried
    // yet (then a free one). The first choice and list of each kind are pictured.
    static bool takeChoice(e2e::HeadlessClient& client, Reading& reading, const fs::path& choiceShot,
                           const fs::path& listShot)
    {
        const auto& shown = client.popUps().root()->children();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if (const auto dialog = std::dynamic_pointer_cast<common::PopUpDialogBase>(*it)) {
                if (const auto message = openedMessage(*dialog);
                    message && reading.answered.insert(dialog.get()).second) {
                    reading.messages.push_back(*message);
                    if (reading.messages.size() == 1) {
                        client.saveSnapshot(fs::path(listShot).replace_extension().string() +
                                            "_question.png");
                    }
                    (void)client.tapObject(std::dynamic_pointer_cast<common::YesNoDialog>(dialog)
                                               ? "popup_yes_btn"
                                               : "popup_ok_btn");
                }
                return true;
            }
            if (const auto choice = std::dynamic_pointer_cast<adventure::display::ChoiceDialog>(*it)) {
                if (!choice->chosen() && choice->player() && !choice->player()->isPlaying()) {
                    if (reading.freeChoices++ == 0) {
                        client.saveSnapshot(choiceShot);
                    }
                    client.tapOn(
                        *choice->player()->getPartByName(adventure::display::ChoiceDialog::BUTTON_NAMES[0]));
                }
                return true;
            }
            if (const auto wrapper =
                    std::dynamic_pointer_cast<adventure::display::DialogWithTransition>(*it)) {
                const auto list = std::dynamic_pointer_cast<adventure::display::LockedChoiceDialog>(
                    wrapper->dialogScreen());
                if (list && list->list() && !wrapper->isTransitionActive() &&
                    list->list()->selectedIndex() < 0) {
                    auto& tried = reading.tried[list.get()];
                    if (tried.empty() && reading.lockedLists++ == 0) {
                        client.saveSnapshot(listShot);
                    }
                    tapARow(client, *list->list(), tried);
                }
                return true;
            }
        }
        return false;
    }
    static void tapARow(e2e::HeadlessClient& client, engine::List& list, std::set<int>& tried)
    {
        const auto& items = list.dataProvider();
        std::optional<int> pick;
        for (int pass = 0; pass < 2 && !pick; ++pass) {
            for (int i = 0; i < static_cast<int>(items.size()) && !pick; ++i) {
                const auto* option =
                    std::any_cast<adventure::scenario::OptionNode>(&items[static_cast<std::size_t>(i)]);
                if (option != nullptr && option->isLocked() == (pass == 0) && !tried.contains(i)) {
                    pick = i;
                }
            }
        }
        if (!pick) {
            return;
        }
        if (auto* row = list.rendererForIndex(*pick)) {
            tried.insert(*pick);
            client.tapOn(*row);
        }
    }
    // Reads the story on the story player to its end like readStoryToEnd, taking its choices.
    static bool readTakingChoices(e2e::HeadlessClient& client, Reading& reading, const fs::path& choiceShot,
                                  const fs::path& listShot)
    {
        if (!client.waitUntil([&] { return storyPlayer(client) != nullptr; })) {
            ADD_FAILURE() << "the story player does not take taps";
            return false;
        }
        const auto screen = storyPlayer(client);
        int frames = 0;
        return client.waitUntil([&] {
            if (client.settledScreenId() == adventure::Story::SCREEN_NAME && !screen->parent()) {
                return true;
            }
            if (screen->disposed() || screen->stage() == nullptr || frames++ % 15 != 0) {
                return false;
            }
            if (!takeChoice(client, reading, choiceShot, listShot)) {
                client.tapOn(*screen->uiFrame()->textBox());
            }
            return false;
        });
    }
    static std::string uiidOf(const e2e::HeadlessClient& client)
    {
        auto uiid = readFile(client.storageDirectory() / native::LinuxPlatformContext::kUiidFileName);
        uiid.erase(uiid.find_last_not_of(" \n") + 1);
        return uiid;
    }
    // Her stock of the key item on the devserver.
    [[nodiscard]] std::int64_t keysOnServer(std::int64_t playerId)
    {
        devserver::Database db((data() / "devserver.db").string());
        return devserver::ModelStore(db).itemCount(playerId, STARTER_KEY);
    }

    // The new player's prologue on the story player: her given name in its first paragraph, no
    // home button; she taps it to its end, which reports the end once, stores its flag and closes
    // into the story list.
    void readThePrologue(e2e::HeadlessClient& client)
    {
        ASSERT_TRUE(client.waitUntil([&] { return storyPlayer(client) != nullptr; })) << why(client);
        const auto screen = storyPlayer(client);
        EXPECT_EQ(screen->initialScenarioId(), OuterFrame::PROLOGUE_SCENARIO);
        EXPECT_TRUE(screen->disableExitButton());
        const auto& hud = *screen->uiFrame();
        EXPECT_FALSE(hud.animePlayer()->getPartByName(adventure::display::UIFrame::HOME_PART))
            << "the prologue has no home button";
        ASSERT_TRUE(client.waitUntil([&] {
            return !hud.isTextAnimating() && !hud.textBox()->text().empty();
        })) << why(client);
        EXPECT_NE(hud.textBox()->text().find(GIVEN_NAME), std::string::npos) << hud.textBox()->text();
        EXPECT_EQ(hud.textBox()->text().find("{0}"), std::string::npos);
        client.saveSnapshot(shot("first_run_prologue"));

        Reading reading;
        ASSERT_TRUE(readTakingChoices(client, reading, shot("prologue_choice"), shot("prologue_list")))
            << why(client);
        EXPECT_EQ(reading.freeChoices, 1) << "the prologue's free choice";
        EXPECT_EQ(reading.lockedLists, 0);
        EXPECT_EQ(server().game().requestCount(data::CmdEndStory::CMD), 1);
        EXPECT_EQ(stored(client, "tutorialFlags").value_or("").find("0thStoryTutorial") != std::string::npos,
                  true);
        EXPECT_EQ(alertsBesidesTheNotice(client), 0) << why(client);
        EXPECT_TRUE(client.errors().empty()) << why(client);
    }
    // The story menu's tutorial and notices on screen.
    [[nodiscard]] static long shownPopUps(const e2e::HeadlessClient& client)
    {
        const auto& shown = client.popUps().root()->children();
        return std::count_if(shown.begin(), shown.end(), [](const auto& child) {
            return std::dynamic_pointer_cast<adventure::StoryTutorial>(child) ||
                   std::dynamic_pointer_cast<common::OkDialog>(child);
        });
    }
    // A notice whose opening has played, so its message shows.
    [[nodiscard]] static bool noticeShown(const e2e::HeadlessClient& client)
    {
        const auto& shown = client.popUps().root()->children();
        return std::any_of(shown.begin(), shown.end(), [](const auto& child) {
            const auto notice = std::dynamic_pointer_cast<common::OkDialog>(child);
            return notice && notice->messageField() && notice->messageField()->visible();
        });
    }
    // After the prologue, the forced story menu: its hint and tutorial, the first chapter, its first
    // story read to its end; then the menu unforced with that story's unlocks and the last pop-up
    // leading home, with the footer on. The footer's story button then opens the top view with its
    // "new" marks.
    void readTheFirstChapter(e2e::HeadlessClient& client)
    {
        ASSERT_TRUE(client.waitUntil([&] { return storyMenu(client) != nullptr; })) << why(client);
        const auto forced = storyMenu(client);
        EXPECT_TRUE(forced->force1stStory());
        ASSERT_TRUE(forced->hintText());
        EXPECT_EQ(forced->hintText()->text(), adventure::Story::HINT);
        EXPECT_FALSE(client.frame()->uiFrame()->buttonsEnabled()) << "the footer stays off while forced";
        ASSERT_TRUE(pickTheFirstStory(client, [&] { client.saveSnapshot(shot("forced_menu")); }))
            << why(client);
        ASSERT_TRUE(client.waitUntil([&] { return storyPlayer(client) != nullptr; })) << why(client);
        const auto reader = storyPlayer(client);
        EXPECT_EQ(reader->initialScenarioId(), "story_main/story_main_01/story_main_01_01");
        EXPECT_TRUE(reader->disableExitButton());
        const auto playerId = onServer([&] { return server().players().findByUiid(uiidOf(client)); })->id;
        EXPECT_EQ(keysOnServer(playerId), 1) << "the starter key";
        Reading reading;
        ASSERT_TRUE(readTakingChoices(client, reading, shot("story_choice"), shot("locked_list")))
            << why(client);
        EXPECT_GE(reading.lockedLists, 1);
        ASSERT_FALSE(reading.messages.empty());
        EXPECT_EQ(reading.messages.front(),
                  "図書館の鍵\u3000×\u30001\n\nキーを消費してストーリーを読みますか？");
        EXPECT_EQ(server().game().requestCount(data::CmdUnlockStorySelection::CMD), 1) << "one unlock";
        const auto unlock = std::dynamic_pointer_cast<const data::CmdUnlockStorySelection>(
            server().game().lastRequest(data::CmdUnlockStorySelection::CMD));
        ASSERT_TRUE(unlock);
        EXPECT_EQ(unlock->scriptId, std::optional<std::string>(reader->initialScenarioId()));
        EXPECT_EQ(unlock->keyItemId, STARTER_KEY);
        EXPECT_EQ(keysOnServer(playerId), 0) << "the devserver spent her key";
        EXPECT_EQ(reader->keyStockDic().at(STARTER_KEY), 0);
        EXPECT_TRUE(stored(client, "tutorialFlags").value_or("").find("1stStoryTutorial") !=
                    std::string::npos);

        ASSERT_TRUE(client.waitUntil([&] { return storyMenu(client) != nullptr; })) << why(client);
        const auto unforced = storyMenu(client);
        EXPECT_FALSE(unforced->force1stStory());
        EXPECT_FALSE(unforced->hintText());
        EXPECT_EQ(unforced->selector()->category(), 2) << "the first unlock's category";
        ASSERT_TRUE(client.waitUntil([&] { return noticeShown(client); })) << why(client);
        client.saveSnapshot(shot("unlock_popup"));
        std::vector<std::string> shown;
        ASSERT_TRUE(readThePopUps(client, shown)) << why(client);
        EXPECT_EQ(shown,
                  (std::vector<std::string>{"スペシャルストーリー\n「スペシャル 1-3」\nが解禁されました！\n",
                                            "衣装ストーリー\n「衣装 2-1」\nが解禁されました！\n",
                                            "全てのページが解禁されました！"}));
        EXPECT_TRUE(client.frame()->uiFrame()->buttonsEnabled());
        client.saveSnapshot(shot("home"));

        ASSERT_TRUE(tapUntil(client, "sm_under_story_off_btn",
                             [&] {
                                 return std::dynamic_pointer_cast<adventure::Story>(
                                            client.frame()->screenNavigator().activeScreen()) != nullptr;
                             }))
            << why(client) << "one tap: each tap of the footer makes the screen anew";
        ASSERT_TRUE(client.waitUntil([&] { return storyMenu(client) != nullptr; })) << why(client);
        const auto top = storyMenu(client);
        ASSERT_TRUE(client.waitUntil([&] {
            return top->selector()->markedParts().size() == 4 && !top->selector()->animePlayer()->isPlaying();
        })) << why(client);
        EXPECT_EQ(top->selector()->category(), adventure::StorySelector::TOP);
        EXPECT_EQ(shownPopUps(client), 0) << "no tutorial and no pop-up on a later visit";
        client.saveSnapshot(shot("top_view"));
        EXPECT_EQ(alertsBesidesTheNotice(client), 0) << why(client);
        EXPECT_TRUE(client.errors().empty()) << why(client);
    }
    static long alertsBesidesTheNotice(const e2e::HeadlessClient& client)
    {
        const auto& alerts = client.alerts().alerts;
        return std::count_if(alerts.begin(), alerts.end(), [](const auto& alert) {
            return alert.labels() != std::vector<std::string>{WIFI_NOTICE_BUTTON};
        });
    }
};

TEST_F(FirstRunE2ETest, AFreshInstallReachesTheFirstScreenAndTheSecondStartDownloadsNothing)
{
    std::string uiid;
    {
        auto client = startClient();
        ASSERT_TRUE(reachTitle(*client)) << why(*client);
        EXPECT_TRUE(client->bootStatesSeen().contains(State::Downloading));
        EXPECT_TRUE(client->bootStatesSeen().contains(State::Caution));
        client->saveSnapshot(shot("title"));
        ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client) << "a new device signs up";
        client->saveSnapshot(shot("first_screen"));
        EXPECT_EQ(alertsBesidesTheNotice(*client), 0) << why(*client);
        EXPECT_EQ(server().game().requestCount(data::CmdStartStory::CMD), 1);

        EXPECT_EQ(stored(*client, "resVersion"), std::to_string(latestVersion()));
        const auto login = stored(*client, "loginData");
        ASSERT_TRUE(login);
        uiid = uiidOf(*client);
        const auto player = onServer([&] { return server().players().findByUiid(uiid); });
        ASSERT_TRUE(player) << "the devserver bound the device to the new player";
        const auto json = nlohmann::json::parse(*login);
        EXPECT_EQ(json.value("playerId", 0.0), static_cast<double>(player->id)) << *login;
        EXPECT_EQ(json.value("givenName", ""), GIVEN_NAME) << *login;
        EXPECT_EQ(
            std::tuple(player->givenName, player->nickname, player->birthMonth, player->birthDay),
            std::tuple(std::string(GIVEN_NAME), std::string(NICKNAME), std::int64_t{2}, std::int64_t{29}));
        readThePrologue(*client);
        readTheFirstChapter(*client);
    }
    EXPECT_EQ(packRequests(), 1) << "one full pack for a fresh install";
    EXPECT_EQ(onServer([&] { return server().players().count(); }), 1);

    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    EXPECT_FALSE(client->bootStatesSeen().contains(State::Downloading));
    ASSERT_EQ(tapIntoTheGame(*client, [&] { return client->settledScreenId() == "home"; }), false)
        << why(*client) << "the known device goes in without a sign-up, past the prologue it has read";
    EXPECT_EQ(packRequests(), 1) << "nothing downloaded on the second start";
    EXPECT_EQ(onServer([&] { return server().players().count(); }), 1) << "the handshake knew the device";
    EXPECT_EQ(readFile(client->storageDirectory() / native::LinuxPlatformContext::kUiidFileName), uiid);
    EXPECT_EQ(alertsBesidesTheNotice(*client), 0) << why(*client);
}

TEST_F(FirstRunE2ETest, TheDevserverGoneAfterTheBootShowsTheNetworkErrorAndTheFlowGoesOnOnceItIsBack)
{
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    // The first screen's request stays unanswered, then the devserver goes.
    server().game().withFaults([](devserver::Faults& faults) { faults.drops[data::CmdStartStory::CMD] = 1; });
    ASSERT_TRUE(tapIntoTheGame(*client, [&] {
        return server().game().requestCount(data::CmdStartStory::CMD) == 1;
    })) << why(*client);
    const auto port = server().port();
    stopServer();
    ASSERT_TRUE(client->waitUntil([&] { return client->networkErrorShown(); })) << why(*client);

    client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    EXPECT_EQ(client->frame()->networkView(), nullptr);

    startServer(port);
    ASSERT_EQ(tapIntoTheGame(*client), false) << why(*client) << "the signed-up device is not asked again";
    EXPECT_EQ(alertsBesidesTheNotice(*client), 0) << why(*client);
}

TEST_F(FirstRunE2ETest, APackCutMidBodyIsRetriedAndLeavesNoHalfWrittenResources)
{
    const auto size = fs::file_size(packs() / fs::path(fullPackPath()).filename());
    server().packs().setFault(fullPackPath(), {.cutAfter = size / 2, .count = 1});
    auto client = startClient();
    ASSERT_TRUE(playUntil(*client, [&] { return alertOpen(*client, RETRY_BUTTON); })) << why(*client);
    EXPECT_EQ(resourceFiles(*client), 0u);
    EXPECT_TRUE(staging(*client).empty());
    EXPECT_EQ(stored(*client, "resVersion").value_or("-1"), "-1") << "no version on disk";

    client->alerts().press(RETRY_BUTTON);
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    EXPECT_EQ(server().packs().requestCount(fullPackPath()), 2);
    EXPECT_EQ(stored(*client, "resVersion"), std::to_string(latestVersion()));
    EXPECT_GT(resourceFiles(*client), 0u);
}

TEST_F(FirstRunE2ETest, AClientStoppedDuringTheUnpackRecoversOnTheNextStart)
{
    const auto size = fs::file_size(packs() / fs::path(fullPackPath()).filename());
    // Slow enough that the client is stopped with the pack half read.
    server().packs().setFault(fullPackPath(), {.throttle = std::max<std::uint64_t>(size / 4, 1), .count = 1});
    fs::path leftover;
    {
        auto client = startClient();
        // The request has reached the devserver and the unpack has begun.
        ASSERT_TRUE(playUntil(*client, [&] {
            return server().packs().requestCount(fullPackPath()) == 1 && !staging(*client).empty();
        })) << why(*client);
        // What a kill leaves: the staging directory of the unfinished pack, no version stored.
        leftover = client->resourceDirectory();
        leftover = leftover.parent_path() / ("." + leftover.filename().string() + ".resunpack-killed");
    }
    fs::create_directories(leftover / "ui");
    std::ofstream(leftover / "ui" / "half.jpg") << "half";

    auto client = startClient();
    EXPECT_EQ(stored(*client, "resVersion").value_or("-1"), "-1")
        << "the version names what is on disk: none";
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(staging(*client).empty());
    EXPECT_EQ(stored(*client, "resVersion"), std::to_string(latestVersion()));
    EXPECT_EQ(server().packs().requestCount(fullPackPath()), 2);
}

} // namespace
} // namespace vesk
