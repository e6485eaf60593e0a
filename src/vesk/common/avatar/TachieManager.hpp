#pragma once
// Describes the standing-portrait project of a character: its catalogue entry restricted to one
// animation, and the animation and label the home screen plays.

#include "vesk/common/avatar/TachieRef.hpp"

#include <string>

namespace vesk::common {

class TachieManager {
public:
    static constexpr const char* EASE_UNIFORM = "ease_uniform";

    // The process's portrait service, made on first use.
    static TachieManager& instance();

    TachieManager() = default;
    TachieManager(const TachieManager&) = delete;
    TachieManager& operator=(const TachieManager&) = delete;

    // The home screen's animation and label of the character.
    [[nodiscard]] TachieRef getProjectForHome(int charId) const;
    // Id "NN-anime", file "common/tachie/chNN/chNN.ssaez" (NN: the id in two digits) and the
    // catalogue's native options reading only that animation.
    [[nodiscard]] TachieRef getProject(int charId, const std::string& animeName,
                                       const std::string& label) const;
};

} // namespace vesk::common
