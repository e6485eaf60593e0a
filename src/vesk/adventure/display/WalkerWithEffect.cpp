/*
 * Drives a second animation player beside the walking avatar from the avatar's own events. The
 * constructor leaves that player paused and hidden; a face change looks the label up in a prefix
 * table and shows the matching effect or hides the player, and the start of a walk hides it too.
 * Without an effect project effect_ stays null, so the overrides run the base class's part first
 * and then test the pointer.
 */
#include "vesk/adventure/display/WalkerWithEffect.hpp"

#include "vesk/adventure/display/detail/FreeFromLayer.hpp"

#include <array>
#include <string_view>

namespace vesk::adventure::display {
namespace {

struct FaceEffect {
    std::string_view prefix;
    const char* label;
    bool repeat;
};

// Tried from top to bottom, and the first prefix that fits wins: a label "anger_2" takes the third
// row.
constexpr std::array<FaceEffect, 5> kFaceEffects{{
    {"surpris", "avatar_eff_surpris_start", false},
    {"despair", "avatar_eff_despair_start", true},
    {"anger", "avatar_eff_anger_start", true},
    {"impatience", "avatar_eff_impatience_start", true},
    {"love", "avatar_eff_love_start", true},
}};

} // namespace

WalkerWithEffect::WalkerWithEffect(std::shared_ptr<sspjplayer::Project> avatarProject,
                                   std::shared_ptr<sspjplayer::Project> effectProject,
                                   const sspjplayer::AnimePlayerContext& context, bool touchable)
    : Walker(std::move(avatarProject), context, touchable, false)
{
    if (!effectProject) {
        return;
    }
    auto effect = std::make_shared<sspjplayer::AnimePlayer>(std::move(effectProject), context);
    effect->setIsRepeatMode(false);
    // Loads the anime whose labels onFaceChanged plays later; the pause and hiding that follow
    // keep it unseen until a face asks for it.
    effect->start({}, ANIME_NAME);
    effect->pause();
    effect->setVisible(false);
    effect_ = std::move(effect);
    addChild(effect_);
}

void WalkerWithEffect::onFaceChanged(const std::string& label)
{
    Walker::onFaceChanged(label);
    if (!effect_) {
        return;
    }
    for (const FaceEffect& face : kFaceEffects) {
        if (std::string_view(label).starts_with(face.prefix)) {
            effect_->setVisible(true);
            if (face.repeat) {
                effect_->setIsRepeatMode(true);
                effect_->repeatLabel(face.label);
            } else {
                effect_->playLabel(face.label);
            }
            return;
        }
    }
    hideEffect();
}

void WalkerWithEffect::onStartWaking()
{
    Walker::onStartWaking();
    hideEffect();
}

void WalkerWithEffect::hideEffect()
{
    if (effect_) {
        effect_->pause();
        effect_->setVisible(false);
    }
}

void WalkerWithEffect::pause()
{
    Walker::pause();
    if (effect_) {
        effect_->pause();
    }
}

void WalkerWithEffect::resume()
{
    Walker::resume();
    if (effect_) {
        effect_->play();
    }
}

void WalkerWithEffect::dispose()
{
    Walker::dispose();
    // Empties effect_, so the null tests in the other methods also cover calls made after
    // disposal.
    detail::freeFromLayer(effect_);
}

} // namespace vesk::adventure::display
