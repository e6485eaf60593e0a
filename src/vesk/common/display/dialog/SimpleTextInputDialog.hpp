#pragma once
// Asks for one line of text under a title: a message, a text input with a length limit and the
// buttons "OK" and "Cancel". It dispatches "ok" with the text as data, or "cancel", and then
// removes and disposes itself. The limit counts UTF-16 units; a character outside the BMP is
// taken whole or not at all.

#include "engine/ui/Panel.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace vesk::engine {
class ButtonGroup;
class TextInput;
} // namespace vesk::engine

namespace vesk::common {

class SimpleTextInputDialog : public engine::Panel {
public:
    static constexpr const char* OK = "ok";
    static constexpr const char* CANCEL = "cancel";
    static constexpr const char* OK_LABEL = "OK";
    static constexpr const char* CANCEL_LABEL = "Cancel";

    // Callers pass as message "{0} 文字以内で入力してください" with the limit for {0}.
    SimpleTextInputDialog(std::string defaultValue, std::size_t maxLength, std::string title,
                          std::string message);
    ~SimpleTextInputDialog() override;

    // Null before initialization.
    [[nodiscard]] const std::shared_ptr<engine::TextInput>& input() const { return input_; }
    [[nodiscard]] const std::shared_ptr<engine::ButtonGroup>& buttons() const { return buttons_; }

    void dispose() override;

protected:
    void initialize() override;

private:
    void keepWithinLimit();
    void answer(const std::string& label);

    std::string defaultValue_;
    std::size_t maxLength_;
    std::string message_;
    std::shared_ptr<engine::TextInput> input_;
    std::shared_ptr<engine::ButtonGroup> buttons_;
    engine::ListenerHandle changeListener_;
    engine::ListenerHandle buttonListener_;
    bool answered_ = false;
};

} // namespace vesk::common
