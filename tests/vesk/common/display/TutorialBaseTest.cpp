/*
 * Pages through a tutorial overlay by touch and checks its buttons, pictures, sounds and removal.
 * The fixture writes page pictures into a temporary resource folder, installs the image loader's
 * services and gives SoundManager a recording backend. show() puts a tutorial on the stage, and
 * tap() touches a button and lets the new picture load, so the checks after it see a settled page.
 * The sound manager and the loader's services are shared state, set up and cleared for each test.
 */
#include "vesk/common/display/TutorialBase.hpp"

#include "vesk/common/display/CustomImageLoader.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/ui/Button.hpp"
#include "native/nativeutil/RqzContainer.hpp"

#include "support/SspjResources.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/common/FakeSoundStore.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"

namespace vesk::common {
namespace {

// A sample tutorial whose pages are "tutorial/sample/page_0N.png".
class SampleTutorial : public TutorialBase {
public:
    SampleTutorial(std::shared_ptr<const utils::IAssetManager> assets, int pages)
        : TutorialBase(std::move(assets))
    {
        // The page count is set once the base constructor has finished, so the base class can rely
        // on it from initialization on, not in its constructor.
        numPages = pages;
    }

protected:
    [[nodiscard]] std::string getPageImagePath(int pageNum) const override
    {
        // Page 2 gives "tutorial/sample/page_02.png". The path says .png although the fixture
        // stores .rqz files, and the tests expect the .rqz file to be shown.
        return "tutorial/sample/page_0" + std::to_string(pageNum) + ".png";
    }
};

// The common sounds and the button skin.
class SkinAndSounds : public testing::FakeSoundStore {
public:
    SkinAndSounds(std::shared_ptr<engine::Texture> skin)
        : FakeSoundStore({SoundManager::SE_DONE}), skin_(std::move(skin))
    {
    }
    [[nodiscard]] TexturePtr getTexture(const std::string& name) const override
    {
        // Any other name gives null, so the button skin is the one texture this store can supply.
        return name == TutorialBase::BUTTON_SKIN ? skin_ : nullptr;
    }

private:
    std::shared_ptr<engine::Texture> skin_;
};

class TutorialBaseTest : public ::testing::Test {
protected:
    TutorialBaseTest()
    {
        // The storage folder must be known before the resource folder is set up, and the pages
        // below are written to "res" inside it.
        utils::AssetUtil::setDirectories({.storage = dir.path()});
        utils::AssetUtil::initNativeResDir();
        CustomImageLoader::installServices(rig.services());
        // Page 3 is left out on purpose, to make the loader report an error.
        for (const int page : {1, 2, 4}) {
            // The grey level tells the pages apart: 60, 120 and 240. Page 4 is the last that fits
            // in a byte, as 60 * 5 = 300 would wrap to 44.
            std::vector<std::uint8_t> bgra(8 * 8 * 4, static_cast<std::uint8_t>(60 * page));
            const auto rqz = native::RqzContainer::write(bgra, 8, 8, 1);
            vesk::testing::writeBytes(dir.path() / "res/tutorial/sample" /
                                          ("page_0" + std::to_string(page) + ".rqz"),
                                      std::string(rqz.begin(), rqz.end()));
        }
        // SoundManager is a singleton, so stores left by other tests are removed before this one
        // is added.
        sounds.removeAllAssets();
        sounds.setBackend(backend);
        sounds.addAssets(store);
    }
    ~TutorialBaseTest() override
    {
        // This runs before the members are destroyed, so neither the sound manager nor the loader
        // is left working with the fixture's objects.
        sounds.removeAllAssets();
        sounds.setBackend(nullptr);
        CustomImageLoader::installServices({});
    }

    std::shared_ptr<SampleTutorial> show(int pages)
    {
        auto tutorial = std::make_shared<SampleTutorial>(store, pages);
        stage->addChild(tutorial);
        tutorial->validate();
        removal = tutorial->addEventListener(engine::DisplayObject::REMOVED_FROM_STAGE,
                                             [this](engine::Event&) { ++removed; });
        // Attached before settle() loads the first picture, so an error on page 1 would be counted
        // too.
        ioError = tutorial->image()->addEventListener(CustomImageLoader::IO_ERROR,
                                                      [this](engine::Event&) { ++ioErrors; });
        settle();
        return tutorial;
    }
    // A drawn frame validates every control; then the page picture loads, and one more frame shows it.
    void settle()
    {
        (void)rig.gl.renderer->snapshotStage(*stage);
        rig.finish();
        (void)rig.gl.renderer->snapshotStage(*stage);
    }
    void tap(const std::shared_ptr<engine::Button>& button)
    {
        // Begin and end at the same point, the middle of the button, make a tap and not a drag.
        const engine::Rectangle bounds = button->boundsIn(nullptr);
        const engine::Point at{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
        stage->touchAt(0, engine::TouchPhase::Began, at);
        stage->touchAt(0, engine::TouchPhase::Ended, at);
        settle();
    }
    [[nodiscard]] std::string shownFile(const TutorialBase& tutorial) const
    {
        // A source that is not a file path gives an empty string; otherwise the path is made
        // relative to the resource folder.
        const auto* file = std::get_if<std::filesystem::path>(&tutorial.image()->source());
        return file ? std::filesystem::relative(*file, dir.path() / "res").generic_string() : "";
    }
    // Each button press plays one sound, so the recorded plays count the presses.
    [[nodiscard]] std::size_t taps() const { return testing::playsOf(*backend).size(); }

    vesk::testing::TempDirectory dir{"tutorial"};
    vesk::testing::AssetTestRig rig;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    // The skin is made with the rig's renderer, so rig has to be declared before this member.
    std::shared_ptr<SkinAndSounds> store =
        std::make_shared<SkinAndSounds>(engine::Texture::fromColor(*rig.gl.renderer, 200, 60, 0xFF3060A0));
    SoundManager& sounds = SoundManager::instance();
    std::shared_ptr<engine::RecordingBackend> backend = std::make_shared<engine::RecordingBackend>();
    engine::ListenerHandle removal;
    engine::ListenerHandle ioError;
    int removed = 0;
    int ioErrors = 0;
};

TEST_F(TutorialBaseTest, TheButtonsFollowThePageAndNextOnTheLastPageCloses)
{
    auto tutorial = show(4);
    const auto previous = tutorial->previousButton();
    const auto next = tutorial->nextButton();
    EXPECT_EQ(tutorial->numChildren(), 4U);
    EXPECT_EQ(previous->label(), "前ページ");
    EXPECT_EQ(previous->x(), 80);
    EXPECT_EQ(next->x(), 386);
    EXPECT_EQ(next->y(), 1038);
    EXPECT_EQ(next->labelFormat().font, "NotoSans");
    EXPECT_EQ(next->labelFormat().size, 28);
    EXPECT_EQ(next->labelFormat().color, 0xFFFFFFU);

    struct Step {
        const std::shared_ptr<engine::Button>* button;
        int page;
        bool previousShown;
        const char* nextLabel;
    };
    EXPECT_EQ(shownFile(*tutorial), "tutorial/sample/page_01.rqz");
    EXPECT_TRUE(tutorial->image()->isLoaded());
    // Written for a person to look at; no check reads the picture.
    engine::PngFile::write(std::filesystem::temp_directory_path() / "vesk_tutorial_page1.png",
                           rig.gl.renderer->snapshotStage(*stage));
    // The walk goes forward, back and then on to the end, so the previous button is seen to appear
    // and disappear, and the label changes on page 4 alone.
    for (const Step& step : {Step{&next, 2, true, "次ページ"}, Step{&previous, 1, false, "次ページ"},
                             Step{&next, 2, true, "次ページ"}, Step{&next, 3, true, "次ページ"},
                             Step{&next, 4, true, "閉じる"}}) {
        tap(*step.button);
        SCOPED_TRACE(step.page);
        EXPECT_EQ(tutorial->pageNumber(), step.page);
        EXPECT_EQ(previous->visible(), step.previousShown);
        EXPECT_EQ(next->label(), step.nextLabel);
        EXPECT_EQ(shownFile(*tutorial), "tutorial/sample/page_0" + std::to_string(step.page) + ".rqz");
    }
    // Page 3 has no picture, and the overlay went on past it.
    EXPECT_EQ(ioErrors, 1);
    // Page 4 loaded after the failure on page 3, so one missing picture does not block the next.
    EXPECT_TRUE(tutorial->image()->isLoaded());
    EXPECT_EQ(taps(), 5U);

    // Next on the last page closes the overlay: it leaves the stage once, is disposed, and still
    // plays its sound.
    tap(next);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(tutorial->parent(), nullptr);
    EXPECT_TRUE(tutorial->disposed());
    EXPECT_EQ(taps(), 6U);
}

TEST_F(TutorialBaseTest, AOnePageTutorialClosesAtOnce)
{
    auto tutorial = show(1);
    EXPECT_FALSE(tutorial->previousButton()->visible());
    // The first page is also the last, so the closing label shows from the start.
    EXPECT_EQ(tutorial->nextButton()->label(), "閉じる");
    tap(tutorial->nextButton());
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(tutorial->disposed());
}

TEST_F(TutorialBaseTest, PreviousOnTheFirstPageStaysThere)
{
    auto tutorial = show(3);
    // The previous button is hidden on page 1, so the event is sent to it directly. The sound
    // plays, but the page number does not go below 1.
    tutorial->previousButton()->dispatchEventWith(engine::Button::TRIGGERED);
    EXPECT_EQ(tutorial->pageNumber(), 1);
    EXPECT_EQ(shownFile(*tutorial), "tutorial/sample/page_01.rqz");
    EXPECT_EQ(taps(), 1U);
    EXPECT_EQ(removed, 0);
}

} // namespace
} // namespace vesk::common
