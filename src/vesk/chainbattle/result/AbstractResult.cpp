/*
 * Runs a quest result screen from the end-of-quest request to the closing event. initialize()
 * takes the record from the screen arguments and sends the request; the reply starts a chain that
 * finds or loads the clip bundle, builds the panel, runs the subclass's steps and ends in start().
 * The panel then opens, its loop and the count-up begin together, and a tap leads on to
 * showDropItems(); outPlay() closes the panel and dispatches CLOSE. Timed calls capture the bare
 * screen, so dispose() cancels them, while replies and chain steps hold a weak pointer.
 */
#include "vesk/chainbattle/result/AbstractResult.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/DigitPlaces.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/common/timeline/KeptTimelineBundle.hpp"
#include "vesk/common/timeline/OneBundleLoad.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/ChainBattleScore.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/FunctionChain.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <algorithm>

namespace vesk::chainbattle {
namespace {

using screenparam::HexMapScreenParam;

struct CounterDisplay {
    const char* clip;
    int digits;
};
// In the order of AbstractResult::Counter.
constexpr std::array<CounterDisplay, AbstractResult::COUNTERS> DISPLAYS = {{{"gold_mc", 9},
                                                                            {"total_gold_mc", 9},
                                                                            {"friend_mc", 9},
                                                                            {"total_friend_mc", 9},
                                                                            {"exp_mc", 9},
                                                                            {"current_exp_mc", 9},
                                                                            {"next_exp_mc", 9},
                                                                            {"c_box_mc", 2},
                                                                            {"r_box_mc", 2},
                                                                            {"hr_box_mc", 2},
                                                                            {"sr_box_mc", 2}}};
constexpr const char* RANK_CONTAINER = "rank_container_mc";
constexpr std::array<const char*, 3> RANK_CLIPS = {"rank_mc1", "rank_mc2", "rank_mc3"};
constexpr const char* RANK_GAUGE = "rank_gauge_mc";

// Largest number that fits the given places: 2 gives 99, 9 gives 999999999. Nine is the limit, as
// a tenth multiplication would overflow 32 bits.
std::int32_t maxOf(int digits)
{
    std::int32_t max = 1;
    for (int i = 0; i < digits; ++i) {
        max *= 10;
    }
    return max - 1;
}

// Unscaled height, used as the divisor for the gauge's scale. A picture answers with its texture's
// height, anything else with its local bounds.
float naturalHeightOf(const engine::DisplayObject& image)
{
    if (const auto* picture = dynamic_cast<const engine::Image*>(&image); picture && picture->texture()) {
        return picture->texture()->height();
    }
    return image.localBounds().height;
}

} // namespace

AbstractResult::AbstractResult(Services services) : services_(std::move(services)) {}

AbstractResult::~AbstractResult() = default;

// The screen arguments must be set before this runs; without them, or with a parameter of another
// type, it throws.
void AbstractResult::initialize()
{
    engine::Component::initialize();
    record_ = args_ ? args_->parameterAs<HexMapScreenParam>() : nullptr;
    if (!record_) {
        throw engine::Error(NOT_A_RECORD);
    }
    // record_ shares ownership by now, so clearing the parameter does not lose the record.
    args_->clearParameter();
    // Without a juggler there is no group, and the opening and the count-up do not run.
    if (services_.juggler) {
        group_ = std::make_unique<engine::ScheduleGroup>(*services_.juggler);
    }
    sendEndQuest();
}

void AbstractResult::sendEndQuest()
{
    sendWithRetry(
        [this]() -> std::shared_ptr<data::Message> {
            auto request = std::make_shared<data::CmdEndQuest>();
            request->questStatus = questStatus();
            request->processId = record_->processId;
            // Without a battle the three maps stay unset.
            if (record_->battleScore) {
                record_->battleScore->writeTo(*request);
            }
            return request;
        },
        data::CmdEndQuest::CMD,
        [](AbstractResult& self, const std::shared_ptr<data::Message>& reply) {
            // The cast yields null for a reply of another type, so keepEndReply() has to cope with
            // null.
            self.keepEndReply(std::dynamic_pointer_cast<data::CmdEndQuestResp>(reply));
            self.runShowChain();
        });
}

// The message comes from a builder rather than being passed in, so that a retry builds a fresh
// one. Without a channel nothing is sent and onReply is not called.
void AbstractResult::sendWithRetry(
    std::function<std::shared_ptr<data::Message>()> build, int commandNo,
    std::function<void(AbstractResult&, const std::shared_ptr<data::Message>&)> onReply)
{
    if (!services_.channel) {
        return;
    }
    const auto request = build();
    // onReply is copied here, not moved, because the retry below still needs it. The guard drops a
    // reply that arrives after the screen is disposed.
    const int sequence = services_.channel->sendCommand(
        *request, commandNo, guarded<const std::shared_ptr<data::Message>&>(onReply), false, false);
    // A negative sequence number means the command did not go out.
    if (sequence >= 0) {
        return;
    }
    auto retry = std::make_shared<common::CommandRetryDialog>(
        args_->assets ? args_->assets->getProject(common::Projects::POPUP().id) : nullptr);
    // Answering yes comes back into this method with the same builder and handler, so the question
    // can repeat as often as sending fails; any other answer raises the channel's network error
    // event.
    showDialog(retry, [build = std::move(build), commandNo,
                       onReply = std::move(onReply)](AbstractResult& self, int result) {
        if (result == common::PopUpDialogBase::RESULT_YES) {
            self.sendWithRetry(build, commandNo, onReply);
        } else {
            self.services_.channel->fireNetworkErrorEvent();
        }
    });
}

void AbstractResult::showDialog(const std::shared_ptr<common::PopUpDialogBase>& dialog,
                                std::function<void(AbstractResult&, int)> closed)
{
    common::showPopUp(engine::PopUpManager::current(), dialog, guarded<int>(std::move(closed)));
}

std::shared_ptr<common::PopUpDialogBase> AbstractResult::okDialog(const std::string& message) const
{
    return std::make_shared<common::OkDialog>(
        args_->assets ? args_->assets->getProject(common::Projects::POPUP().id) : nullptr, message);
}

void AbstractResult::runShowChain()
{
    state_ = State::Loading;
    chain_ = utils::FunctionChain::create();
    // Order matters: loadBundle() loads only if takeBundle() found nothing, and makePanel() needs
    // the bundle. Each of these steps passes control on with notify(), at once or when its load
    // ends.
    chain_->f(step(&AbstractResult::takeBundle))
        ->f(step(&AbstractResult::loadBundle))
        ->f(step(&AbstractResult::makePanel));
    // The subclass's steps come after makePanel(), so the displays are already bound when they set
    // values.
    addShowSteps(*chain_);
    chain_->complete(
        guarded<>(std::function<void(AbstractResult&)>([](AbstractResult& self) { self.start(); })));
    chain_->execute();
}

void AbstractResult::takeBundle(const Chain& chain)
{
    if (record_->chainBattleParam) {
        bundle_ = common::KeptTimelineBundle::bundleOf(record_->chainBattleParam->timelineBundle);
    }
    chain->notify();
}

void AbstractResult::loadBundle(const Chain& chain)
{
    // With no bundle and no juggler to load one, the chain still goes on, and makePanel() throws.
    if (bundle_ || !services_.juggler) {
        chain->notify();
        return;
    }
    // The callback captures the bare screen, which is why dispose() cancels the load.
    bundleLoad_.start(
        *services_.juggler,
        common::OneBundleLoad::lookupFor(services_.atlasLookup, services_.renderer, args_->assets.get()),
        utils::AssetUtil::resolveNativeResFile(BattleClips::BUNDLE_FILE),
        [this, chain](std::shared_ptr<engine::TimelineBundle> bundle) {
            bundle_ = std::move(bundle);
            chain->notify();
        });
}

void AbstractResult::makePanel(const Chain& chain)
{
    if (!bundle_) {
        throw engine::Error(std::string("Unknown clip: ") + BattleClips::TIMELINE + "/" + panelName());
    }
    panel_ = BattleClips::create(*bundle_, panelName());
    // Not looping: it stands still until its opening.
    panel_->stop();
    bindDisplays();
    hitArea_ = std::make_shared<engine::Quad>(640, 1136, 0x000000);
    hitArea_->setAlpha(0);
    // Added before the panel so that it lies behind it: a transparent surface that takes taps
    // beside the panel's own pictures.
    addChild(hitArea_);
    addChild(panel_);
    chain->notify();
}

// Looks up the clips once and keeps them for the setters. Values stored before this are not
// redrawn, so they have to be set again afterwards.
void AbstractResult::bindDisplays()
{
    for (std::size_t i = 0; i < COUNTERS; ++i) {
        displays_[i] =
            std::make_unique<DigitPlaces>(*BattleClips::child(*panel_, DISPLAYS[i].clip), DISPLAYS[i].digits);
    }
    const auto container = BattleClips::child(*panel_, RANK_CONTAINER);
    for (std::size_t i = 0; i < RANK_CLIPS.size(); ++i) {
        rankClips_[i] = BattleClips::child(*container, RANK_CLIPS[i]);
        // The clip at index i has i + 1 places: one for ranks below 10, two below 100, three from
        // there on.
        rankDigits_[i] = std::make_unique<DigitPlaces>(*rankClips_[i], static_cast<int>(i) + 1);
    }
    gauge_ = container->childByName(RANK_GAUGE);
    if (!gauge_) {
        throw engine::Error("Unknown clip: " + container->linkage() + "/" + RANK_GAUGE);
    }
    gaugeNaturalHeight_ = naturalHeightOf(*gauge_);
    // The lower edge as laid out in the clip. It must be read before setRankGauge() first changes
    // y and scale, as later heights are measured up from it.
    gaugeBottom_ = gauge_->y() + gaugeNaturalHeight_ * gauge_->scaleY();
}

void AbstractResult::setValuesBefore(const data::CmddChainBattleTreasure& treasure)
{
    // The walk comes first, because setTotalExp() reads rank, remaining exp and gauge from it.
    walk_ = RankWalk(treasure.expTable, treasure.rankBefore);
    setTotalExp(treasure.expBefore);
    setCounter(Counter::TotalGold, treasure.goldBefore);
    setCounter(Counter::TotalFriendPoint, treasure.friendPointBefore);
}

void AbstractResult::start()
{
    state_ = State::Opening;
    if (group_) {
        group_->delayCall([this] { inPlay(); }, START_DELAY);
    }
}

void AbstractResult::inPlay()
{
    BattleClips::playOnce(*panel_, "in", [this] {
        // After dispose() panel_ is null, and loopPlay() would dereference it.
        if (disposed()) {
            return;
        }
        loopPlay();
        paramTween();
    });
}

// Moves the gains into the totals: with 300 gold gained on a total of 1000, the gain runs down to
// 0 while the total runs up to 1300. The values are cut to whole numbers on the way.
void AbstractResult::paramTween()
{
    state_ = State::Counting;
    if (!group_) {
        return;
    }
    const auto from = [this](Counter which) { return static_cast<double>(counter(which)); };
    // The gains are read before any animation is added, since the counters they come from run down
    // to 0.
    const double exp = from(Counter::Exp);
    const double gold = from(Counter::Gold);
    const double friendPoint = from(Counter::FriendPoint);
    auto tween = group_->tween(COUNT_SECONDS);
    const auto animate = [this, &tween](Counter which, double end) {
        tween->animate([this, which] { return static_cast<double>(counter(which)); },
                       [this, which](double v) { setCounter(which, static_cast<std::int64_t>(v)); }, end);
    };
    animate(Counter::Exp, 0);
    // Total exp goes through its own setter, so rank, current and next exp and the gauge follow at
    // every step, and a rank-up sounds in the middle of the count.
    tween->animate([this] { return static_cast<double>(totalExp_); },
                   [this](double v) { setTotalExp(static_cast<std::int64_t>(v)); },
                   static_cast<double>(totalExp_) + exp);
    animate(Counter::Gold, 0);
    animate(Counter::TotalGold, from(Counter::TotalGold) + gold);
    animate(Counter::FriendPoint, 0);
    animate(Counter::TotalFriendPoint, from(Counter::TotalFriendPoint) + friendPoint);
}

void AbstractResult::loopPlay()
{
    panel_->playSequence("loop", true);
    // Listening starts only now, so a tap during the opening has no effect.
    touch_ = addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& event) { onTouch(event); });
}

void AbstractResult::onTouch(engine::Event& event)
{
    const auto* touch = static_cast<engine::TouchEvent&>(event).touch(*this, engine::TouchPhase::Ended);
    const auto target = touch ? touch->target() : nullptr;
    // The release must still lie on the object the touch began on, so a finger that slid off does
    // not count. tapped_ lets a single tap through.
    if (tapped_ || !target || !target->hitTest(touch->location(*target), true)) {
        return;
    }
    tapped_ = true;
    touch_.reset();
    showDropItems();
}

void AbstractResult::outPlay()
{
    state_ = State::Closing;
    // Set before the clip plays, so the parameter is in place when listeners receive CLOSE.
    setNextScreenParameter();
    BattleClips::playOnce(*panel_, "out", [this] {
        if (disposed()) {
            return;
        }
        panel_->stop();
        state_ = State::Closed;
        // Dispatched last, so nothing here touches the screen after a listener has handled the
        // event.
        dispatchEventWith(CLOSE);
    });
}

void AbstractResult::setNextScreenParameter()
{
    args_->nextScreenParameter = std::make_shared<screenparam::ScreenJumpParam>(
        screenparam::ScreenJumpParam::buildForQuestArea(static_cast<int>(record_->areaId), PREV_SCREEN));
}

void AbstractResult::setNumberMC(DigitPlaces& places, std::int64_t value)
{
    // With two places 7 shows as 07 and 120 as 99.
    places.showZeroPadded(DigitPlaces::capped(value, maxOf(places.count())));
}

void AbstractResult::setNumberMC2(DigitPlaces& places, std::int64_t value)
{
    places.showLeading(DigitPlaces::capped(value, maxOf(places.count())));
}

void AbstractResult::setCounter(Counter which, std::int64_t value)
{
    const auto index = static_cast<std::size_t>(which);
    // The full value is kept and only the display is cut, so counter() can return more than the
    // panel shows.
    counters_[index] = value;
    if (displays_[index]) {
        setNumberMC(*displays_[index], value);
    }
}

// Single entry for total exp: rank, both exp counters and the gauge are derived from it together
// and cannot drift apart.
void AbstractResult::setTotalExp(std::int64_t value)
{
    totalExp_ = value;
    const auto shown = walk_.at(value);
    setRank(shown.rank);
    setCounter(Counter::CurrentExp, shown.currentExp);
    setCounter(Counter::NextExp, shown.nextExp);
    setRankGauge(shown.gauge);
}

void AbstractResult::setRank(std::int32_t value)
{
    // The first rank set finds rank_ at 0 and stays silent. A step that gains several ranks plays
    // the sound once.
    if (rank_ > 0 && value > rank_) {
        common::SoundManager::instance().playSE(SE_RANK_UP, true);
    }
    rank_ = value;
    if (!rankClips_[0]) {
        return;
    }
    // Rank 7 uses the first clip, 42 the second, 100 and above the third; the other two are
    // hidden.
    const std::size_t shownIn = value < 10 ? 0 : value < 100 ? 1 : 2;
    for (std::size_t i = 0; i < rankClips_.size(); ++i) {
        rankClips_[i]->setVisible(i == shownIn);
    }
    setNumberMC2(*rankDigits_[shownIn], value);
}

void AbstractResult::setRankGauge(double ratio)
{
    rankGauge_ = ratio;
    if (!gauge_) {
        return;
    }
    // The ratio is held to 0 to 1, so 0.25 gives a height of 48 and 1.5 the full 192.
    const float height = ratio >= 1  ? GAUGE_HEIGHT
                         : ratio > 0 ? static_cast<float>(ratio) * GAUGE_HEIGHT
                                     : 0.0F;
    // The scale brings the picture to that height, and y moves by the same amount so the lower
    // edge stays put. With a natural height of 96, a height of 48 means a scale of 0.5 and a top
    // 48 above the bottom. A zero natural height gives scale 0 instead of a division by zero.
    gauge_->setScaleY(gaugeNaturalHeight_ > 0 ? height / gaugeNaturalHeight_ : 0.0F);
    gauge_->setY(gaugeBottom_ - height);
}

void AbstractResult::dispose()
{
    if (disposed()) {
        return;
    }
    // Waiting calls and the count-up capture this, so they are cancelled before the members they
    // use are reset.
    if (group_) {
        group_->cancelAll();
    }
    touch_.reset();
    bundleLoad_.cancel();
    if (evolution_) {
        // The pop-up sits on the manager's layer and not among this screen's children, so it has
        // to be taken down here if it is still up.
        if (auto* popUps = engine::PopUpManager::current(); popUps && popUps->isPopUp(*evolution_)) {
            popUps->removePopUp(*evolution_, true);
        }
        evolution_.reset();
    }
    // The digit displays were built on clips of the panel, so they go before the clips and the
    // panel are released.
    for (auto& display : displays_) {
        display.reset();
    }
    for (auto& digits : rankDigits_) {
        digits.reset();
    }
    rankClips_ = {};
    gauge_.reset();
    panel_.reset();
    // A bundle the screen loaded goes with it; one of the record is released with the record, once.
    bundle_.reset();
    if (record_) {
        record_->dispose();
        record_.reset();
    }
    chain_.reset();
    engine::Component::dispose();
    // Released last, so the group still exists while the base class disposes the component.
    group_.reset();
}

} // namespace vesk::chainbattle
