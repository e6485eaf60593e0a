/*
 * Builds the header and footer from one animation project, lays bitmap text over it and keeps both
 * in step with the hub's status. initialize() has to run before the frame shows anything; after
 * that a status event, a finished recovery flow or a pane change leads to refreshStatus(), which
 * writes the texts, restarts the countdown and moves the meters. The player and this class share
 * the part table parts_, so a pane is hidden by editing its entry and redrawing. Meter offsets are
 * kept in members because a redraw wipes them from the parts. Deferred callbacks check a weak
 * pointer and disposed_ before they touch the frame.
 */
#include "vesk/common/display/CommonUIFrame.hpp"

#include "vesk/common/display/Marquee.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/model/data/Profile.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayerBase.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/DelayedCall.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/text/TextField.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace vesk::common {

namespace {

// Five minutes; initTimer uses it as the modulus that finds the next recovery point within the
// whole remaining time.
constexpr double STAMINA_INCREMENT_MSEC = 300000;
// 59:59 in seconds, the last value that timerText writes without an hour field.
constexpr std::int64_t TIMER_MAX = 3599;
// Pivot distance between an empty and a full experience meter.
constexpr float EXP_METER_TRAVEL = 64;
// With the vertical travel of 83 this gives a two-to-one diagonal, along which the stamina meter
// slides.
constexpr float STAMINA_METER_TRAVEL_X = 166;
constexpr float STAMINA_METER_TRAVEL_Y = 83;
// The longest countdown honoured, about 285 years: keeps every sum inside a double's exact integers.
constexpr double MAX_TIME_TO_RECOVER = 9.0e15;
constexpr const char* EXP_METER = "sm_up_rank";
constexpr const char* STAMINA_METER = "sm_up_power";
constexpr const char* STAMINA_BUTTON = "sm_up_power_off_btn";
constexpr const char* JEWEL_BUTTON = "sm_up_jewel_off_btn";

// Read twice: partTable turns the entries into buttons and onPartTriggered maps a tapped part to
// its destination. A new entry needs "_off_" in its part name, or its pressed cell will be the
// same as its idle one.
constexpr std::array<std::pair<const char*, const char*>, 6> kFooter = {{
    {"sm_under_home_off_btn", CommonUIFrame::HOME},
    {"sm_under_story_off_btn", CommonUIFrame::STORY},
    {"sm_under_quest_off_btn", CommonUIFrame::QUEST},
    {"sm_under_gacha_off_btn", CommonUIFrame::GACHA},
    {"sm_under_shop_off_btn", CommonUIFrame::SHOP},
    {"sm_under_closet_off_btn", CommonUIFrame::CLOSET},
}};

// Derives the pressed picture's name, for example "sm_under_home_off_btn" becomes
// "sm_under_home_on_btn". A name without "_off_" comes back unchanged.
std::string pressedCell(std::string name)
{
    const auto at = name.rfind("_off_");
    if (at != std::string::npos) {
        // 5 is the length of "_off_"; both underscores are matched so that "off" inside a longer
        // word is left alone.
        name.replace(at, 5, "_on_");
    }
    return name;
}

std::shared_ptr<sspjplayer::PartConfig> buttonPart(const std::string& name)
{
    auto part = std::make_shared<sspjplayer::PartConfig>();
    part->objectType = "button";
    part->downCell = pressedCell(name);
    return part;
}

// Builds the configuration handed to the player. The entries are shared pointers, which lets the
// pane setters change visibility later without configuring the player again.
std::shared_ptr<sspjplayer::PartConfigTable> partTable()
{
    auto table = std::make_shared<sspjplayer::PartConfigTable>();
    for (const auto& [part, destination] : kFooter) {
        (*table)[part] = buttonPart(part);
        // The pressed picture also gets an entry as a part of its own, hidden so that it does not
        // show beside the idle button.
        auto hidden = std::make_shared<sspjplayer::PartConfig>();
        hidden->visible = false;
        (*table)[pressedCell(part)] = hidden;
    }
    // These two parts are decoration and must not take touches.
    for (const char* name : {"sm_up_cover", "sm_up_back"}) {
        auto still = std::make_shared<sspjplayer::PartConfig>();
        still->touchable = false;
        (*table)[name] = still;
    }
    (*table)[STAMINA_BUTTON] = buttonPart(STAMINA_BUTTON);
    (*table)[JEWEL_BUTTON] = buttonPart(JEWEL_BUTTON);
    // Both groups need an entry from the start, because the pane setters write through
    // (*parts_)["up"] and (*parts_)["under"] without a null check.
    for (const char* group : {"up", "under"}) {
        auto shown = std::make_shared<sspjplayer::PartConfig>();
        shown->visible = true;
        (*table)[group] = shown;
    }
    return table;
}

struct FieldSpec {
    float width;
    float height;
    float x;
    float y;
    const char* font;
    std::uint32_t color;
    engine::HAlign align;
    engine::VAlign valign;
    bool slanted; // placed by its centre and turned by -27 degrees
};

// Creates an empty header text that ignores touches, so taps on the buttons below are not caught
// by it.
std::shared_ptr<engine::TextField> makeField(const FieldSpec& spec)
{
    engine::TextFormat format;
    format.font = spec.font;
    format.size = 0; // the bitmap font's own size
    format.color = spec.color;
    format.horizontalAlign = spec.align;
    format.verticalAlign = spec.valign;
    auto field = std::make_shared<engine::TextField>(spec.width, spec.height, std::string(), format);
    field->setWordWrap(false);
    field->setTouchable(false);
    // With the pivot at the centre, x and y name the centre and the turn leaves it in place. The
    // 150 by 27 stamina field gets pivot 75, 13.5 and so is centred on 146, 55.
    if (spec.slanted) {
        field->setPivot(spec.width / 2, spec.height / 2);
        field->setRotation(static_cast<float>(-27.0 * std::numbers::pi / 180.0));
    }
    field->setPosition(spec.x, spec.y);
    return field;
}

// Undoes formatNumber by dropping everything except digits and minus signs: "1,234,567" gives
// 1234567. A missing field or an empty text gives 0, since from_chars leaves value untouched when
// it finds no number.
std::int64_t readNumber(const std::shared_ptr<engine::TextField>& field)
{
    if (!field) {
        return 0;
    }
    std::string digits;
    for (const char c : field->text()) {
        if (c == '-' || (c >= '0' && c <= '9')) {
            digits.push_back(c);
        }
    }
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// NaN is handled first because clamp would pass it through; it counts as a full meter.
double clampRatio(double ratio)
{
    return std::isnan(ratio) ? 1.0 : std::clamp(ratio, 0.0, 1.0);
}

} // namespace

// A null juggler merely leaves schedule_ empty here, but initialize() dereferences it for the
// ticker, so a frame that will be initialized needs one.
CommonUIFrame::CommonUIFrame(std::shared_ptr<IAssets> assets, Context context)
    : assets_(std::move(assets)), context_(std::move(context)), parts_(partTable())
{
    if (context_.juggler) {
        schedule_.emplace(*context_.juggler);
    }
}

// Covers a frame destroyed without dispose(); the check avoids disposing the player twice.
CommonUIFrame::~CommonUIFrame()
{
    if (player_ && !player_->isDisposed()) {
        player_->dispose();
    }
}

// The names must match the fonts given in buildTexts. Each font consists of a description and a
// picture.
void CommonUIFrame::enqueueAssets(utils::IAssetManager& store)
{
    for (const char* font : {"powerFont", "numberFont", "timeFont"}) {
        store.enqueueWithName(std::string("font/") + font + ".fntz");
        store.enqueueWithName(std::string("font/") + font + ".rqz");
    }
}

void CommonUIFrame::enqueueSspjs(sspjplayer::SspjLoaderManager& loader)
{
    loader.addProject(Projects::COMMON_UI());
}

// Does nothing on a second call or after dispose(). A missing project throws before player_ is
// set, so the call can be repeated once the project is loaded. follow() comes last because its
// handlers use the player and the ticker.
void CommonUIFrame::initialize()
{
    if (player_ || disposed_) {
        return;
    }
    buildPlayer();
    buildTexts();
    marquee_ = std::make_shared<Marquee>(*context_.juggler, "", 640, 32);
    marquee_->setY(MARQUEE_Y);
    addChild(marquee_);
    follow();
}

void CommonUIFrame::buildPlayer()
{
    auto project = assets_ ? assets_->getProject(Projects::COMMON_UI().id) : nullptr;
    if (!project) {
        throw engine::Error(".sspjロード失敗: " + Projects::COMMON_UI().id);
    }
    player_ = std::make_shared<sspjplayer::AnimePlayer>(
        std::move(project), sspjplayer::AnimePlayerContext{context_.juggler, context_.renderer}, true);
    player_->setConfig({parts_});
    player_->start("sm", "sm");
    player_->setIsRepeatMode(false);
    // The player may call back after the frame has gone, so the weak pointer is tested before
    // disposed_, which is itself a member.
    const std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    player_->playLabel2Label(
        "_start", "_start",
        [this, weak] {
            if (weak.lock() && !disposed_) {
                applyMeters();
            }
        },
        0, 0);
    sspjplayer::AnimePlayer::layoutAtCenter(*player_);
    addChild(player_);
    // Either pointer stays null when the project has no such part, and applyMeters then skips it.
    expMeter_ = findPart(EXP_METER);
    staminaMeter_ = findPart(STAMINA_METER);
}

// The texts share one layer because they are not parts of the player; setUpperPaneVisible can then
// hide them together with the header.
void CommonUIFrame::buildTexts()
{
    textLayer_ = std::make_shared<engine::DisplayObjectContainer>();
    textLayer_->setTouchable(false);
    using engine::HAlign;
    using engine::VAlign;
    rankField_ = makeField({56, 22, 20, 32, "powerFont", 0xFFFFFF, HAlign::Right, VAlign::Bottom, false});
    staminaField_ =
        makeField({150, 27, 146, 55, "powerFont", 0xFFFFFF, HAlign::Center, VAlign::Center, true});
    goldField_ = makeField({150, 27, 300, 14, "numberFont", 0xFFFFFF, HAlign::Right, VAlign::Center, false});
    jewelField_ = makeField({90, 27, 532, 14, "numberFont", 0xFFFFFF, HAlign::Right, VAlign::Center, false});
    timerField_ = makeField({120, 27, 214, 38, "timeFont", 0xFFFF00, HAlign::Center, VAlign::Center, true});
    // Hidden until initTimer has a time to show.
    timerField_->setVisible(false);
    for (const auto& field : {rankField_, staminaField_, goldField_, jewelField_, timerField_}) {
        textLayer_->addChild(field);
    }
    addChild(textLayer_);
}

// The handlers capture a plain this, which holds because the handles sit in listeners_ and
// dispose() clears that group first.
void CommonUIFrame::follow()
{
    listeners_.add(
        player_->addEventListener(sspjplayer::AnimePlayer::PART_TRIGGERED, [this](engine::Event& e) {
            if (const auto* part = e.dataAs<std::string>()) {
                onPartTriggered(*part);
            }
        }));
    if (auto* root = context_.rootFrame) {
        // The first resume starts the ticker and later ones continue it, so one event serves both
        // cases.
        listeners_.add(root->addEventListener(BACKGROUND_ANIMATION_RESUME, [this](engine::Event&) {
            if (!marquee_->hasStarted()) {
                marquee_->startAnimation();
            } else {
                marquee_->resumeAnimation();
            }
        }));
        listeners_.add(root->addEventListener(BACKGROUND_ANIMATION_SUSPEND, [this](engine::Event&) {
            // A suspend that arrives before the first start has nothing to pause.
            if (marquee_->hasStarted()) {
                marquee_->suspendAnimation();
            }
        }));
    }
    if (auto* events = context_.serverEvent) {
        listeners_.add(
            events->addEventListener(USER_STATUS_UPDATED, [this](engine::Event&) { refreshStatus(); }));
    }
}

std::shared_ptr<sspjplayer::PartAnimePlayerBase> CommonUIFrame::findPart(const std::string& name) const
{
    for (const auto& part : player_->partPlayers()) {
        if (part->partName() == name) {
            return part;
        }
    }
    return nullptr;
}

// Handles a tap by part name. The stamina button is dealt with here, while the others become a
// TRIGGERED event carrying a destination.
void CommonUIFrame::onPartTriggered(const std::string& partName)
{
    if (!buttonsEnabled_ || disposed_) {
        return;
    }
    SoundManager::instance().playSE(SoundManager::SE_DONE, true);
    if (partName == STAMINA_BUTTON) {
        healStamina();
        return;
    }
    // The Jewel button leads to the same destination as the footer's shop button.
    if (partName == JEWEL_BUTTON) {
        dispatchEventWith(TRIGGERED, false, std::string(SHOP));
        return;
    }
    for (const auto& [part, destination] : kFooter) {
        if (partName == part) {
            dispatchEventWith(TRIGGERED, false, std::string(destination));
            return;
        }
    }
}

// The recovery flow can end long after this returns, hence the guard before the refresh.
void CommonUIFrame::healStamina()
{
    if (!context_.healStamina) {
        return;
    }
    const std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    context_.healStamina(assets_, [this, weak] {
        if (weak.lock() && !disposed_) {
            refreshStatus();
        }
    });
}

void CommonUIFrame::refreshStatus()
{
    if (disposed_ || !player_ || !context_.currentStatus) {
        return;
    }
    const auto status = context_.currentStatus();
    if (!status) {
        return;
    }
    setRank(status->rank);
    setNumJewels(status->jewels);
    setNumGolds(status->golds);
    // A negative stamina is raised to 0 before the cast; -1 would otherwise become 4294967295.
    setCurrentStamina(static_cast<std::uint32_t>(std::max(0, status->stamina)));
    initTimer(status->timeToRecover);
    refreshExpMeter();
}

std::int64_t CommonUIFrame::rank() const
{
    return readNumber(rankField_);
}

void CommonUIFrame::setRank(std::int64_t rank)
{
    if (rankField_) {
        rankField_->setText(std::to_string(rank));
    }
}

std::int64_t CommonUIFrame::numJewels() const
{
    return readNumber(jewelField_);
}

void CommonUIFrame::setNumJewels(std::int64_t jewels)
{
    if (jewelField_) {
        jewelField_->setText(formatNumber(jewels));
    }
}

std::int64_t CommonUIFrame::numGolds() const
{
    return readNumber(goldField_);
}

void CommonUIFrame::setNumGolds(std::int64_t golds)
{
    if (goldField_) {
        goldField_->setText(formatNumber(golds));
    }
}

// The value is stored even when there is no user or field yet. The text pairs it with the
// profile's maximum, for example "12/50".
void CommonUIFrame::setCurrentStamina(std::uint32_t stamina)
{
    currentStamina_ = stamina;
    const auto user = context_.currentUser ? context_.currentUser() : nullptr;
    if (!user || !staminaField_) {
        return;
    }
    staminaField_->setText(std::to_string(stamina) + "/" + std::to_string(user->maxStamina));
    refreshStaminaMeter(stamina);
}

void CommonUIFrame::setTimer(std::int64_t seconds)
{
    if (timerField_) {
        timerField_->setText(timerText(seconds));
    }
}

// Collects digits from the lowest up and reverses them at the end. For 1234 the buffer grows to
// "432", then "432,1", which reads "1,234". The loop runs at least once, so 0 gives "0".
std::string CommonUIFrame::formatNumber(std::int64_t value)
{
    const bool negative = value < 0;
    // Works on the magnitude as unsigned, so the smallest value has one too.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string reversed;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0) {
            reversed.push_back(',');
        }
        reversed.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    } while (magnitude > 0);
    if (negative) {
        reversed.push_back('-');
    }
    return {reversed.rbegin(), reversed.rend()};
}

// Negative input counts as 0. 65 gives "01:05", and 3725 gives "1:02:05" with the hours left
// unpadded.
std::string CommonUIFrame::timerText(std::int64_t seconds)
{
    seconds = std::max<std::int64_t>(0, seconds);
    const auto twoDigits = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string text = twoDigits((seconds / 60) % 60) + ":" + twoDigits(seconds % 60);
    if (seconds > TIMER_MAX) {
        text = std::to_string(seconds / 3600) + ":" + text;
    }
    return text;
}

// Returns 0 for a full meter and -64 for an empty one. With 150 experience between 100 and 300 the
// ratio is 0.25, so the result is -(64 * 0.75) = -48. A span of zero or less counts as full.
float CommonUIFrame::expMeterPivotY(double exp, double expAtCurrent, double nextRankExp)
{
    const double span = nextRankExp - expAtCurrent;
    const double ratio = span <= 0 ? 1.0 : clampRatio((exp - expAtCurrent) / span);
    return -std::floor(EXP_METER_TRAVEL * static_cast<float>(1 - ratio));
}

// Returns 0, 0 for a full meter. At 30 of 120 the missing share is 0.75, giving 124.5, -62.25. A
// maximum of zero or less counts as full.
std::pair<float, float> CommonUIFrame::staminaMeterPivot(double value, double maxStamina)
{
    const double ratio = maxStamina <= 0 ? 1.0 : clampRatio(value / maxStamina);
    const auto rest = static_cast<float>(1 - ratio);
    return {STAMINA_METER_TRAVEL_X * rest, -STAMINA_METER_TRAVEL_Y * rest};
}

void CommonUIFrame::refreshExpMeter()
{
    const auto user = context_.currentUser ? context_.currentUser() : nullptr;
    if (!user) {
        return;
    }
    expMeterY_ = expMeterPivotY(user->exp, user->expAtCurrent, user->nextRankExp);
    applyMeters();
}

void CommonUIFrame::refreshStaminaMeter(std::uint32_t value)
{
    const auto user = context_.currentUser ? context_.currentUser() : nullptr;
    if (!user) {
        return;
    }
    staminaMeterOffset_ = staminaMeterPivot(value, user->maxStamina);
    applyMeters();
}

void CommonUIFrame::applyMeters()
{
    // Drawing a frame sets each part's whole transform, so the offsets go on after every draw.
    if (expMeter_) {
        expMeter_->setPivotY(expMeterY_);
    }
    if (staminaMeter_) {
        staminaMeter_->setPivot(staminaMeterOffset_.first, staminaMeterOffset_.second);
    }
}

double CommonUIFrame::now() const
{
    return context_.wallClockMilliseconds ? context_.wallClockMilliseconds() : 0.0;
}

bool CommonUIFrame::countdownRunning() const
{
    return countdown_ && !countdown_->isFinished();
}

// Turns a remaining time into two wall-clock moments: when stamina is full and when the next point
// is due. With 720000 ms left, stamina is full in twelve minutes, and 720000 % 300000 = 120000
// puts the next reload two minutes away.
void CommonUIFrame::initTimer(double timeToRecover)
{
    // NaN and negative times become 0, meaning nothing is left to recover.
    const double remaining =
        std::isnan(timeToRecover) ? 0 : std::clamp(timeToRecover, 0.0, MAX_TIME_TO_RECOVER);
    const auto remainingMs = static_cast<std::int64_t>(remaining);
    const double start = now();
    staminaResetTime_ = start + static_cast<double>(remainingMs);
    staminaReloadTime_ =
        remainingMs > 0
            ? start + static_cast<double>(remainingMs % static_cast<std::int64_t>(STAMINA_INCREMENT_MSEC))
            : NEVER;
    // The old countdown must stop first, or every status update would add another ticking call.
    if (countdown_) {
        countdown_->cancel();
        countdown_.reset();
    }
    // Writes the text at once instead of leaving the old one up until the first tick.
    refreshTimer();
    if (remainingMs > 0 && schedule_) {
        countdown_ = schedule_->repeatCall([this] { refreshTimer(); }, 1.0);
    }
    if (timerField_) {
        timerField_->setVisible(true);
    }
}

// Works from the clock on each tick instead of counting down, so late or skipped ticks cause no
// drift.
void CommonUIFrame::refreshTimer()
{
    if (disposed_) {
        return;
    }
    const double at = now();
    const double remaining = staminaResetTime_ - at;
    if (remaining > 0) {
        setTimer(std::llround(remaining / 1000.0));
    } else {
        setTimer(0);
        // Cancelled but not released, since this may be running inside the countdown's own call;
        // countdownRunning checks isFinished() for that reason.
        if (countdown_) {
            countdown_->cancel();
        }
    }
    if (at > staminaReloadTime_) {
        // Cleared before the request so that later ticks do not ask again; the next initTimer sets
        // a new moment.
        staminaReloadTime_ = NEVER;
        if (context_.reloadUserStatus) {
            context_.reloadUserStatus();
        }
    }
}

// Makes a changed part table visible, then puts back the meter offsets that the draw has
// overwritten.
void CommonUIFrame::redraw()
{
    if (player_) {
        player_->redrawCurrentFrame();
        applyMeters();
    }
}

void CommonUIFrame::setUpperPaneVisible(bool visible)
{
    if (visible == upperPaneVisible_) {
        return;
    }
    upperPaneVisible_ = visible;
    (*parts_)["up"]->visible = visible;
    if (textLayer_) {
        textLayer_->setVisible(visible);
    }
    redraw();
    refresh();
}

void CommonUIFrame::setUnderPaneVisible(bool visible)
{
    if (visible == underPaneVisible_) {
        return;
    }
    underPaneVisible_ = visible;
    (*parts_)["under"]->visible = visible;
    redraw();
    // The shade is a child of the frame, not of the footer group, so it has to be switched
    // separately.
    if (lockShade_) {
        lockShade_->setVisible(visible);
    }
    refresh();
}

// The flag alone blocks taps in onPartTriggered; the shade is the visible sign of it and exists
// only while buttons are disabled.
void CommonUIFrame::setButtonsEnabled(bool enabled)
{
    if (enabled == buttonsEnabled_) {
        return;
    }
    buttonsEnabled_ = enabled;
    if (enabled) {
        if (lockShade_) {
            lockShade_->removeFromParent(true);
            lockShade_.reset();
        }
        return;
    }
    if (!lockShade_) {
        lockShade_ = std::make_shared<engine::Quad>(640, 126, 0x000000);
        // Starts just below the ticker, which ends at 976 + 32 = 1008.
        lockShade_->setY(1010);
        lockShade_->setAlpha(0.5F);
        addChild(lockShade_);
    }
}

// Later calls return at once. The flag is set first so that callbacks fired during teardown see
// it, and the listeners go before the player and ticker they use.
void CommonUIFrame::dispose()
{
    if (disposed_) {
        return;
    }
    disposed_ = true;
    listeners_.clear();
    if (countdown_) {
        countdown_->cancel();
        countdown_.reset();
    }
    if (schedule_) {
        schedule_->cancelAll();
    }
    if (marquee_) {
        marquee_->dispose();
    }
    if (player_) {
        player_->dispose();
    }
    expMeter_.reset();
    staminaMeter_.reset();
    assets_.reset();
    engine::DisplayObjectContainer::dispose();
}

} // namespace vesk::common
