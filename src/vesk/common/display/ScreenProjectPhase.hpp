#pragma once
// The two ends of a screen's project phase: the loaded batch goes to the screen's handler and a
// failure raises projectLoadError, neither once the screen is gone or disposed.

#include "vesk/common/display/ProjectLoadError.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/display/DisplayObject.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::common {

struct ScreenProjectPhase {
    sspjplayer::SspjLoaderManager::OnAllComplete complete;
    sspjplayer::SspjLoaderManager::OnFailure failure;
};

template <class Screen>
[[nodiscard]] ScreenProjectPhase screenProjectPhase(Screen& screen,
                                                    void (Screen::*loaded)(sspjplayer::SspjLoaderManager&))
{
    const auto alive = [weak = std::weak_ptr<engine::DisplayObject>(screen.weak_from_this())]() -> Screen* {
        const auto held = weak.lock();
        return held && !held->disposed() ? static_cast<Screen*>(held.get()) : nullptr;
    };
    return {[alive, loaded](sspjplayer::SspjLoaderManager& loader) {
                if (Screen* shown = alive()) {
                    (shown->*loaded)(loader);
                }
            },
            [alive](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
                if (alive() != nullptr) {
                    throw projectLoadError(failures);
                }
            }};
}

} // namespace vesk::common
