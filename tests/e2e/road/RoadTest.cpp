/*
 * Drives a headless client against a devserver in the same process, from the boot through sign-up
 * to the story menu and its stories. Starting the server also writes its address into the app
 * folder the client runs from, so a client is started after it. The helpers share one pattern: a
 * condition handed to waitUntil is tried again and again, looks up the live screen or pop-up anew
 * and taps while the goal does not hold. Lookups answer null for what is not ready, which the
 * waits take as "not yet". Failure comes back as false or an empty optional, in places with
 * ADD_FAILURE.
 */
#include "e2e/road/RoadTest.hpp"

#include "e2e/PackContent.hpp"

#include "content/build/ContentBuilder.hpp"
#include "vesk/OuterFrame.hpp"
#include "vesk/adventure/Adventure.hpp"
#include "vesk/adventure/display/ChoiceDialog.hpp"
#include "vesk/adventure/display/DialogWithTransition.hpp"
#include "vesk/adventure/display/LockedChoiceDialog.hpp"
#include "vesk/adventure/display/UIFrame.hpp"
#include "vesk/adventure/scenario/JumpNode.hpp"
#include "vesk/adventure/Story.hpp"
#include "vesk/adventure/display/MainStoryList.hpp"
#include "vesk/adventure/display/StorySelector.hpp"
#include "vesk/adventure/display/StoryTutorial.hpp"
#include "vesk/boot/SignUpFlow.hpp"
#include "vesk/boot/SignUpFormDialog.hpp"
#include "vesk/boot/TitleScreen.hpp"
#include "vesk/common/display/dialog/TextViewer.hpp"
#include "vesk/common/display/list/CommonSelectList.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/model/data/ScenarioSelectorItem.hpp"
#include "vesk/model/data/StorySelectorItem.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/List.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/ScrollText.hpp"
#include "engine/ui/TextInput.hpp"

#include <fstream>
#include <sstream>
#include <utility>

namespace vesk::e2e {
namespace {

namespace fs = std::filesystem;
using State = boot::BootScreen::State;
using Field = boot::SignUpFormDialog::Field;

// The sample content and its packs, built once per process as scripts/run builds them.
class SampleContent {
public:
    // The build comes first, since the packs are made from the res folder it leaves under app().
    SampleContent()
    {
        const fs::path source = fs::path(VESK_SOURCE_DIR) / "content";
        content::ContentBuilder().write(source, app());
        packContent(packs(), app() / "res");
    }

    [[nodiscard]] fs::path app() const { return dir_ / "app"; }
    [[nodiscard]] fs::path packs() const { return dir_ / "respack"; }

private:
    testing::TempDirectory dir_{"vesk-road-content"};
};

// The static is built on the first call, not at program start. The tests of a process then share
// its folders, so a file one test writes under app() is still there for the next.
const SampleContent& sampleContent()
{
    static const SampleContent content;
    return content;
}

} // namespace

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// prefix_ is declared before dir_, so the folder's name is made from the member that already took
// the text over; with the two swapped it would read a string not yet constructed.
RoadTest::RoadTest(std::string prefix) : prefix_(std::move(prefix)), dir_("vesk-" + prefix_)
{
    // The server's database lies in this folder, so it has to exist before the start.
    fs::create_directories(data());
    // Port 0 lets the system pick a free port.
    startServer(0);
}

// The database path is the same on each call within a test, so a server started again after
// stopServer opens the same file.
void RoadTest::startServer(std::uint16_t port)
{
    devserver::DevServerOptions options;
    options.port = port;
    options.dbPath = (data() / "devserver.db").string();
    options.gameDataJson = readFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/game_data.json");
    options.configXml = readFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/client-config.xml");
    options.respackDir = packs().string();
    server_ = std::make_unique<devserver::DevServer>(std::move(options));
    server_->start();
    // The port is read after start(), as a requested 0 is no usable address. The temporary stream
    // closes at the end of the statement, so the file is complete before a client reads it. The
    // app folder is shared by the process, so the file names the server started last.
    std::ofstream(app() / "pkg" / "ConfigUrl")
        << "http://127.0.0.1:" << server_->port() << "/config/client-{0}-{1}.cfg\n";
}

// Needs a running server. Afterwards server() must not be called until startServer has run again.
void RoadTest::stopServer()
{
    server_->stop();
    server_.reset();
}

// Each client of one test gets the same data folder, so a second one starts on whatever the first
// left there.
std::unique_ptr<HeadlessClient> RoadTest::startClient() const
{
    return std::make_unique<HeadlessClient>(app(), data() / "client");
}

fs::path RoadTest::app()
{
    return sampleContent().app();
}

fs::path RoadTest::packs()
{
    return sampleContent().packs();
}

// With the prefix "quest_road", the name "zoom" gives quest_road_zoom.png.
fs::path RoadTest::shot(const std::string& name) const
{
    return fs::current_path() / (prefix_ + "_" + name + ".png");
}

std::string RoadTest::why(const HeadlessClient& client)
{
    std::string text;
    for (const auto& alert : client.alerts().alerts) {
        text += "alert: " + alert.message + "\n";
    }
    for (const auto& error : client.errors()) {
        text += "error: " + error + "\n";
    }
    return text;
}

// Looks at the newest alert only, and its buttons must be exactly this one: an alert that offers a
// second button does not match.
bool RoadTest::alertOpen(const HeadlessClient& client, const std::string& button)
{
    const auto& alerts = client.alerts().alerts;
    return !alerts.empty() && alerts.back().open && alerts.back().labels() == std::vector{button};
}

bool RoadTest::playUntil(HeadlessClient& client, const std::function<bool()>& goal)
{
    while (client.waitUntil([&] { return goal() || alertOpen(client, WIFI_NOTICE_BUTTON); })) {
        // The goal is checked before the notice, so nothing is pressed once it holds. Each notice
        // pressed begins a new wait, so the notice may come up more than once.
        if (goal()) {
            return true;
        }
        client.alerts().press(WIFI_NOTICE_BUTTON);
    }
    return false;
}

bool RoadTest::reachTitle(HeadlessClient& client)
{
    const auto titleShown = [&] { return client.bootState() == State::Title && client.boot()->title(); };
    if (!playUntil(client, [&] {
            return titleShown() || (client.bootState() == State::Caution && client.boot()->image());
        })) {
        return false;
    }
    // The wait above may end on the title itself. A tap then would already be the one that enters
    // the game, so only the caution gets it.
    if (!titleShown()) {
        client.tap(CENTRE_X, CENTRE_Y);
    }
    return client.waitUntil(titleShown);
}

std::shared_ptr<boot::TitleScreen> RoadTest::title(const HeadlessClient& client)
{
    return client.boot() != nullptr ? client.boot()->title() : nullptr;
}

bool RoadTest::tapUntil(HeadlessClient& client, const std::string& part, const std::function<bool()>& done)
{
    int frames = 0;
    return client.waitUntil([&] {
        if (done()) {
            return true;
        }
        // The first check taps, then every tenth one: 0, 10, 20. The count runs on whether or not
        // the part was there, so a part that appears at check 3 is first tapped at check 10.
        if (frames++ % 10 == 0) {
            (void)client.tapObject(part);
        }
        return false;
    });
}

std::shared_ptr<adventure::Adventure> RoadTest::storyPlayer(const HeadlessClient& client)
{
    if (client.settledScreenId() != adventure::Adventure::SCREEN_NAME) {
        return nullptr;
    }
    auto screen =
        std::dynamic_pointer_cast<adventure::Adventure>(client.frame()->screenNavigator().activeScreen());
    return screen && screen->uiFrame() && screen->uiFrame()->initialized() ? screen : nullptr;
}

namespace {

// Walks the children from the last, which is drawn on top, to the first. Pop-ups of other types
// are passed over, so the one found may lie beneath another.
template <class Shown>
std::shared_ptr<Shown> topPopUp(const HeadlessClient& client)
{
    const auto& shown = client.popUps().root()->children();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (auto found = std::dynamic_pointer_cast<Shown>(*it)) {
            return found;
        }
    }
    return nullptr;
}

// At a scene's choice, the option the reader takes: the animated choice's first button, or the
// first free row of the locked list; null while no choice shows.
engine::DisplayObject* firstFreeOption(const HeadlessClient& client)
{
    // An animated choice decides the answer alone: while it has no player yet, the result is null
    // and the locked list is not looked at. The pointer is not owning, so it is for use at once.
    if (const auto choice = topPopUp<adventure::display::ChoiceDialog>(client)) {
        const auto button =
            choice->player()
                ? choice->player()->getPartByName(adventure::display::ChoiceDialog::BUTTON_NAMES[0])
                : nullptr;
        return button.get();
    }
    const auto wrapper = topPopUp<adventure::display::DialogWithTransition>(client);
    const auto locked =
        wrapper ? std::dynamic_pointer_cast<adventure::display::LockedChoiceDialog>(wrapper->dialogScreen())
                : nullptr;
    if (!locked || !locked->list()) {
        return nullptr;
    }
    const auto& options = locked->list()->dataProvider();
    for (std::size_t i = 0; i < options.size(); ++i) {
        // The pointer form of any_cast gives null for an item of another type instead of throwing.
        // For rows locked, free, free the answer is the row at index 1.
        const auto* option = std::any_cast<adventure::scenario::OptionNode>(&options[i]);
        if (option != nullptr && !option->isLocked()) {
            return locked->list()->rendererForIndex(static_cast<int>(i));
        }
    }
    return nullptr;
}

} // namespace

// Taps on, taking the first free option at each choice.
bool RoadTest::readStoryToEnd(HeadlessClient& client, const std::string& next)
{
    if (!client.waitUntil([&] { return storyPlayer(client) != nullptr; })) {
        ADD_FAILURE() << "the story player does not take taps";
        return false;
    }
    // Held for the whole read, so its parent and its disposal can still be asked about after the
    // navigator has moved on.
    const auto screen = storyPlayer(client);
    int frames = 0;
    return client.waitUntil([&] {
        // The next screen being settled is not enough: the old player must also have left the
        // display tree.
        if (client.settledScreenId() == next && !screen->parent()) {
            return true;
        }
        // Taps, and now and then the space key, which does nothing at the end.
        if (!screen->disposed() && screen->stage() != nullptr && frames++ % 15 == 0) {
            // The count has already gone up here, so taps come at 1, 16, 31, 46 and 61, and space
            // goes with 1 and 61, that is with every fourth tap. The option is looked up after the
            // key, so the tap meets the state the key left.
            if (frames % 60 == 1) {
                client.pressSpace();
            }
            if (auto* option = firstFreeOption(client)) {
                client.tapOn(*option);
            } else {
                client.tapOn(*screen->uiFrame()->textBox());
            }
        }
        return false;
    });
}

bool RoadTest::tapOnUntil(HeadlessClient& client, const std::function<engine::DisplayObject*()>& target,
                          const std::function<bool()>& done)
{
    int frames = 0;
    return client.waitUntil([&] {
        if (done()) {
            return true;
        }
        // The count moves only while a target is shown, so a control is tapped at the first check
        // that finds it, unlike in tapUntil, and a gap without one does not use up the spacing.
        if (auto* shown = target(); shown != nullptr && frames++ % 10 == 0) {
            client.tapOn(*shown);
        }
        return false;
    });
}

namespace {

// The shown row of a list whose item the test picks, or null.
template <class Item>
engine::DisplayObject* rowOf(engine::List* list, const std::function<bool(const Item&)>& wanted)
{
    // A hidden or disabled list counts as having no row, so a caller that taps what this returns
    // waits instead of tapping through it.
    if (list == nullptr || !list->visible() || !list->isEnabled()) {
        return nullptr;
    }
    const auto& items = list->dataProvider();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto* item = std::any_cast<std::shared_ptr<Item>>(&items[i]);
        if (item != nullptr && *item && wanted(**item)) {
            return list->rendererForIndex(static_cast<int>(i));
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<adventure::Story> RoadTest::storyMenu(const HeadlessClient& client)
{
    if (client.settledScreenId() != adventure::Story::SCREEN_NAME) {
        return nullptr;
    }
    auto screen =
        std::dynamic_pointer_cast<adventure::Story>(client.frame()->screenNavigator().activeScreen());
    return screen && screen->selector() ? screen : nullptr;
}

bool RoadTest::pickTheFirstStory(HeadlessClient& client, const std::function<void()>& atChapters)
{
    if (!client.waitUntil([&] { return storyMenu(client) != nullptr; })) {
        ADD_FAILURE() << "no story menu";
        return false;
    }
    const auto menu = storyMenu(client);
    // With no tutorial up, the goal holds at the first check and no tap is sent.
    if (!tapOnUntil(
            client,
            [&]() -> engine::DisplayObject* {
                const auto pages = topPopUp<adventure::StoryTutorial>(client);
                return pages ? pages->nextButton().get() : nullptr;
            },
            [&] { return !topPopUp<adventure::StoryTutorial>(client); })) {
        ADD_FAILURE() << "the tutorial stays";
        return false;
    }
    const auto& selector = *menu->selector();
    const auto chapters = [&] {
        return rowOf<model::StorySelectorItem>(selector.chapterList().get(),
                                               [](const auto& chapter) { return chapter.id == 1; });
    };
    // Called before the first tap on a chapter, so the callback sees the chapters still unpicked.
    if (atChapters) {
        if (!client.waitUntil([&] { return chapters() != nullptr; })) {
            ADD_FAILURE() << "no chapters";
            return false;
        }
        atChapters();
    }
    // A list that exists but is still empty does not end the tapping; the story step needs rows to
    // search.
    if (!tapOnUntil(client, chapters, [&] {
            return selector.scenarioList() && !selector.scenarioList()->dataProvider().empty();
        })) {
        ADD_FAILURE() << "no first chapter";
        return false;
    }
    return tapOnUntil(
        client,
        [&] {
            return rowOf<model::ScenarioSelectorItem>(selector.scenarioList().get(), [](const auto& row) {
                return row.id == "story_main/story_main_01/story_main_01_01";
            });
        },
        [&] { return client.settledScreenId() == "adv"; });
}

bool RoadTest::readThePopUps(HeadlessClient& client, std::vector<std::string>& shown, const std::string& next)
{
    // Compared by address only and never followed, so it may outlive its dialog. It keeps a text
    // from being added again while the same dialog is tapped over several checks.
    common::OkDialog* read = nullptr;
    return client.waitUntil([&] {
        if (client.settledScreenId() == next) {
            return true;
        }
        const auto dialog = topPopUp<common::OkDialog>(client);
        const auto field =
            dialog ? std::dynamic_pointer_cast<engine::TextField>(dialog->messageField()) : nullptr;
        if (field && dialog.get() != read) {
            read = dialog.get();
            shown.push_back(field->text());
        }
        // A dialog whose message is not a TextField is neither recorded nor tapped. The tap goes
        // out on each check, without the spacing of tapUntil.
        if (field) {
            (void)client.tapObject("popup_ok_btn");
        }
        return false;
    });
}

bool RoadTest::signUp(HeadlessClient& client) const
{
    const auto agree = [&]() -> engine::DisplayObject* {
        const auto shown = title(client);
        return shown && shown->state() == boot::TitleScreen::State::Terms && shown->textViewer()
                   ? shown->textViewer()->agreeButton().get()
                   : nullptr;
    };
    if (!client.waitUntil([&] { return agree() != nullptr; })) {
        ADD_FAILURE() << "no terms";
        return false;
    }
    // The viewer takes taps once its opening has played.
    int frames = 0;
    // Not owning: the sign-up flow keeps the form, and the pointer is used only until the form has
    // been confirmed.
    boot::SignUpFormDialog* form = nullptr;
    if (!client.waitUntil([&] {
            if (auto* button = agree(); button != nullptr && frames++ % 10 == 0) {
                client.tapOn(*button);
            }
            const auto* steps = client.boot() != nullptr ? client.boot()->signUp() : nullptr;
            form = steps != nullptr ? steps->form().get() : nullptr;
            // The form can exist before its inputs do, so the wait also asks for the day's input.
            return form != nullptr && form->input(Field::Day) != nullptr;
        })) {
        ADD_FAILURE() << "no sign-up form";
        return false;
    }
    // Month 2 and day 29 make a leap day; no year is typed.
    const std::pair<Field, std::string> typed[] = {
        {Field::Name, GIVEN_NAME}, {Field::Nickname, NICKNAME}, {Field::Month, "2"}, {Field::Day, "29"}};
    for (const auto& [field, text] : typed) {
        // The tap moves the typing to this field. Waiting for the exact text before the next tap
        // keeps late characters out of the following field.
        client.tapOn(*form->input(field));
        client.type(text);
        if (!client.waitUntil([&] { return form->input(field)->text() == text; })) {
            ADD_FAILURE() << "typing \"" << text << "\" did not reach its field";
            return false;
        }
    }
    client.saveSnapshot(shot("form"));
    const auto confirmation = [&] {
        const auto* steps = client.boot() != nullptr ? client.boot()->signUp() : nullptr;
        return steps != nullptr && steps->confirmation() != nullptr;
    };
    if (!tapUntil(client, "popup_ok_btn", confirmation)) {
        ADD_FAILURE() << "no confirmation";
        return false;
    }
    // The confirmation also counts as gone when the boot screen itself is gone. This does not mean
    // that the first screen is up, so tapIntoTheGame waits for that afterwards.
    return tapUntil(client, "popup_yes_btn", [&] { return !confirmation(); });
}

// There are three results: true after a sign-up, false when the goal came without one, and empty
// on failure. Compare the value, since an optional holding false still tests as true.
std::optional<bool> RoadTest::tapIntoTheGame(HeadlessClient& client, const std::function<bool()>& goal) const
{
    const auto reached = goal ? goal : [&] { return client.settledScreenId() == FIRST_SCREEN; };
    const auto terms = [&] {
        const auto shown = title(client);
        return shown && shown->state() == boot::TitleScreen::State::Terms;
    };
    // A single tap, so the title must already be showing, as reachTitle leaves it.
    client.tap(CENTRE_X, CENTRE_Y);
    if (!client.waitUntil([&] { return reached() || terms(); })) {
        return std::nullopt;
    }
    if (reached()) {
        return false;
    }
    if (!signUp(client) || !client.waitUntil(reached)) {
        return std::nullopt;
    }
    return true;
}

} // namespace vesk::e2e
