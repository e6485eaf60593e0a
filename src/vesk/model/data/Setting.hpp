#pragma once
// The three sound volumes, fractions of full volume from 0 to 1, kept by the hub under the key
// "setting" as a JSON object with "bgmVolume", "seVolume" and "voiceVolume".

#include <memory>
#include <optional>
#include <string>

namespace vesk::model {

class Setting {
public:
    static constexpr double DEFAULT_BGM_VOLUME = 0.2;
    static constexpr double DEFAULT_SE_VOLUME = 0.2;
    static constexpr double DEFAULT_VOICE_VOLUME = 0.6;

    Setting() = default;

    // Starts from the defaults and takes each volume the JSON object holds. The text also comes
    // from other devices by a data transfer: text that is not a JSON object, or a member that is
    // not a finite number, keeps that default; a number outside 0 to 1 is clamped. Logged, never thrown.
    [[nodiscard]] static std::shared_ptr<Setting> parseFromJSON(const std::optional<std::string>& text);
    [[nodiscard]] std::string toJSON() const;

    double bgmVolume = DEFAULT_BGM_VOLUME;
    // Sound effects, and the volume of videos.
    double seVolume = DEFAULT_SE_VOLUME;
    double voiceVolume = DEFAULT_VOICE_VOLUME;
};

} // namespace vesk::model
