/*
 * Covers text going into and out of the kit: a scrolling text with links, a group of labelled
 * buttons, and the bridge from SDL events to the focused input. The scroll text is tried by touch
 * and also compared pixel by pixel with a plain text field under the same clip. For keyboard
 * input, SDL events are either handed straight to the bridge or pushed through SDL's queue, to see
 * whether the input or the stage gets them. The bridge is installed through static calls, so each
 * case that installs it also undoes that at its end.
 */
#include "engine/ui/ScrollText.hpp"

#include "UiTestSupport.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/KeyboardEvent.hpp"

#include "engine/ui/ButtonGroup.hpp"
#include "engine/ui/SdlTextInput.hpp"
#include "engine/ui/TextInput.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace vesk::engine {
namespace {

using namespace testing;

// Each of the 60 entries has one https link and one javascript link side by side, so tapping both
// kinds shows which are passed on.
std::string longHtml()
{
    std::string html = "<p align=\"center\"><u>利用規約</u></p>";
    for (int i = 0; i < 60; ++i) {
        html += "第" + std::to_string(i) + "条 本規約は<a href=\"https://example.org/" + std::to_string(i) +
                "\">こちら</a>をご覧ください。<a href=\"javascript:x\">script</a><br>";
    }
    return html;
}

TEST(ScrollText, NewTextStartsAtTheTopAndHttpsLinksOpen)
{
    auto stage = std::make_shared<Stage>(640, 1136);
    auto text = std::make_shared<ScrollText>();
    text->setSize(545, 580);
    text->setPosition(44, 306);
    text->setIsHtml(true);
    TextFormat format;
    format.size = 22;
    format.color = 0xFFFFFF;
    format.kerning = false;
    text->setTextFormat(format);
    std::vector<std::string> opened;
    text->setLinkHandler([&](const std::string& href) { opened.push_back(href); });
    stage->addChild(text);
    text->setText(longHtml());
    text->validate();
    ASSERT_GT(text->maxVerticalScrollPosition(), 1000);
    drag(*stage, {300, 800}, {300, 400}, 8);
    ASSERT_TRUE(advanceUntil(*stage, [&] { return !text->isScrolling(); }));
    EXPECT_GT(text->verticalScrollPosition(), 300);
    // The same text again still counts as new and puts the position back to 0.
    text->setText(longHtml());
    EXPECT_EQ(text->verticalScrollPosition(), 0);
    for (const TextLink& link : text->field().layout().links) {
        // Links further down could lie outside the 580 high view. Stopping at the first one relies
        // on the links being listed from top to bottom.
        if (link.area.y > 500) {
            break;
        }
        // Link areas are relative to the text, so the position of the text is added, plus 4 to
        // land inside the area. This holds only while the text is scrolled to the top.
        const Point p{44 + link.area.x + 4, 306 + link.area.y + 4};
        tap(*stage, p);
    }
    ASSERT_FALSE(opened.empty());
    for (const std::string& href : opened) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(href.rfind("https://example.org/", 0), 0U);
    }
}

// Scrolled to the top, the middle, the end and back, the scroll text shows exactly what the whole
// text drawn under the same clip shows, while making quads only for the lines in view.
TEST(ScrollText, DrawsTheLinesInViewAtEveryScrollPosition)
{
    GlTestContext gl(640, 1136);
    std::string plain;
    for (int i = 0; i < 150; ++i) {
        plain += "第" + std::to_string(i) + "条 利用者は本サービスを正しく利用するものとします。\n";
    }
    TextFormat format;
    format.size = 12;
    format.leading = -5;
    format.color = 0xFFFFFF;
    format.kerning = false;
    format.horizontalAlign = HAlign::Left;
    format.verticalAlign = VAlign::Top;

    Stage stage(640, 1136);
    auto text = std::make_shared<ScrollText>();
    text->setSize(545, 580);
    text->setPosition(44, 306);
    text->setTextFormat(format);
    text->setText(plain);
    stage.addChild(text);
    text->validate();
    const float end = text->maxVerticalScrollPosition();
    ASSERT_GT(end, 1000);
    // The quads of all 150 lines, as the measure for how few may be drawn at one position.
    const std::size_t allQuads = TextLayout::quads(text->field().layout(), FontRegistry::shared()).size();

    Stage reference(640, 1136);
    auto clip = std::make_shared<DisplayObjectContainer>();
    clip->setPosition(44, 306);
    clip->setClipRect(Rectangle{0, 0, 545, 580});
    auto whole = std::make_shared<TextField>(545, 0, plain, format);
    // Created with height 0, the field grows to hold the whole text, and the clip does the
    // cutting.
    whole->setAutoSize(AutoSize::Vertical);
    clip->addChild(whole);
    reference.addChild(clip);

    // Going back to 0 at the end catches quads left over from another position.
    for (const float position : {0.0F, end / 2, end, 0.0F}) {
        SCOPED_TRACE(position);
        text->scrollTo(0, position);
        // Taking the offset from the view port gives both pictures the same position, including
        // any rounding done by the scroller.
        whole->setY(text->viewPort().y());
        const Pixels shown = gl.renderer->snapshotStage(stage);
        const Pixels expected = gl.renderer->snapshotStage(reference);
        int inked = 0;
        for (int y = 306; y < 306 + 580; ++y) {
            for (int x = 44; x < 44 + 545; ++x) {
                inked += pixelAt(shown, x, y)[0] > 128 ? 1 : 0;
            }
        }
        // Two empty pictures would also be equal, so enough bright pixels are required first.
        EXPECT_GT(inked, 5000);
        EXPECT_TRUE(shown.rgba == expected.rgba);
        EXPECT_LT(text->field().drawnQuads().size(), allQuads / 2);
    }
}

TEST(ButtonGroup, ReportsTheTappedLabel)
{
    auto stage = std::make_shared<Stage>(640, 1136);
    auto group = std::make_shared<ButtonGroup>(std::vector<std::string>{"リタイア", "音量設定", "キャンセル"},
                                               false, 40);
    stage->addChild(group);
    group->validate();
    std::string tapped;
    auto listener =
        group->addEventListener(ButtonGroup::TRIGGERED, [&](Event& e) { tapped = *e.dataAs<std::string>(); });
    // Bounds in stage coordinates, which is why they can be used directly for the tap.
    const Rectangle second = group->buttons().at(1)->boundsIn(nullptr);
    EXPECT_NEAR(second.y - group->buttons().at(0)->boundsIn(nullptr).bottom(), 40, 0.5);
    tap(*stage, {second.x + 5, second.y + 5});
    EXPECT_EQ(tapped, "音量設定");
}

TEST(SdlTextInput, FeedsTypedTextCompositionAndKeysToTheFocusedInput)
{
    Stage stage(640, 1136);
    SdlTextInput::install(stage);
    TextInput input;
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strcpy(event.text.text, "ab");
    EXPECT_FALSE(SdlTextInput::handleEvent(event)); // nothing has the focus
    input.setFocus();
    EXPECT_TRUE(SdlTextInput::handleEvent(event));
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text, "に");
    EXPECT_TRUE(SdlTextInput::handleEvent(edit));
    EXPECT_EQ(input.composition(), "に");
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    // During composition the backspace is taken but must not reach the committed text, which stays
    // "ab".
    EXPECT_TRUE(SdlTextInput::handleEvent(key)); // the composition takes it
    EXPECT_EQ(input.text(), "ab");
    std::strcpy(event.text.text, "日");
    EXPECT_TRUE(SdlTextInput::handleEvent(event));
    // The committed character ended the composition, so this backspace edits the text: it removes
    // the whole character, three bytes in UTF-8.
    EXPECT_TRUE(SdlTextInput::handleEvent(key));
    EXPECT_EQ(input.text(), "ab");
    input.clearFocus();
    // The hook is shared by all inputs, so it is emptied before the local stage goes away.
    TextInput::setTextEntryHook({});
}

TEST(SdlTextInput, AFocusedInputTakesTheKeysItTypesWithFromTheStage)
{
    GlTestContext gl(64, 64);
    auto stage = std::make_shared<Stage>();
    SdlTextInput::install(*stage);
    const auto input = std::make_shared<TextInput>();
    stage->addChild(input);
    std::vector<std::uint32_t> stageKeys;
    const auto listener = stage->addEventListener(KeyboardEvent::KEY_DOWN, [&](Event& e) {
        stageKeys.push_back(static_cast<KeyboardEvent&>(e).keyCode());
    });
    const auto push = [](Uint32 type, SDL_Keycode key, const char* text = "") {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union in which key and text share bytes, so the text is copied in after
        // the key, and text events pass 0 as key.
        e.key.keysym.sym = key;
        if (type == SDL_TEXTINPUT) {
            std::strcpy(e.text.text, text);
        }
        SDL_PushEvent(&e);
    };
    const auto typeAndEscape = [&] {
        push(SDL_KEYDOWN, SDLK_a);
        push(SDL_TEXTINPUT, 0, "a");
        push(SDL_KEYDOWN, SDLK_b);
        push(SDL_TEXTINPUT, 0, "b");
        push(SDL_KEYDOWN, SDLK_BACKSPACE);
        push(SDL_KEYDOWN, SDLK_ESCAPE);
        // The handler sees each event first, and what it takes does not go on to the stage.
        gl.window.processEvents(*stage, SdlTextInput::handleEvent);
    };
    input->setFocus();
    typeAndEscape();
    EXPECT_EQ(input->text(), "a");
    // Typing a and b and then erasing leaves "a"; of the keys only escape gets past the input,
    // arriving as BACK.
    EXPECT_EQ(stageKeys, std::vector<std::uint32_t>{KeyboardEvent::BACK});
    input->clearFocus();
    stageKeys.clear();
    typeAndEscape();
    EXPECT_EQ(input->text(), "a");
    // Without focus the stage gets all four key presses, letters as their upper-case codes and
    // backspace as 8, and the text stays as it was.
    EXPECT_EQ(stageKeys, (std::vector<std::uint32_t>{'A', 'B', 8, KeyboardEvent::BACK}));
    SdlTextInput::uninstall();
}

} // namespace
} // namespace vesk::engine
