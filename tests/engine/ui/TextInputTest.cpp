/*
 * Drives a TextInput on a real Stage and checks focus, typed text, compositions, filtering and the
 * prompt. The fixture records two streams: the text after each CHANGE event, and the on/off calls
 * of the text entry hook. Edits change text() at once, but field() is read after validate(), which
 * brings the displayed text up to date.
 */
#include "engine/ui/TextInput.hpp"

#include "UiTestSupport.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

using namespace testing;

struct TextInputFixture : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(640, 1136);
    std::shared_ptr<TextInput> input = std::make_shared<TextInput>();
    std::vector<std::string> changes;
    ListenerHandle listener;
    std::vector<bool> entry;

    void SetUp() override
    {
        // The hook is static and captures this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        TextInput::setTextEntryHook([this](bool active, const Rectangle&) { entry.push_back(active); });
        listener =
            input->addEventListener(TextInput::CHANGE, [this](Event&) { changes.push_back(input->text()); });
        input->setPosition(100, 100);
        stage->addChild(input);
        input->validate();
    }
    void TearDown() override { TextInput::setTextEntryHook({}); }
};

TEST_F(TextInputFixture, ATapFocusesAndStartsTextEntry)
{
    EXPECT_FALSE(input->hasFocus());
    tap(*stage, {120, 110});
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(TextInput::focused(), input.get());
    input->removeFromParent();
    EXPECT_EQ(TextInput::focused(), nullptr);
    EXPECT_EQ(entry, (std::vector<bool>{true, false}));
}

TEST_F(TextInputFixture, TakesTypedTextAndACompositionUpToItsLimit)
{
    input->setMaxChars(5);
    input->setFocus();
    input->insertText("ab");
    input->setComposition("かな");
    EXPECT_EQ(input->text(), "ab");
    EXPECT_EQ(input->composition(), "かな");
    input->validate();
    EXPECT_EQ(input->field().text(), "abかな");
    input->insertText("仮名");
    EXPECT_EQ(input->composition(), "");
    // The limit counts characters, not UTF-8 bytes: "ab仮名" is 4 of 5, so "x" fits and "yz" is
    // dropped.
    input->insertText("xyz");
    EXPECT_EQ(input->text(), "ab仮名x");
    input->deleteBackward();
    EXPECT_EQ(input->text(), "ab仮名");
    // Setting the composition adds no entry here, because it is shown in the field without being
    // part of text().
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "ab仮名", "ab仮名x", "ab仮名"}));
}

TEST_F(TextInputFixture, RestrictKeepsOnlyTheAllowedCharacters)
{
    input->setRestrict("0-9A-F");
    // Lower-case "a", the newline and the control character fall outside the two ranges and are
    // dropped; the rest of the string still goes in.
    input->insertText("1a2B\n3F\x01");
    EXPECT_EQ(input->text(), "12B3F");
    input->setText("");
    // A leading ^ turns the set round: digits are now the refused characters.
    input->setRestrict("^0-9");
    input->insertText("a1b2");
    EXPECT_EQ(input->text(), "ab");
}

TEST_F(TextInputFixture, ShowsThePromptWhileEmptyInTheEditorsFormat)
{
    input->setPrompt("名前");
    input->setTextEditorFactory([] {
        TextFormat format;
        format.size = 20;
        format.color = 0x000000;
        return std::make_shared<TextEditor>(format);
    });
    input->validate();
    EXPECT_EQ(input->field().text(), "名前");
    input->insertText("ゆき");
    input->validate();
    EXPECT_EQ(input->field().text(), "ゆき");
    EXPECT_EQ(input->field().format().size, 20);
    EXPECT_EQ(input->field().format().color, 0x000000U);
}

} // namespace
} // namespace vesk::engine
