#pragma once
// A one-line text entry. A tap gives it the focus; typed text arrives through insertText and the
// input method's composition through setComposition (the SDL bridge feeds both). It keeps at most
// `maxChars` characters, takes only the characters `restrict` allows, shows the prompt while
// empty, and dispatches "change" when its text changes and "enter" on return.

#include "engine/display/Quad.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Component.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {

// The editor a text input draws its text with: the kit's own text field, in a given format.
class TextEditor {
public:
    explicit TextEditor(TextFormat format = {}) : format_(std::move(format)) {}
    [[nodiscard]] const TextFormat& format() const { return format_; }
    void setFormat(TextFormat format) { format_ = std::move(format); }

private:
    TextFormat format_;
};

class TextInput : public Component {
public:
    static constexpr const char* CHANGE = "change";
    static constexpr const char* ENTER = "enter";
    static constexpr const char* FOCUS_IN = "focusIn";
    static constexpr const char* FOCUS_OUT = "focusOut";

    using TextEditorFactory = std::function<std::shared_ptr<TextEditor>()>;
    // Told when text entry starts (with the input's area on the stage) and stops.
    using TextEntryHook = std::function<void(bool active, const Rectangle& area)>;

    TextInput();
    ~TextInput() override;

    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string text);
    [[nodiscard]] const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt);
    // 0: no limit. Counted in characters (code points).
    void setMaxChars(std::size_t maxChars) { maxChars_ = maxChars; }
    [[nodiscard]] std::size_t maxChars() const { return maxChars_; }
    // Characters that may be typed: single characters and ranges ("0-9a-zA-Z"); a leading '^'
    // excludes those that follow. Empty: anything.
    void setRestrict(std::string restrict);
    void setTextEditorFactory(TextEditorFactory factory);

    void setFocus();
    void clearFocus();
    [[nodiscard]] bool hasFocus() const;
    [[nodiscard]] static TextInput* focused();
    static void setTextEntryHook(TextEntryHook hook);

    // Input from the keyboard and the input method, for the focused input.
    void insertText(const std::string& utf8);
    void setComposition(const std::string& utf8);
    [[nodiscard]] const std::string& composition() const { return composition_; }
    void deleteBackward();
    void submit();

    [[nodiscard]] TextField& field() { return *field_; }
    [[nodiscard]] std::type_index styleKind() const override { return typeid(TextInput); }
    void dispose() override;

protected:
    void initialize() override;
    void draw() override;

private:
    [[nodiscard]] bool allowed(char32_t c) const;
    void onTouch(Event& event);

    std::string text_;
    std::string prompt_;
    std::string composition_;
    std::u32string restrict_;
    bool restrictExcludes_ = false;
    std::size_t maxChars_ = 0;
    TextEditorFactory editorFactory_;
    std::shared_ptr<TextEditor> editor_;
    std::shared_ptr<Quad> background_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Quad> caret_;
    ListenerHandle touchListener_;
    ListenerHandle removedListener_;
};

} // namespace vesk::engine
