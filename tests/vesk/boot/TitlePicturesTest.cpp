// The title, the sign-up form with a callout, the confirmation and the transfer code page on the
// sample START, POPUP and COMMON6 projects, played by the real animation player and drawn headless.
// Each picture is written to the working directory to be looked at.

#include "vesk/boot/SignUpConfirmDialog.hpp"
#include "vesk/boot/SignUpFlow.hpp"
#include "vesk/boot/SignUpFormDialog.hpp"
#include "vesk/boot/TitleScreen.hpp"
#include "vesk/migration/MigrationCodeDialog.hpp"

#include "TitleTestSupport.hpp"
#include "support/PlainProject.hpp"
#include "vesk/common/display/StockedAssets.hpp"

#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/VeskTheme.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Callout.hpp"
#include "engine/ui/TextInput.hpp"

#include <filesystem>

namespace vesk::boot {
namespace {

using Field = SignUpFormDialog::Field;

// Sets up the real animation player, a GL renderer and the sample projects in place of the fakes
// the other title tests use. The services and the theme are installed globally, so the destructor
// has to take them out again.
class TitlePicturesTest : public testing::TitleWorld {
protected:
    TitlePicturesTest()
    {
        // Replaces the player factory with the one for the real player, bound to this fixture's
        // juggler and renderer. Animations therefore move when frames() advances that juggler.
        common::SspjBasedControl::installServices(
            {&juggler, common::AnimeControlPlayer::factory({&juggler, gl.renderer.get()}),
             [] { return false; }});
        // The opener is left empty because no picture needs a page opened; the reader answers at
        // once with a short text for whichever path is asked.
        TitleScreen::installServices(
            {{}, [](const std::string& path, common::NativeFileUtil::TextHandler handler) {
                 handler(path, std::string("規約"));
             }});
        const std::string folder = "vesk/title/";
        // Sample files are registered under the project ids that the screens look up, so the
        // screens find them without knowing about the samples.
        assets->addAllProject(
            vesk::testing::loadPlainProjects(juggler, *gl.renderer,
                                             {{folder + "start.ssae", common::Projects::START().id},
                                              {folder + "popup.ssae", common::Projects::POPUP().id},
                                              {folder + "common_6.ssae", common::Projects::COMMON6().id}}));
        assets->stockTexture(TitleScreen::TITLE_IMAGE,
                             engine::Texture::fromColor(*gl.renderer, 16, 16, 0xFF6A4C93));
        // Covers the 640 by 1136 stage and is added first, so it lies behind whatever a test adds.
        stage->addChild(std::make_shared<engine::Quad>(640, 1136, 0x305070));
    }
    ~TitlePicturesTest() override
    {
        // The display objects go first, while the renderer and the theme they were built with
        // still exist as members.
        stage->removeChildren(true);
        TitleScreen::installServices({});
        engine::Theme::install(nullptr);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The tiny surplus keeps rounding from leaving the time just short of a frame at 30
            // per second. Thirty calls advance about one second.
            juggler.advanceTime(1.0 / 30.0 + 1e-9);
        }
    }
    // Writes the stage to a PNG in the working directory; gives its share of non-background pixels.
    void save(const std::string& name)
    {
        const auto file = std::filesystem::current_path() / (name + ".png");
        engine::PngFile::write(file.string(), gl.renderer->snapshotStage(*stage));
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    static void trigger(const common::SspjBasedControl& control, const std::string& part)
    {
        // The cast to a reference throws if the control was built with a fake player, so a wrong
        // setup shows up at once. The event is fired directly on the part, with no touch position
        // involved.
        dynamic_cast<common::AnimeControlPlayer&>(*control.animePlayer())
            .animePlayer()
            ->firePartButtonTriggeredEvent(part);
    }

    // The form's own texts with their stage bounds: headings, notes and units, not the inputs.
    static std::vector<std::pair<std::string, engine::Rectangle>>
    formTexts(const engine::DisplayObject& object)
    {
        std::vector<std::pair<std::string, engine::Rectangle>> found;
        if (const auto* field = dynamic_cast<const engine::TextField*>(&object)) {
            found.emplace_back(field->text(), field->boundsIn(nullptr));
        }
        const auto* container = dynamic_cast<const engine::DisplayObjectContainer*>(&object);
        // Stops at a text input before going into its children, so the typed text isn't collected
        // as one of the form's own labels.
        if (container == nullptr || dynamic_cast<const engine::TextInput*>(&object) != nullptr) {
            return found;
        }
        for (std::size_t i = 0; i < container->numChildren(); ++i) {
            auto inner = formTexts(*container->childAt(i));
            found.insert(found.end(), inner.begin(), inner.end());
        }
        return found;
    }

    // The theme's initializer below reads this renderer, so gl has to be declared before it; the
    // reverse order of destruction also keeps it alive longer.
    engine::testing::GlTestContext gl{640, 1136};
    std::shared_ptr<common::VeskTheme> theme = common::VeskTheme::install(gl.renderer.get());
    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
};

TEST_F(TitlePicturesTest, TitleFormConfirmationAndCodePage)
{
    auto title = std::make_shared<TitleScreen>(assets);
    stage->addChild(title);
    title->validate();
    frames(30);
    ASSERT_NE(title->player(), nullptr);
    EXPECT_TRUE(title->player()->isPlaying());
    save("title_screen");
    // The title is disposed before the form is built, so the next pictures don't show it.
    title->removeFromParent(true);

    auto boot = std::make_shared<engine::DisplayObjectContainer>();
    stage->addChild(boot);
    SignUpFlow flow(*boot, assets, [] {});
    flow.start();
    const auto form = flow.form();
    form->validate();
    frames(10);
    ASSERT_NE(form->input(Field::Name), nullptr);
    // Each input's callout opens into the room under it and covers none of the form's texts.
    const auto texts = formTexts(*form);
    // Guards the loops below: with no texts found, the overlap check would pass without comparing
    // anything.
    ASSERT_GE(texts.size(), 10U);
    // Follows the order in which the form reports faults. The empty form blames the name; once
    // that is typed the nickname is blamed, then the month, and with month 2 and no day the day.
    // The last entry stays empty because its picture is the final one.
    const std::vector<std::pair<Field, std::string>> fills = {
        {Field::Name, "アイ"}, {Field::Nickname, "あいちゃん"}, {Field::Month, "2"}, {Field::Day, ""}};
    for (const auto& [field, typed] : fills) {
        trigger(*form, "popup_ok_btn");
        ASSERT_NE(form->callout(), nullptr);
        frames(2);
        // Measured in the same space as the collected texts, so the two rectangles can be
        // intersected directly.
        const engine::Rectangle area = form->callout()->boundsIn(nullptr);
        for (const auto& [text, bounds] : texts) {
            EXPECT_TRUE(area.intersection(bounds).empty())
                << static_cast<int>(field) << " covers " << text << ": " << area.y << "+" << area.height
                << " over " << bounds.y << "+" << bounds.height;
        }
        save("signup_form_callout_" + std::to_string(static_cast<int>(field)));
        form->input(field)->setText(typed);
    }

    form->input(Field::Nickname)->setText("あいちゃん");
    form->input(Field::Month)->setText("2");
    // The day was left empty by the loop; 2/29 now passes the check and the next trigger leads to
    // the confirmation.
    form->input(Field::Day)->setText("29");
    trigger(*form, "popup_ok_btn");
    frames(15);
    // The confirmation is asked for after some frames, since with the real player the form needs
    // time to play out.
    ASSERT_NE(flow.confirmation(), nullptr);
    flow.confirmation()->validate();
    frames(15);
    save("signup_confirmation");
    boot->removeFromParent(true);

    auto page =
        std::make_shared<migration::MigrationCodeDialog>(assets->getProject(common::Projects::COMMON6().id));
    // Title and text are set before the page joins the stage and is validated, so they are in
    // place when it is built.
    page->title = "IDは発行されてから24時間有効です";
    page->text = migration::MigrationCodeDialog::textFor("ABCDEFGHJKMN");
    stage->addChild(page);
    page->validate();
    frames(5);
    save("transfer_code_page");
}

} // namespace
} // namespace vesk::boot
