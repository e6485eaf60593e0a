/*
 * Builds the two text fields of a transfer page and adds them to the page, the title first and the
 * body text after it. Both share one white, top-aligned format and differ in size and horizontal
 * alignment. Positions are fixed numbers in the page's own coordinates.
 */
#include "vesk/migration/detail/PageText.hpp"

#include "vesk/common/display/dialog/detail/DialogParts.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/GlowFilter.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::migration::detail {
namespace {

engine::TextFormat pageFormat(float size, engine::HAlign align)
{
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = size;
    format.color = 0xFFFFFF;
    format.horizontalAlign = align;
    format.verticalAlign = engine::VAlign::Top;
    return format;
}

} // namespace

std::shared_ptr<engine::TextField> addPageTexts(engine::DisplayObjectContainer& page,
                                                const std::string& title, const std::string& text,
                                                bool alignLeft)
{
    auto titleField =
        std::make_shared<engine::TextField>(585, 52, title, pageFormat(28, engine::HAlign::Center));
    titleField->setPosition(24, 222);
    titleField->setAutoScale(true);
    titleField->setTouchable(false);
    titleField->setFilter(common::detail::makeTitleGlow(0x000000));
    page.addChild(titleField);

    auto textField = std::make_shared<engine::TextField>(
        564, 560, text, pageFormat(21, alignLeft ? engine::HAlign::Left : engine::HAlign::Center));
    // The title box covers y 222 to 274 (222 + 52), so this box starts 36 below it and runs to 870
    // (310 + 560). Moving or enlarging either one means checking the other.
    textField->setPosition(38, 310);
    textField->setTouchable(false);
    page.addChild(textField);
    // Only the body field is returned; the title can be reached afterwards only through the page.
    return textField;
}

} // namespace vesk::migration::detail
