#pragma once
// Which values a part takes over from its parent: its opacity and its hidden state. Parts that
// inherit from their parent share the parent's very object.

#include <pugixml.hpp>

#include <memory>

namespace vesk::sspjplayer {

struct InheritFlags {
    bool alph = false;
    bool hide = false;

    // From the "ineheritRates" element: children "ALPH" and "HIDE", "1" meaning set.
    [[nodiscard]] static std::shared_ptr<const InheritFlags> parse(const pugi::xml_node& rates);
};

} // namespace vesk::sspjplayer
