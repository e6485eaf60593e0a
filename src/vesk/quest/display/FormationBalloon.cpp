/*
 * Plays one of the balloon parts of a single anime and lays a text on it. The anime is started and
 * paused at once, then waits until openBalloon picks a part, hangs a hidden message on it and
 * plays the opening, whose end reveals the text. The message is dropped before a new one is made,
 * on closing and on dispose.
 */
#include "vesk/quest/display/FormationBalloon.hpp"

#include "vesk/quest/display/detail/PartLookup.hpp"
#include "vesk/quest/display/detail/TextFields.hpp"

#include "engine/display/text/TextField.hpp"

namespace vesk::quest {

FormationBalloon::FormationBalloon(ProjectPtr formationProject)
    : common::SspjBasedControl(std::move(formationProject))
{
    // The five entries start visible; openBalloon later leaves a single one on.
    for (int index = 0; index < BALLOONS; ++index) {
        (*partsConfig)[balloonPart(index)].visible = true;
    }
    setTouchable(false);
}

std::string FormationBalloon::balloonPart(int index)
{
    return index == 0 ? std::string(ANIME) : std::string(ANIME) + "_" + std::to_string(index);
}

void FormationBalloon::startPlayer()
{
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start(PACK, ANIME);
    player->layoutAtCenter();
    player->pause();
}

void FormationBalloon::openBalloon(int index, const std::string& message)
{
    // Without a player the call is dropped and not kept for later.
    if (!player || disposed()) {
        return;
    }
    for (int other = 0; other < BALLOONS; ++other) {
        (*partsConfig)[balloonPart(other)].visible = other == index;
    }
    setVisible(true);
    dropMessage();
    message_ =
        detail::makeText(MESSAGE_WIDTH, MESSAGE_HEIGHT, {19, 0xFFFFFF, engine::HAlign::Center}, message);
    message_->setVisible(false);
    // Half the size up and left, here (-185, -23), centres the 370 by 46 text on its parent's
    // origin.
    message_->setPosition(-MESSAGE_WIDTH / 2, -MESSAGE_HEIGHT / 2);
    const auto display = std::dynamic_pointer_cast<engine::DisplayObjectContainer>(player->display());
    // If the part cannot be found, the text goes on the balloon itself.
    const auto holder = display ? detail::findPart(*display, balloonPart(index)) : nullptr;
    if (holder) {
        holder->addChild(message_);
    } else {
        addChild(message_);
    }
    player->playLabel2Label("_start", "_end", guarded([](common::SspjBasedControl& self) {
                                auto& balloon = static_cast<FormationBalloon&>(self);
                                // A close may have dropped the message in the meantime.
                                if (balloon.message_) {
                                    balloon.message_->setVisible(true);
                                }
                            }),
                            0, 1);
}

void FormationBalloon::closeBalloon()
{
    if (player) {
        player->pause();
    }
    setVisible(false);
    dropMessage();
}

void FormationBalloon::dropMessage()
{
    if (message_) {
        message_->removeFromParent();
        message_->dispose();
        message_.reset();
    }
}

void FormationBalloon::dispose()
{
    dropMessage();
    common::SspjBasedControl::dispose();
}

} // namespace vesk::quest
