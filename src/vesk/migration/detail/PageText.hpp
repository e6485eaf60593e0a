#pragma once
// The title and text that both transfer pages draw over their COMMON6 frame.

#include <memory>
#include <string>

namespace vesk::engine {
class DisplayObjectContainer;
class TextField;
} // namespace vesk::engine

namespace vesk::migration::detail {

// The title as one line with a black glow, and the text below it (left-aligned or centred).
// Gives the text field.
std::shared_ptr<engine::TextField> addPageTexts(engine::DisplayObjectContainer& page,
                                                const std::string& title, const std::string& text,
                                                bool alignLeft);

} // namespace vesk::migration::detail
