#pragma once
// The text editor of the app's text inputs: the kit's own text field, so typed text is drawn in
// the app's font.

#include "engine/ui/TextInput.hpp"

#include <memory>

namespace vesk::common {

class TextEditorUtil {
public:
    TextEditorUtil() = delete;

    // "NotoSans", size 20, black.
    [[nodiscard]] static std::shared_ptr<engine::TextEditor> customTextEditorFactory();
};

} // namespace vesk::common
