/*
 * Takes the player from the boot screen through the first data fetch into the game's screens, and
 * keeps footer, panes and marquee matched to the screen on show. start() puts up the boot screen;
 * its "end" event builds the UI frame and network view, then picks prologue, first story list or
 * home. Parameters for the next screen travel in screenArgs_, so they are stored before
 * showScreen() is called. Replies and the title reload come back later, so their callbacks hold a
 * weak pointer to self_ and do nothing once dispose() has reset it.
 */
#include "vesk/OuterFrame.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/VeskEventType.hpp"
#include "vesk/common/display/ProjectLoadError.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/CommandResponseBundle.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/placeholder/PlaceholderScreens.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/DisplayObjectContainer.hpp"

#include <algorithm>

#include <array>

namespace vesk {
namespace {

using Routes = VeskScreenNavigator::Routes;

// Each id here is registered with the navigator. An id without a branch in routesOf() gets the
// "closed" route to home, and one without a row in paneRuleOf() gets the default PaneRule, so a
// new screen needs a look at both.
const std::vector<std::string> kScreenIds = {
    "home",       "library", "characterList", "profile",      "itemBox", "miscMenu", "tutorialMenu",
    "friendMenu", "rule",    "migration",     "missionBingo", "story",   "adv",      "quest",
    "hexMap",     "battle",  "win",           "lose",         "shop",    "gacha",    "closet"};

// On home the event name is also the id of the target screen, so these strings must match entries
// of kScreenIds.
const std::array<const char*, 13> kHomeEvents = {
    "library", "characterList", "profile",      "itemBox", "miscMenu", "tutorialMenu", "friendMenu",
    "rule",    "migration",     "missionBingo", "story",   "shop",     "gacha"};

// The destinations onFooter() accepts; any other string from the UI frame is dropped there.
const std::array<const char*, 6> kFooterDestinations = {"home", "story", "quest", "gacha", "shop", "closet"};

// Gives null both when the bundle has no reply under that number and when the reply is of another
// type, so callers have one case to handle.
template <class T>
std::shared_ptr<T> replyOf(const net::CommandResponseBundle::Results& results, int number)
{
    const auto found = results.find(number);
    return found == results.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
}

} // namespace

// The navigator's listeners are in place before any screen is registered or shown, so the first
// change already reaches onScreenChanging() and onScreenChanged().
OuterFrame::OuterFrame(Parts parts)
    : parts_(std::move(parts)), screenNav_(std::make_shared<VeskScreenNavigator>())
{
    listeners_.add(screenNav_->addEventListener(VeskEventType::SCREEN_CHANGING, [this](engine::Event& event) {
        if (const auto* id = event.dataAs<std::string>()) {
            onScreenChanging(*id);
        }
    }));
    listeners_.add(screenNav_->addEventListener(engine::ScreenNavigator::CHANGE,
                                                [this](engine::Event&) { onScreenChanged(); }));
    setLayout({.type = engine::GroupLayout::Type::None});
    addChild(screenNav_);
    registerScreens();
}

OuterFrame::~OuterFrame() = default;

const std::vector<std::string>& OuterFrame::screenIds()
{
    return kScreenIds;
}

// Maps the events a screen sends to the screens they lead to. Event names differ by screen: battle
// and story screens leave with "close", while the fallback at the end listens for "closed".
VeskScreenNavigator::Routes OuterFrame::routesOf(const std::string& id)
{
    if (id == "home") {
        Routes routes;
        for (const char* event : kHomeEvents) {
            routes[event] = {event};
        }
        return routes;
    }
    if (id == "story") {
        return {{"adv", {"adv"}}};
    }
    if (id == "adv") {
        return {{"close", {"story"}}, {"home", {"home"}}};
    }
    if (id == "quest") {
        return {{"hexMap", {"hexMap"}}, {"close", {"home"}}};
    }
    // Entering battle and closing it back to the map are the two routes that set the second route
    // field; the others leave it at its default.
    if (id == "hexMap") {
        return {{"battle", {"battle", true}}, {"win", {"win"}}, {"close", {"quest"}}};
    }
    if (id == "battle") {
        return {{"close", {"hexMap", true}}, {"lose", {"lose"}}};
    }
    if (id == "win" || id == "lose") {
        return {{"close", {"quest"}}};
    }
    if (id == "gacha") {
        return {{"shop", {"shop"}}};
    }
    // The closet has no routes of its own: it is left through direct showScreen() calls, such as
    // those of the footer.
    if (id == "closet") {
        return {};
    }
    // Covers the remaining menu screens, for example shop, profile and itemBox, which return to
    // home.
    return {{"closed", {"home"}}};
}

// The third value is the marquee position that onScreenChanged() requests, and 0 requests none.
// home, gacha and tutorialMenu have no row and take the default PaneRule.
OuterFrame::PaneRule OuterFrame::paneRuleOf(const std::string& id)
{
    static const std::map<std::string, PaneRule> rules = {
        {"story", {true, true, 18}},    {"adv", {false, false, 0}},
        {"quest", {true, true, 23}},    {"hexMap", {true, false, 0}},
        {"battle", {false, false, 0}},  {"win", {false, false, 0}},
        {"lose", {false, false, 0}},    {"shop", {true, true, 34}},
        {"itemBox", {true, true, 2}},   {"characterList", {true, true, 4}},
        {"miscMenu", {true, true, 6}},  {"friendMenu", {true, true, 8}},
        {"profile", {true, true, 13}},  {"missionBingo", {true, true, 14}},
        {"library", {false, true, 15}}, {"migration", {true, true, 16}},
        {"rule", {true, true, 17}},     {"closet", {true, true, 40}}};
    const auto found = rules.find(id);
    return found == rules.end() ? PaneRule{} : found->second;
}

void OuterFrame::registerScreens()
{
    for (const auto& id : kScreenIds) {
        // A screen that Parts does not supply gets a placeholder, so every route has a registered
        // target.
        auto factory = parts_.screens.contains(id) ? parts_.screens.at(id) : placeholder::factoryOf(id);
        // The callback shares the screenArgs_ object rather than its contents: registration runs
        // in the constructor, before start() fills in the assets. Screens that don't implement
        // IGameScreen go without the arguments.
        screenNav_->addScreen(id, std::move(factory), routesOf(id),
                              [args = screenArgs_](engine::DisplayObject& screen) {
                                  if (auto* game = dynamic_cast<common::IGameScreen*>(&screen)) {
                                      game->setScreenArgs(args);
                                  }
                              });
    }
}

void OuterFrame::start(const Assets& assets)
{
    // Stored first, because showBootScreen() and the later factories read the assets from
    // screenArgs_.
    screenArgs_->assets = assets;
    showBootScreen(false);
}

void OuterFrame::showBootScreen(bool skipUnpacking)
{
    bootScreen_ = parts_.bootScreen(screenArgs_->assets, skipUnpacking);
    bootEnd_ = bootScreen_->addEventListener("end", [this](engine::Event&) { onBootEnd(); });
    addChild(bootScreen_);
}

// Runs after each boot, the first one and those that follow returnToTitle(). The network view is
// made anew each time, while the UI frame is reused.
void OuterFrame::onBootEnd()
{
    bootEnd_.reset();
    if (bootScreen_) {
        // It may still be dispatching; the navigator keeps nothing of it.
        const auto ended = std::move(bootScreen_);
        removeChild(*ended, true);
    }
    showUiFrame();
    networkView_ = parts_.networkView(screenArgs_->assets);
    networkView_->view()->setVisible(false);
    // The network view belongs to an outside layer, not to this container. Without such a layer it
    // stays parentless, a case removeNetworkView() handles.
    if (auto* parent = parts_.overlayParent ? parts_.overlayParent() : nullptr) {
        parent->addChild(networkView_->view());
    }
    if (!Vesk::isTutorialCompleted("0thStoryTutorial")) {
        // The lambda's bare this is valid because fetchFirstData() calls it only after locking
        // self_.
        fetchFirstData([this] { startPrologue(); });
    } else if (!Vesk::isTutorialCompleted("1stStoryTutorial")) {
        fetchFirstData([this] { showFirstStoryList(); });
    } else {
        // The one place here that enables the buttons; on both tutorial paths they stay as
        // showUiFrame() or returnToTitle() left them, disabled.
        uiFrame_->setButtonsEnabled(true);
        screenNav_->showScreen("home");
    }
}

void OuterFrame::showUiFrame()
{
    // After a return to the title the old frame is only hidden, so it is shown again rather than
    // built twice with a second footer listener.
    if (uiFrame_) {
        uiFrame_->view()->setVisible(true);
        return;
    }
    uiFrame_ = parts_.uiFrame(screenArgs_->assets, *this);
    footer_ = uiFrame_->view()->addEventListener("triggered", [this](engine::Event& event) {
        if (const auto* destination = event.dataAs<std::string>()) {
            onFooter(*destination);
        }
    });
    addChild(uiFrame_->view());
    uiFrame_->initialize();
    uiFrame_->refresh();
    uiFrame_->setButtonsEnabled(false);
}

// Sends two commands and waits for both replies as one bundle. On success the replies are passed
// on and the loaded flag is set before the follow-up runs, so it can rely on both; on failure the
// follow-up is not called and a network error is fired.
void OuterFrame::fetchFirstData(std::function<void()> then)
{
    net::WsClient& client = Vesk::wsClient();
    const int info = client.sendCommand(data::CmdGetPlayerInfo{}, data::CmdGetPlayerInfo::CMD);
    const int marquee = client.sendCommand(data::CmdGetMarqueeList{}, data::CmdGetMarqueeList::CMD);
    auto bundle = std::make_shared<net::CommandResponseBundle>(std::vector<int>{info, marquee});
    const std::weak_ptr<OuterFrame*> self = self_;
    bundle->success([self, then = std::move(then)](const net::CommandResponseBundle::Results& results) {
        const auto frame = self.lock();
        if (!frame) {
            return;
        }
        Vesk::serverEvent().onCmdGetPlayerInfoResp(
            replyOf<data::CmdGetPlayerInfoResp>(results, data::CmdGetPlayerInfoResp::CMD));
        (*frame)->initMarqueeListMap(
            replyOf<data::CmdGetMarqueeListResp>(results, data::CmdGetMarqueeListResp::CMD));
        Vesk::isInitialDataLoaded = true;
        then();
    });
    bundle->failure([self](const net::CommandResponseBundle::Results&) {
        if (const auto frame = self.lock()) {
            (*frame)->fireNetworkError();
        }
    });
    client.collectResponses(std::move(bundle));
}

void OuterFrame::startPrologue()
{
    data::CmdStartStory cmd;
    cmd.id = PROLOGUE_SCENARIO;
    // Without a known status the request reports a stamina of 0.
    cmd.staminaAtRequest = Vesk::currentStatus ? static_cast<data::Uint>(Vesk::currentStatus->stamina) : 0;
    const std::weak_ptr<OuterFrame*> self = self_;
    Vesk::wsClient().sendCommand(
        cmd, data::CmdStartStory::CMD, [self](const std::shared_ptr<data::Message>& reply) {
            const auto frame = self.lock();
            if (!frame) {
                return;
            }
            // The cast yields null for a missing reply as well as for one of another type; both
            // end as a network error, and the prologue is not shown.
            const auto resp = std::dynamic_pointer_cast<data::CmdStartStoryResp>(reply);
            if (!resp) {
                (*frame)->fireNetworkError();
                return;
            }
            auto param = std::make_shared<screenparam::ADVScreenParam>(PROLOGUE_SCENARIO, resp->sceneList,
                                                                       resp->keyList, PROLOGUE_RETURN_LINK);
            param->disableExitButton = true;
            (*frame)->screenArgs_->nextScreenParameter = std::move(param);
            (*frame)->screenNav_->showScreen("adv");
        });
}

void OuterFrame::showFirstStoryList()
{
    // The jump parameter for story category 1 must be in place before the story screen is shown.
    screenArgs_->nextScreenParameter = std::make_shared<screenparam::ScreenJumpParam>(
        screenparam::ScreenJumpParam::buildForStoryCategory(1));
    screenNav_->showScreen("story");
}

void OuterFrame::fireNetworkError()
{
    Vesk::wsClient().fireNetworkErrorEvent();
}

void OuterFrame::onFooter(const std::string& destination)
{
    if (!Vesk::isInitialDataLoaded) {
        return;
    }
    // Drops any parameter left for another screen, so a footer choice opens its destination
    // plainly. This happens even when the destination is then rejected.
    screenArgs_->clearParameter();
    if (std::find(kFooterDestinations.begin(), kFooterDestinations.end(), destination) ==
        kFooterDestinations.end()) {
        return;
    }
    if (networkView_) {
        networkView_->clear();
    }
    // Choosing the screen already on show clears it first, so that it is shown afresh.
    if (screenNav_->activeScreenId() == destination) {
        screenNav_->clearScreen();
    }
    screenNav_->showScreen(destination);
}

void OuterFrame::onScreenChanging(const std::string& id)
{
    Vesk::wsClient().setActiveScreenId(id);
    if (!uiFrame_) {
        return;
    }
    // Resetting the position to 0 along with the texts lets requestMarquee() start again even when
    // the next screen has the same position. Going from shop to shop, 34 would otherwise equal the
    // current position and the marquee would stay empty.
    uiFrame_->setMarqueeTexts(nullptr);
    currentMarqueePositionId_ = 0;
}

void OuterFrame::onScreenChanged()
{
    if (parts_.stopVoice) {
        parts_.stopVoice();
    }
    if (!uiFrame_) {
        return;
    }
    uiFrame_->view()->setVisible(true);
    uiFrame_->setUpperPaneVisible(true);
    uiFrame_->setUnderPaneVisible(true);
    const PaneRule rule = paneRuleOf(screenNav_->activeScreenId());
    uiFrame_->setUpperPaneVisible(rule.upper);
    uiFrame_->setUnderPaneVisible(rule.under);
    if (rule.marquee != 0) {
        requestMarquee(rule.marquee);
    }
}

// Turns the reply's text keys into numeric positions and replaces the whole map at once. A missing
// reply or list leaves the earlier map as it was.
void OuterFrame::initMarqueeListMap(const std::shared_ptr<const data::CmdGetMarqueeListResp>& res)
{
    if (!res || !res->marqueeListMap) {
        return;
    }
    std::map<std::uint32_t, std::vector<std::string>> map;
    for (const auto& [key, texts] : *res->marqueeListMap) {
        std::uint32_t position = 0;
        // Nine digits reach at most 999999999, which fits 32 bits; a tenth could overflow. "18"
        // goes 1, then 18, while "1a8" turns digits false at the "a", stays false, and the entry
        // is skipped.
        bool digits = !key.empty() && key.size() <= 9;
        for (const char c : key) {
            digits = digits && c >= '0' && c <= '9';
            position = digits ? position * 10 + static_cast<std::uint32_t>(c - '0') : 0;
        }
        if (digits) {
            map[position] = texts;
        }
    }
    marqueeListMap_ = std::move(map);
}

// Does nothing if that position is already running or has no texts. The current position is
// recorded only once the marquee has started, so a failed lookup can be tried again.
void OuterFrame::requestMarquee(std::uint32_t positionId)
{
    if (!marqueeListMap_ || !uiFrame_ || positionId == currentMarqueePositionId_) {
        return;
    }
    const auto found = marqueeListMap_->find(positionId);
    if (found == marqueeListMap_->end()) {
        return;
    }
    uiFrame_->setMarqueeTexts(std::make_shared<std::vector<std::string>>(found->second));
    uiFrame_->startMarquee();
    currentMarqueePositionId_ = positionId;
}

// Opens the screen named by the second colon-separated field: "x:shop:12" splits into "x", "shop"
// and "12" and opens the shop. An empty string changes nothing, whereas an unknown area or a
// string without a colon also clears the waiting parameter.
void OuterFrame::navigateToUrn(const std::string& urn, const std::optional<std::string>& affiliationCode)
{
    if (urn.empty()) {
        return;
    }
    auto param = std::make_shared<screenparam::ScreenJumpParam>(urn);
    screenArgs_->nextScreenParameter = param;
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const auto colon = urn.find(':', start);
        fields.push_back(urn.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    static const std::map<std::string, std::string> areas = {
        {"shop", "shop"}, {"gacha", "gacha"},          {"quest", "quest"},
        {"adv", "story"}, {"mission", "missionBingo"}, {"home", "home"}};
    const auto area = fields.size() < 2 ? areas.end() : areas.find(fields[1]);
    if (area == areas.end()) {
        screenArgs_->clearParameter();
        return;
    }
    if (area->first == "shop" && affiliationCode) {
        // param is the same object that screenArgs_ already holds, so the code reaches the shop
        // screen although it is set later.
        param->setAffiliationCode(affiliationCode);
    }
    screenNav_->showScreen(area->second);
}

// Clears the current screen at once, but takes down the network view and hides the UI frame only
// when the title assets have been reloaded. Failed loads are thrown as an error, and no boot
// screen is then shown.
void OuterFrame::returnToTitle()
{
    screenNav_->clearScreen();
    const std::weak_ptr<OuterFrame*> self = self_;
    parts_.reloadTitle(screenArgs_->assets, [self](const std::vector<std::string>& failures) {
        const auto frame = self.lock();
        if (!frame) {
            return;
        }
        if (!failures.empty()) {
            throw common::projectLoadError(failures);
        }
        OuterFrame& outer = **frame;
        // onBootEnd() will create a new network view, so the old one has to leave its layer first.
        outer.removeNetworkView();
        if (outer.uiFrame_) {
            outer.uiFrame_->setButtonsEnabled(false);
            outer.uiFrame_->view()->setVisible(false);
        }
        outer.showBootScreen(true);
    });
}

void OuterFrame::removeNetworkView()
{
    if (!networkView_) {
        return;
    }
    // The local copy is used for both ways out: removal through the parent, or direct disposal
    // when the view was never attached.
    const auto view = networkView_->view();
    if (const auto parent = view->parent()) {
        parent->removeChild(*view, true);
    } else {
        view->dispose();
    }
    networkView_.reset();
}

void OuterFrame::pause()
{
    if (parts_.pauseSound) {
        parts_.pauseSound();
    }
}

void OuterFrame::resume()
{
    if (parts_.resumeSound) {
        parts_.resumeSound();
    }
}

// Null until the first boot has ended, and again after dispose().
std::shared_ptr<common::CommonUIFrame> OuterFrame::ui() const
{
    return uiFrame_ ? uiFrame_->frame() : nullptr;
}

void OuterFrame::dispose()
{
    // Goes first: replies and reloads still under way then fail to lock their weak pointer and
    // leave the disposed frame alone.
    self_.reset();
    listeners_.clear();
    bootEnd_.reset();
    footer_.reset();
    // Its parent may be the stage disposing its children: dispose it where it stands.
    if (networkView_) {
        networkView_->view()->dispose();
        networkView_.reset();
    }
    uiFrame_.reset();
    OuterFrameBase::dispose();
}

} // namespace vesk
