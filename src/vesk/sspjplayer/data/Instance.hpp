#pragma once
// The value of an IPRM key: how an instance part plays its nested animation.

#include <pugixml.hpp>

#include <string>

namespace vesk::sspjplayer {

struct Instance {
    int loopNum = 0;
    std::string startLabel;
    int startOffset = 0;
    std::string endLabel;
    int endOffset = 0;
    // Read and kept; playback does not use it. A missing value is NaN.
    double speed = 0;
    bool infinity = false;

    // From a key's "value" element.
    [[nodiscard]] static Instance parse(const pugi::xml_node& value);

    // Every field strictly equal, so a NaN speed never equals anything.
    [[nodiscard]] bool equals(const Instance& other) const { return *this == other; }
    friend bool operator==(const Instance&, const Instance&) = default;
};

} // namespace vesk::sspjplayer
