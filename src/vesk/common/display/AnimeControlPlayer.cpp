/*
 * Lets a control drive a sprite animation through the IControlPlayer interface. Playback calls
 * pass straight to the one AnimePlayer it holds. The part table takes more work: shareParts()
 * turns the control's records into the shared pointers the player's configuration needs, once in
 * setParts() and again before each start().
 */
#include "vesk/common/display/AnimeControlPlayer.hpp"

namespace vesk::common {

AnimeControlPlayer::AnimeControlPlayer(std::shared_ptr<sspjplayer::Project> project,
                                       const sspjplayer::AnimePlayerContext& context)
    : player_(std::make_shared<sspjplayer::AnimePlayer>(std::move(project), context, true))
{
}

ControlPlayerFactory AnimeControlPlayer::factory(const sspjplayer::AnimePlayerContext& context)
{
    // The context is captured by value, so the factory may outlive the caller's object, but not
    // what the context merely points to, such as its juggler.
    return [context](const std::shared_ptr<sspjplayer::Project>& project) -> std::shared_ptr<IControlPlayer> {
        return std::make_shared<AnimeControlPlayer>(project, context);
    };
}

std::shared_ptr<engine::DisplayObject> AnimeControlPlayer::display()
{
    return player_;
}

void AnimeControlPlayer::setParts(std::shared_ptr<ControlPartTable> parts)
{
    parts_ = std::move(parts);
    shareParts();
}

void AnimeControlPlayer::shareParts()
{
    // Built anew on each call. Without a control table the player gets an empty one, which
    // replaces the parts set before.
    auto shared = std::make_shared<sspjplayer::PartConfigTable>();
    if (parts_) {
        // The pointers keep the table alive, not its single entries: an entry must not be erased
        // while the player still holds its pointer.
        for (auto& [name, part] : *parts_) {
            // Aliasing pointers: the records stay in the control's table, which they keep alive.
            (*shared)[name] = std::shared_ptr<sspjplayer::PartConfig>(parts_, &part);
        }
    }
    player_->setConfig({std::move(shared)});
}

void AnimeControlPlayer::start(const std::string& animePackName, const std::string& animeName)
{
    // Parts added to the table since setParts are built too.
    shareParts();
    player_->start(animePackName, animeName);
}

void AnimeControlPlayer::setIsAutoPlay(bool autoPlay)
{
    player_->setIsAutoPlay(autoPlay);
}

void AnimeControlPlayer::setIsRepeatMode(bool repeat)
{
    player_->setIsRepeatMode(repeat);
}

void AnimeControlPlayer::play()
{
    player_->play();
}

void AnimeControlPlayer::pause()
{
    player_->pause();
}

bool AnimeControlPlayer::isPlaying() const
{
    return player_->isPlaying();
}

void AnimeControlPlayer::playLabel(const std::string& label, EndCallback callback)
{
    player_->playLabel(label, std::move(callback));
}

void AnimeControlPlayer::playLabel2Label(const std::string& startLabel, const std::string& endLabel,
                                         EndCallback callback, int startOffset, int endOffset)
{
    player_->playLabel2Label(startLabel, endLabel, std::move(callback), startOffset, endOffset);
}

void AnimeControlPlayer::layoutAtCenter()
{
    sspjplayer::AnimePlayer::layoutAtCenter(*player_);
}

engine::ListenerHandle AnimeControlPlayer::onPartTriggered(std::function<void(const std::string&)> handler)
{
    // The wrapper keeps no handle of its own, so the subscription is the caller's to hold.
    return player_->addEventListener(sspjplayer::AnimePlayer::PART_TRIGGERED,
                                     [handler = std::move(handler)](engine::Event& event) {
                                         // The pointer form of any_cast gives null instead of
                                         // throwing, so an event whose data is not a string is
                                         // ignored.
                                         if (const auto* name = std::any_cast<std::string>(&event.data())) {
                                             handler(*name);
                                         }
                                     });
}

void AnimeControlPlayer::dispose()
{
    // The player is disposed but not reset, so display() goes on returning the same object.
    player_->dispose();
}

} // namespace vesk::common
