/*
 * Gives a text input a new editor on each call, built from a format made on the spot, so inputs
 * share neither.
 */
#include "vesk/common/display/TextEditorUtil.hpp"

#include "vesk/common/display/VeskTheme.hpp"

namespace vesk::common {

std::shared_ptr<engine::TextEditor> TextEditorUtil::customTextEditorFactory()
{
    engine::TextFormat format;
    format.font = VeskTheme::NotoSans;
    format.size = 20;
    format.color = 0x000000;
    return std::make_shared<engine::TextEditor>(format);
}

} // namespace vesk::common
