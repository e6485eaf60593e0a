/*
 * Edits one line of text at its end and draws it with the input method's pending composition
 * behind it. Input calls change the text or the composition and invalidate; draw then rebuilds the
 * field and the caret from both. One static pointer, shared by all inputs, names the focused one,
 * and setFocus and clearFocus change it together with the text entry hook.
 */
#include "engine/ui/TextInput.hpp"

#include "engine/display/TouchEvent.hpp"
#include "engine/display/text/Utf8.hpp"
#include "engine/ui/Theme.hpp"

namespace vesk::engine {

namespace {

// A plain pointer that owns nothing, so the destructor has to clear it or focused() would return a
// destroyed input.
TextInput*& focusedInput()
{
    static TextInput* input = nullptr;
    return input;
}

TextInput::TextEntryHook& entryHook()
{
    static TextInput::TextEntryHook hook;
    return hook;
}

constexpr float kPadding = 10;

} // namespace

TextInput::TextInput()
    : field_(std::make_shared<TextField>(0, 0)), caret_(std::make_shared<Quad>(2, 10, 0x000000))
{
    setQuickHitArea(true);
    field_->setTouchable(false);
    field_->setWordWrap(false);
    caret_->setTouchable(false);
    touchListener_ = addEventListener(TouchEvent::TOUCH, [this](Event& e) { onTouch(e); });
    // An input taken off the stage gives up the focus, so it no longer receives keys.
    removedListener_ = addEventListener(REMOVED_FROM_STAGE, [this](Event&) { clearFocus(); });
}

TextInput::~TextInput()
{
    // Unlike clearFocus this dispatches no "focusOut", as the object is already being destroyed.
    if (focusedInput() == this) {
        focusedInput() = nullptr;
        if (entryHook()) {
            entryHook()(false, {});
        }
    }
}

TextInput* TextInput::focused()
{
    return focusedInput();
}

void TextInput::setTextEntryHook(TextEntryHook hook)
{
    // Only stores the hook: an input that already has the focus is not announced to it.
    entryHook() = std::move(hook);
}

// Applies neither the restriction nor the length limit; those hold for insertText only.
void TextInput::setText(std::string text)
{
    if (text != text_) {
        text_ = std::move(text);
        invalidate(INVALIDATION_DATA);
        dispatchEventWith(CHANGE);
    }
}

void TextInput::setPrompt(std::string prompt)
{
    prompt_ = std::move(prompt);
    invalidate(INVALIDATION_DATA);
}

void TextInput::setRestrict(std::string restrict)
{
    restrict_ = decodeUtf8(restrict);
    // "^0-9" becomes the list "0-9" with the exclude flag set. A lone "^" leaves an empty list,
    // which allows the same characters as no restriction.
    restrictExcludes_ = !restrict_.empty() && restrict_.front() == U'^';
    if (restrictExcludes_) {
        restrict_.erase(0, 1);
    }
}

void TextInput::setTextEditorFactory(TextEditorFactory factory)
{
    editorFactory_ = std::move(factory);
    editor_.reset();
    invalidate(INVALIDATION_STYLES);
}

bool TextInput::allowed(char32_t c) const
{
    // Control characters are refused before the list is consulted, so a line break cannot be typed
    // even without a restriction.
    if (c < 0x20 || c == 0x7F) {
        return false;
    }
    if (restrict_.empty()) {
        return true;
    }
    bool listed = false;
    for (std::size_t i = 0; i < restrict_.size() && !listed; ++i) {
        // A range needs a character on both sides of the dash; in "a-" the dash stands for itself.
        // Skipping two here plus the loop's own step moves past the whole range: in "0-9a" the
        // index goes from 0 to 3.
        if (i + 2 < restrict_.size() && restrict_[i + 1] == U'-') {
            listed = c >= restrict_[i] && c <= restrict_[i + 2];
            i += 2;
        } else {
            listed = c == restrict_[i];
        }
    }
    // With an excluding list the result flips: under "^0-9" a 5 is listed and therefore refused.
    return listed != restrictExcludes_;
}

void TextInput::setFocus()
{
    if (focusedInput() == this || !isEnabled()) {
        return;
    }
    // Must come before the pointer moves, because clearFocus does nothing for an input that is not
    // the focused one. The hook thus hears the stop before the new start.
    if (TextInput* previous = focusedInput()) {
        previous->clearFocus();
    }
    focusedInput() = this;
    invalidate(INVALIDATION_STATE);
    if (entryHook()) {
        entryHook()(true, boundsIn(nullptr));
    }
    dispatchEventWith(FOCUS_IN);
}

void TextInput::clearFocus()
{
    if (focusedInput() != this) {
        return;
    }
    // Cleared before the hook and the event run, so listeners see the focus gone and a nested call
    // returns early.
    focusedInput() = nullptr;
    // An unfinished composition is dropped, not added to the text.
    composition_.clear();
    invalidate(INVALIDATION_STATE);
    if (entryHook()) {
        entryHook()(false, {});
    }
    dispatchEventWith(FOCUS_OUT);
}

bool TextInput::hasFocus() const
{
    return focusedInput() == this;
}

void TextInput::insertText(const std::string& utf8)
{
    composition_.clear();
    std::u32string current = decodeUtf8(text_);
    for (const char32_t c : decodeUtf8(utf8)) {
        // The limit counts code points and cuts off the rest: with a limit of 3, "xyz" typed after
        // "ab" leaves "abx". Refused characters are skipped without using up room.
        if (maxChars_ > 0 && current.size() >= maxChars_) {
            break;
        }
        if (allowed(c)) {
            current.push_back(c);
        }
    }
    // setText does not invalidate when the text is unchanged, yet the cleared composition must
    // still vanish from the display.
    invalidate(INVALIDATION_DATA);
    setText(encodeUtf8(current));
}

void TextInput::setComposition(const std::string& utf8)
{
    composition_ = encodeUtf8(decodeUtf8(utf8));
    invalidate(INVALIDATION_DATA);
}

void TextInput::deleteBackward()
{
    if (!composition_.empty()) {
        return; // the input method edits its own composition
    }
    // Decoding first removes a whole code point, not just the last byte of a multi-byte one.
    std::u32string current = decodeUtf8(text_);
    if (!current.empty()) {
        current.pop_back();
        setText(encodeUtf8(current));
    }
}

void TextInput::submit()
{
    dispatchEventWith(ENTER);
}

void TextInput::initialize()
{
    const Theme& theme = Theme::look();
    background_ = std::make_shared<Quad>(10, 10, theme.insetColor);
    background_->setTouchable(false);
    addChild(background_);
    addChild(field_);
    addChild(caret_);
}

void TextInput::draw()
{
    // Made on the first draw and kept until setTextEditorFactory drops it.
    if (!editor_) {
        TextFormat format = Theme::look().textFormat;
        format.color = 0x000000;
        editor_ = editorFactory_ ? editorFactory_() : std::make_shared<TextEditor>(format);
    }
    // A copy, so the prompt's colour and the alignment do not leak into the editor's own format.
    TextFormat format = editor_->format();
    format.horizontalAlign = HAlign::Left;
    format.verticalAlign = VAlign::Center;
    const bool showPrompt = text_.empty() && composition_.empty();
    if (showPrompt) {
        format.color = Theme::look().disabledTextFormat.color;
    }
    field_->setFormat(format);
    const std::string shown = showPrompt ? prompt_ : text_ + composition_;
    field_->setText(shown);
    field_->setAutoSize(AutoSize::Horizontal);
    field_->setBoxHeight(format.size * 1.5F);
    // A format size of 24 gives a box of 36 and, with padding above and below, a height of 56.
    const float height = format.size * 1.5F + kPadding * 2;
    saveMeasurements(Theme::look().gridSize * 4, height);
    // The quad was made 10 by 10, so the scale is the size divided by 10: a width of 352 gives
    // 35.2. The caret's height works the same way.
    background_->setScaleX(actualWidth() / 10);
    background_->setScaleY(actualHeight() / 10);
    field_->setPosition(kPadding, kPadding);
    // While the prompt shows, the caret stands at the start rather than after the prompt.
    const float textEnd = showPrompt ? 0 : field_->textBounds().right();
    caret_->setColor(editor_->format().color);
    caret_->setScaleY(format.size * 1.2F / 10);
    caret_->setPosition(kPadding + textEnd + 1, (actualHeight() - format.size * 1.2F) / 2);
    caret_->setVisible(hasFocus());
}

void TextInput::onTouch(Event& event)
{
    auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
    if (touchEvent != nullptr && touchEvent->touch(*this, TouchPhase::Ended) != nullptr) {
        setFocus();
    }
}

void TextInput::dispose()
{
    // Done before the base class is disposed, so the hook is told to stop and "focusOut" goes out
    // first.
    clearFocus();
    touchListener_.reset();
    removedListener_.reset();
    Component::dispose();
}

} // namespace vesk::engine
