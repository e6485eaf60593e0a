/*
 * Turns a transition node into one scheduled action and one closing event. play() looks the type
 * name up in a table; the fades share fade(), which tweens the alpha of a new cover, while a shake
 * moves the owner's screen itself. Both end in finish(), which puts a displaced screen back and
 * sends COMPLETE. done_ is not cleared again, so a player serves a single step.
 */
#include "vesk/adventure/display/TransitionPlayer.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Transitions.hpp"
#include "engine/display/Tween.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

namespace vesk::adventure::display {
namespace {

enum class Kind { FadeIn, FadeOut, FadeOutIn, Shake };

struct TypeEntry {
    std::string_view name;
    Kind kind;
    std::uint32_t color;
};

// The black and white variants share a Kind and differ in colour alone; the 0 of shake is not
// read, since shake() takes no colour.
constexpr std::array<TypeEntry, 7> kTypes{{
    {"black-in", Kind::FadeIn, TransitionPlayer::BLACK},
    {"black-out", Kind::FadeOut, TransitionPlayer::BLACK},
    {"black-out-in", Kind::FadeOutIn, TransitionPlayer::BLACK},
    {"white-in", Kind::FadeIn, TransitionPlayer::WHITE},
    {"white-out", Kind::FadeOut, TransitionPlayer::WHITE},
    {"white-out-in", Kind::FadeOutIn, TransitionPlayer::WHITE},
    {"shake", Kind::Shake, 0},
}};

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // Only A to Z are folded, whatever the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Negative and not-a-number lengths take no time.
double fadeLength(double length)
{
    return length > 0 ? length : 0.0;
}

} // namespace

TransitionPlayer::TransitionPlayer(IActorOwner& parent, scenario::TransitionNode node,
                                   std::shared_ptr<engine::DisplayObjectContainer> layer)
    : parent_(parent), node_(std::move(node)), layer_(layer), schedule_(*parent.services().juggler)
{
}

void TransitionPlayer::play()
{
    const auto found = std::find_if(kTypes.begin(), kTypes.end(), [&](const TypeEntry& e) {
        return sameIgnoringCase(e.name, node_.typeName);
    });
    if (found == kTypes.end()) {
        throw engine::Error("transitionタグのtype属性に不明な値が設定されています: " + node_.typeName);
    }
    switch (found->kind) {
    case Kind::FadeIn:
        fadeIn(found->color);
        break;
    case Kind::FadeOut:
        fadeOut(found->color);
        break;
    case Kind::FadeOutIn:
        fadeOutIn(found->color);
        break;
    case Kind::Shake:
        shake();
        break;
    }
}

void TransitionPlayer::fadeIn(std::uint32_t color)
{
    fade(color, 1, 0, fadeLength(node_.length), 1);
}

void TransitionPlayer::fadeOut(std::uint32_t color)
{
    fade(color, 0, 1, fadeLength(node_.length), 1);
}

void TransitionPlayer::fadeOutIn(std::uint32_t color)
{
    // Each of the two runs gets half the length: a length of 1 covers the screen in 0.5 s and
    // uncovers it in the next 0.5 s.
    fade(color, 0, 1, fadeLength(node_.length) / 2, 2);
}

void TransitionPlayer::fade(std::uint32_t color, double from, double to, double length, int runs)
{
    auto cover = std::make_shared<engine::Quad>(static_cast<float>(COVER_WIDTH),
                                                static_cast<float>(COVER_HEIGHT), color);
    cover->setTouchable(false);
    cover->setAlpha(static_cast<float>(from));
    // With the layer gone the cover is shown nowhere, yet the tween still runs so that COMPLETE
    // arrives.
    if (const auto layer = layer_.lock()) {
        layer->addChild(cover);
    }
    auto tween = schedule_.tween(length, engine::Transitions::EASE_OUT);
    tween
        ->animate(std::shared_ptr<engine::DisplayObject>(cover), &engine::DisplayObject::alpha,
                  &engine::DisplayObject::setAlpha, to)
        .setRepeatCount(runs)
        .setReverse(runs > 1)
        .onComplete([this] { finish(); });
}

int TransitionPlayer::shakeRuns(double length)
{
    // Written as a negation so that not-a-number also ends up here.
    if (!(length >= SHAKE_RUN)) {
        return 0;
    }
    // The cap comes before the cast, as a double beyond the range of int has no defined
    // conversion. A length of 0.5 gives 0.5 / 0.12 = 4.17, so 4 runs.
    return static_cast<int>(std::min(std::floor(length / SHAKE_RUN), static_cast<double>(INT_MAX)));
}

void TransitionPlayer::shake()
{
    const int runs = shakeRuns(node_.length);
    const auto screen = parent_.displayObject();
    if (runs <= 0 || !screen) {
        // The scheduler reads a run count of 0 as "without end": nothing moves instead.
        schedule_.delayCall([this] { finish(); }, 0);
        return;
    }
    auto tween = schedule_.tween(SHAKE_RUN, engine::Transitions::EASE_IN_OUT);
    tween->animate(screen, &engine::DisplayObject::x, &engine::DisplayObject::setX, SHAKE_X)
        .setRepeatCount(runs)
        .setReverse(true)
        .onComplete([this] { finish(); });
}

void TransitionPlayer::finish()
{
    if (done_) {
        return;
    }
    done_ = true;
    // Shake runs alternate between 0 and SHAKE_X, so an odd count, such as 3 for a length of 0.4,
    // leaves the screen at 30 and it has to be put back.
    if (const auto screen = parent_.displayObject(); screen && screen->x() != 0) {
        screen->setX(0);
        screen->setY(0);
    }
    dispatchEventWith(COMPLETE);
}

void TransitionPlayer::dispose()
{
    // Set before the cancel, so that a finish() reached later returns without an event.
    done_ = true;
    schedule_.cancelAll();
    removeEventListeners();
}

} // namespace vesk::adventure::display
