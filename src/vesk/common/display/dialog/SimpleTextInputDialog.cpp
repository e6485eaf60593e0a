/*
 * Stacks a message, a text input and two buttons in a panel and turns the first button tap into a
 * single answer. Each change of the input passes through keepWithinLimit, which cuts the text back
 * to the limit in UTF-16 units. A tap leads to answer, which dispatches the event while the input
 * still exists and only then removes and disposes the dialog.
 */
#include "vesk/common/display/dialog/SimpleTextInputDialog.hpp"

#include "vesk/common/display/TextEditorUtil.hpp"

#include "engine/display/text/Utf8.hpp"
#include "engine/ui/ButtonGroup.hpp"
#include "engine/ui/Label.hpp"
#include "engine/ui/TextInput.hpp"

namespace vesk::common {

namespace {

constexpr float kGap = 20;
constexpr float kInputWidth = 400;

// The longest start of the text within `units` UTF-16 units, cut between characters.
std::string cutToUtf16Units(const std::string& text, std::size_t units)
{
    const std::u32string chars = engine::decodeUtf8(text);
    std::size_t used = 0;
    std::size_t kept = 0;
    for (const char32_t c : chars) {
        // Characters above U+FFFF take two units. With a limit of 2, "a" followed by such a
        // character needs 3, so only "a" is kept. The loop stops there instead of skipping on,
        // which keeps the result a true start of the text.
        const std::size_t width = c > 0xFFFF ? 2 : 1;
        if (used + width > units) {
            break;
        }
        used += width;
        ++kept;
    }
    if (kept == chars.size()) {
        return text;
    }
    return engine::encodeUtf8(std::u32string_view(chars).substr(0, kept));
}

} // namespace

SimpleTextInputDialog::SimpleTextInputDialog(std::string defaultValue, std::size_t maxLength,
                                             std::string title, std::string message)
    : Panel(std::move(title)), defaultValue_(std::move(defaultValue)), maxLength_(maxLength),
      message_(std::move(message))
{
}

SimpleTextInputDialog::~SimpleTextInputDialog() = default;

void SimpleTextInputDialog::initialize()
{
    Panel::initialize();
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::Vertical;
    layout.gap = kGap;
    layout.horizontalAlign = engine::HAlign::Center;
    setContentLayout(layout);

    addContent(std::make_shared<engine::Label>(message_));

    input_ = std::make_shared<engine::TextInput>();
    input_->setWidth(kInputWidth);
    input_->setTextEditorFactory(TextEditorUtil::customTextEditorFactory);
    input_->setText(defaultValue_);
    // Never more characters than units; the exact count in units is kept on every change.
    input_->setMaxChars(maxLength_);
    changeListener_ =
        input_->addEventListener(engine::TextInput::CHANGE, [this](engine::Event&) { keepWithinLimit(); });
    addContent(input_);

    buttons_ =
        std::make_shared<engine::ButtonGroup>(std::vector<std::string>{OK_LABEL, CANCEL_LABEL}, true, kGap);
    buttonListener_ =
        buttons_->addEventListener(engine::ButtonGroup::TRIGGERED, [this](engine::Event& event) {
            // The cast returns a copy, so the label stays valid while the buttons are being
            // disposed. It throws if the event's data is not a std::string.
            answer(std::any_cast<std::string>(event.data()));
        });
    addContent(buttons_);
}

void SimpleTextInputDialog::keepWithinLimit()
{
    // A limit of 0 means no limit here; without this return the cut would empty the text.
    if (maxLength_ == 0) {
        return;
    }
    const std::string& text = input_->text();
    std::string kept = cutToUtf16Units(text, maxLength_);
    // The kept text is a start of the original, so comparing byte sizes is enough to see a cut.
    // Writing back only then also ends any repeated change event: the shortened text fits and is
    // left alone.
    if (kept.size() != text.size()) {
        input_->setText(std::move(kept));
    }
}

void SimpleTextInputDialog::answer(const std::string& label)
{
    if (answered_) {
        return;
    }
    // Set before dispatching, so a handler that leads back here cannot cause a second answer.
    answered_ = true;
    // The handlers may drop the last owner of the dialog.
    const auto self = weak_from_this().lock();
    if (label == OK_LABEL) {
        dispatchEventWith(OK, false, input_->text());
    } else {
        dispatchEventWith(CANCEL);
    }
    removeFromParent(true);
    // Covers a dialog that was not disposed by the removal, for example when a handler had already
    // taken it off its parent.
    if (!disposed()) {
        dispose();
    }
}

void SimpleTextInputDialog::dispose()
{
    if (disposed()) {
        return;
    }
    changeListener_.reset();
    buttonListener_.reset();
    Panel::dispose();
}

} // namespace vesk::common
