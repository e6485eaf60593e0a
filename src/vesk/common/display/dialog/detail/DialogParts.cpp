/*
 * Makes the text fields, buttons and title glow that dialogs share, so that they agree in font and
 * colour. Each call returns a new object that has no parent yet; the caller places it and adds it.
 */
#include "vesk/common/display/dialog/detail/DialogParts.hpp"

#include "engine/display/GlowFilter.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"

namespace vesk::common::detail {

namespace {

constexpr const char* kFont = "NotoSans";
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Sets only font, size and colour, and leaves the alignment at the format's defaults.
engine::TextFormat whiteFormat(float size)
{
    engine::TextFormat format;
    format.font = kFont;
    format.size = size;
    format.color = kWhite;
    return format;
}

} // namespace

std::shared_ptr<engine::TextField> makeDialogText(float width, float height, const std::string& text,
                                                  float size)
{
    auto field = std::make_shared<engine::TextField>(width, height, text, whiteFormat(size));
    // Keeps the text from catching a tap meant for something beneath it.
    field->setTouchable(false);
    return field;
}

std::shared_ptr<engine::Button> makeDialogButton(const std::string& label,
                                                 const std::shared_ptr<engine::Texture>& skin, float size)
{
    auto button = std::make_shared<engine::Button>(label);
    if (skin) {
        button->setDefaultSkin(std::make_shared<engine::Image>(skin));
    }
    button->setLabelFormat(whiteFormat(size));
    return button;
}

// Only the colour varies between titles; the equal blur on both axes spreads the glow evenly.
std::shared_ptr<engine::GlowFilter> makeTitleGlow(std::uint32_t color)
{
    engine::GlowFilter::Options glow;
    glow.color = color;
    glow.alpha = 1;
    glow.blurX = 4;
    glow.blurY = 4;
    glow.strength = 16;
    return std::make_shared<engine::GlowFilter>(glow);
}

} // namespace vesk::common::detail
