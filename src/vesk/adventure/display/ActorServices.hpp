#pragma once
// What the story screen hands its stage actors besides the story itself: the scheduler that runs
// their tweens, players and calls, the renderer of their players and the audio backend that the
// sound manager plays on.

#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include <memory>

namespace vesk::engine {
class AudioBackend;
class Juggler;
class Renderer;
} // namespace vesk::engine

namespace vesk::adventure::display {

struct ActorServices {
    engine::Juggler* juggler = nullptr;
    engine::Renderer* renderer = nullptr;
    std::shared_ptr<engine::AudioBackend> audio;

    [[nodiscard]] sspjplayer::AnimePlayerContext animeContext() const { return {juggler, renderer}; }
};

} // namespace vesk::adventure::display
