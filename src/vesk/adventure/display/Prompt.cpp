/*
 * Keeps one anime player as a child and switches its playing and its visibility together. Until
 * initialize has built the player, start and stop change the visibility alone.
 */
#include "vesk/adventure/display/Prompt.hpp"

namespace vesk::adventure::display {

Prompt::Prompt(std::shared_ptr<sspjplayer::Project> project, const sspjplayer::AnimePlayerContext& context)
    : project_(std::move(project)), context_(context)
{
    setTouchable(false);
}

void Prompt::initialize()
{
    // A second call keeps the player already made, and without a project none is made.
    if (player_ || !project_) {
        return;
    }
    player_ = std::make_shared<sspjplayer::AnimePlayer>(project_, context_);
    player_->setIsRepeatMode(true);
    player_->setIsAutoPlay(false);
    player_->start({}, ANIME_NAME);
    player_->stop();
    addChild(player_);
}

void Prompt::start()
{
    if (player_) {
        player_->play();
    }
    setVisible(true);
}

void Prompt::stop()
{
    if (player_) {
        player_->stop();
    }
    setVisible(false);
}

void Prompt::pushVisibility(bool visible)
{
    // There is a single slot: a second push before a pop overwrites the first saved value.
    savedVisibility_ = this->visible();
    setVisible(visible);
}

void Prompt::popVisibility()
{
    setVisible(savedVisibility_);
}

void Prompt::dispose()
{
    if (player_) {
        player_->dispose();
        player_.reset();
    }
    engine::DisplayObjectContainer::dispose();
}

} // namespace vesk::adventure::display
