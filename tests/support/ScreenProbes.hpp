#pragma once
// What a screen test reads off its recording stand-ins: the sounds started, the commands sent
// and the topmost pop-up of a kind.

#include "vesk/model/FakeCommandChannel.hpp"

#include "engine/sound/RecordingBackend.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

// The sounds started since the last call, by name; the log is cleared.
inline std::vector<std::string> takePlayedSounds(engine::RecordingBackend& audio)
{
    std::vector<std::string> names;
    for (const auto& entry : audio.log()) {
        if (entry.kind == engine::RecordingBackend::Kind::Play) {
            names.push_back(std::filesystem::path(entry.sound).stem().string());
        }
    }
    audio.clearLog();
    return names;
}

inline std::vector<int> sentCommandNumbers(const model::testing::FakeCommandChannel& channel)
{
    std::vector<int> numbers;
    for (const auto& sent : channel.sent) {
        numbers.push_back(sent.commandNo);
    }
    return numbers;
}

// The topmost pop-up of that kind, or null.
template <class T>
[[nodiscard]] std::shared_ptr<T> topPopUpOf(const engine::PopUpManager& popUps)
{
    const auto& children = popUps.root()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto found = std::dynamic_pointer_cast<T>(*it)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace vesk::testing
