/*
 * Collects a new player's name, nickname and birthday and lets the form close through its buttons
 * only with a complete record. The inputs are built when the opening animation ends; from then on
 * a button press runs their texts through check(), which returns either a record or the first
 * input at fault. A fault opens a callout and keeps the form as it is, while a pass stores the
 * record in signUpData and hands the press to the base class. Length limits are kept by listeners
 * as the player types, so check() looks only at empty texts and date ranges.
 */
#include "vesk/boot/SignUpFormDialog.hpp"

#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/TextEditorUtil.hpp"
#include "vesk/data/rules/AccountRules.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/text/Utf8.hpp"
#include "engine/ui/Callout.hpp"
#include "engine/ui/Label.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/TextInput.hpp"

#include <charconv>
#include <functional>

namespace vesk::boot {
namespace {

constexpr float kTextX = 40;
constexpr float kTextWidth = 560;
constexpr float kInputX = 120;
constexpr float kInputWidth = 400;
constexpr float kInputHeight = 44;
constexpr float kDateWidth = 80;
constexpr float kTop = 188;
constexpr float kHeadingSize = 22;
constexpr float kHeadingHeight = 30;
constexpr float kNoteSize = 18;
constexpr float kNoteHeight = 26;
constexpr float kInputGap = 2;
constexpr float kCalloutFontSize = 18;
// Left free under each input for its callout: the arrow, the bubble's padding and one line of text.
constexpr float kCalloutRoom = 76;
constexpr std::uint32_t kRed = 0xFF0000;

// Maps Name to 0 and Day to 3, the slots of inputs_. None has no slot: 0 - 1 wraps to a huge
// index, so callers must pass a real field.
std::size_t indexOf(SignUpFormDialog::Field field)
{
    return static_cast<std::size_t>(field) - 1;
}

// The decimal value of a text of digits, or none.
std::optional<int> decimal(const std::string& text)
{
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The end test rejects a tail, so "12a" gives none while "07" gives 7; overflow and an empty
    // text come back as errors. A minus sign would pass and is left to the callers' range checks.
    if (error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// The longest start of the text within `units` UTF-16 units, whole characters only.
std::string withinUnits(const std::string& text, std::size_t units)
{
    std::u32string chars = engine::decodeUtf8(text);
    std::size_t used = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // Characters above 0xFFFF take a surrogate pair in UTF-16. With a limit of 5, four plain
        // characters and one of these count as 6, so the last is dropped whole and never split.
        used += chars[i] > 0xFFFF ? 2 : 1;
        if (used > units) {
            chars.resize(i);
            return engine::encodeUtf8(chars);
        }
    }
    return text;
}

} // namespace

// Goes through the inputs in form order and stops at the first fault, so the player sees one
// message at a time. The month has to pass before the day, whose upper limit depends on it.
SignUpFormDialog::Check SignUpFormDialog::check(const std::string& name, const std::string& nickname,
                                                const std::string& month, const std::string& day)
{
    if (name.empty()) {
        return {Field::Name, EMPTY_NAME};
    }
    if (nickname.empty()) {
        return {Field::Nickname, EMPTY_NICKNAME};
    }
    if (month.empty()) {
        return {Field::Month, EMPTY_MONTH};
    }
    const auto monthValue = decimal(month);
    if (!monthValue || *monthValue < 1 || *monthValue > 12) {
        // The last value asks for the input to be cleared: "13" is wiped for a new try, whereas an
        // empty input has nothing to wipe.
        return {Field::Month, MONTH_OUT_OF_RANGE, true};
    }
    if (day.empty()) {
        return {Field::Day, EMPTY_DAY};
    }
    const auto dayValue = decimal(day);
    // The month is known to lie between 1 and 12 here, so daysInMonth() gets a real month.
    if (!dayValue || *dayValue < 1 || *dayValue > data::daysInMonth(*monthValue)) {
        return {Field::Day, DAY_OUT_OF_RANGE, true};
    }
    return {Field::None, {}, false, SignUpData{name, nickname, *monthValue, *dayValue}};
}

SignUpFormDialog::SignUpFormDialog(const std::shared_ptr<common::IAssets>& assets,
                                   std::optional<SignUpData> data)
    : PopUpDialogBase(assets ? assets->getProject(common::Projects::POPUP().id) : nullptr),
      signUpData(std::move(data))
{
    animeName = ANIME_NAME;
    initialAnimationEndFrame = OPENING_END_FRAME;
    animatedClosing = true;
}

SignUpFormDialog::~SignUpFormDialog() = default;

const std::shared_ptr<engine::TextInput>& SignUpFormDialog::input(Field field) const
{
    // The method returns a reference, so the null pointer for None must outlive the call.
    static const std::shared_ptr<engine::TextInput> none;
    return field == Field::None ? none : inputs_[indexOf(field)];
}

void SignUpFormDialog::onInitialAnimationEnd()
{
    // Built before the base class handles the end of the opening, so the inputs are already in
    // place by then.
    buildContent();
    PopUpDialogBase::onInitialAnimationEnd();
}

void SignUpFormDialog::buildContent()
{
    auto group = std::make_shared<engine::DisplayObjectContainer>();
    const auto text = [&group](float y, float height, const std::string& line, float size) {
        auto field = makeTextField(kTextX, y, kTextWidth, height, line, size);
        group->addChild(field);
        return field;
    };
    const auto input = [this, &group](Field field, float x, float y, float width, std::size_t units,
                                      const std::string& prompt) {
        auto made = std::make_shared<engine::TextInput>();
        made->setTextEditorFactory(common::TextEditorUtil::customTextEditorFactory);
        made->setSize(width, kInputHeight);
        made->setPosition(x, y);
        made->setPrompt(prompt);
        made->setMaxChars(units);
        if (field == Field::Month || field == Field::Day) {
            made->setRestrict("0-9");
        }
        // A raw pointer, because a shared one inside the input's own listener would keep the input
        // alive forever.
        engine::TextInput* raw = made.get();
        inputListeners_.add(made->addEventListener(engine::TextInput::CHANGE, [raw, units](engine::Event&) {
            std::string kept = withinUnits(raw->text(), units);
            // Writes back only when something was cut. Should setText() raise CHANGE again, the
            // second pass finds the text within its limit and stops.
            if (kept.size() != raw->text().size()) {
                raw->setText(std::move(kept));
            }
        }));
        inputs_[indexOf(field)] = made;
        group->addChild(made);
    };

    text(130, 50, "名前入力画面", 30);
    // The helpers below draw at y and then move it down. The first heading stands at 188, its note
    // at 218, the input at 246 after the gap, and the next heading at 366 (246 + 44 + 76).
    float y = kTop;
    const auto heading = [&](const std::string& line) {
        text(y, kHeadingHeight, line, kHeadingSize);
        y += kHeadingHeight;
    };
    // The count must match the lines in the text, since it sets both the field's height and how
    // far y moves.
    const auto notes = [&](const std::string& lines, int count) {
        text(y, kNoteHeight * static_cast<float>(count), lines, kNoteSize);
        y += kNoteHeight * static_cast<float>(count);
    };
    // The input row, then the room its callout opens into.
    const auto inputRow = [&](const std::function<void(float)>& add) {
        y += kInputGap;
        add(y);
        y += kInputHeight + kCalloutRoom;
    };

    heading("ゲーム中の主人公の名前（5文字まで）");
    notes("＊他のユーザーに公開されることはありません。", 1);
    inputRow([&](float at) {
        input(Field::Name, kInputX, at, kInputWidth, NAME_LENGTH, "名前を入力してください");
    });
    heading("ニックネーム（8文字まで）");
    notes("＊フレンドに公開される名前です。", 1);
    notes("＊あとから変更できます。", 1);
    inputRow([&](float at) {
        input(Field::Nickname, kInputX, at, kInputWidth, NICKNAME_LENGTH, "ニックネームを入力してください");
    });
    heading("ゲーム内の主人公の誕生日");
    notes("＊他のユーザーに公開されることはありません。\n＊あとから誕生日の変更はできません。", 2);
    // Month and day share one row, so the gap and the callout room are added once for both.
    inputRow([&](float at) {
        input(Field::Month, 170, at, kDateWidth, DATE_LENGTH, "");
        group->addChild(makeTextField(255, at, 50, kInputHeight, "月", 24));
        input(Field::Day, 320, at, kDateWidth, DATE_LENGTH, "");
        group->addChild(makeTextField(405, at, 50, kInputHeight, "日", 24));
    });
    auto warning =
        text(y, kNoteHeight, "＊入力する名前・ニックネームでは使えない文字があります。", kNoteSize);
    auto format = warning->format();
    format.color = kRed;
    warning->setFormat(format);

    // Refills the form after a return from a later step. Numbers come back without padding, so a
    // typed "04" shows as "4".
    if (signUpData) {
        inputs_[indexOf(Field::Name)]->setText(signUpData->givenName);
        inputs_[indexOf(Field::Nickname)]->setText(signUpData->nickname);
        inputs_[indexOf(Field::Month)]->setText(std::to_string(signUpData->month));
        inputs_[indexOf(Field::Day)]->setText(std::to_string(signUpData->dayOfMonth));
    }
    setContent(group, true);
}

void SignUpFormDialog::onButtonTriggered(const std::string& partName)
{
    // Before the opening has played and after dispose() there are no inputs to read, and a press
    // during closing must not run the check again.
    if (isClosing || !inputs_[0]) {
        return;
    }
    const auto& texts = inputs_;
    const Check result = check(texts[0]->text(), texts[1]->text(), texts[2]->text(), texts[3]->text());
    // Without data, check() has named a real field, which indexOf() relies on.
    if (!result.data) {
        if (result.clear) {
            inputs_[indexOf(result.field)]->setText({});
        }
        showCallout(result.field, result.message);
        return;
    }
    closeCallout();
    // Must be set before the press goes on, because the sign-up flow reads the record once the
    // form has closed.
    signUpData = result.data;
    PopUpDialogBase::onButtonTriggered(partName);
}

void SignUpFormDialog::showCallout(Field field, const std::string& message)
{
    // Closing the earlier callout first keeps at most one open.
    closeCallout();
    auto* manager = engine::PopUpManager::current();
    if (manager == nullptr) {
        return;
    }
    auto label = std::make_shared<engine::Label>(message);
    engine::TextFormat format = label->textFormat();
    format.size = kCalloutFontSize;
    label->setTextFormat(format);
    callout_ = engine::Callout::show(*manager, std::move(label), *inputs_[indexOf(field)],
                                     engine::Callout::Position::Below);
}

void SignUpFormDialog::closeCallout()
{
    if (callout_) {
        // Moved out first, so callout() is already null while the callout closes.
        const auto open = std::move(callout_);
        if (!open->disposed()) {
            open->close(true);
        }
    }
}

void SignUpFormDialog::dispose()
{
    if (disposed()) {
        return;
    }
    // The callout and the listeners go before the base class tears the dialog down. The inputs are
    // released last, and from then on input() returns null.
    closeCallout();
    inputListeners_.clear();
    PopUpDialogBase::dispose();
    for (auto& made : inputs_) {
        made.reset();
    }
}

} // namespace vesk::boot
