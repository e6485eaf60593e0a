/*
 * Builds a tutorial's backdrop, picture and buttons once, then turns its pages through showPage.
 * The first display and both button handlers go through that function, so the page number, the
 * picture and the button states change together. The handlers read its false result as the end of
 * the pages, which closes the tutorial in the forward direction. A subclass must set numPages
 * before initialize runs, because with 0 even page 1 is out of range and no picture is loaded.
 */
#include "vesk/common/display/TutorialBase.hpp"

#include "vesk/Constants.hpp"
#include "vesk/common/display/CustomImageLoader.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"
#include "engine/ui/Button.hpp"

namespace vesk::common {
namespace {

constexpr float WIDTH = 640;
constexpr float HEIGHT = 1136;
constexpr float BUTTON_Y = 1038;

engine::GroupLayout freeLayout()
{
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::None;
    return layout;
}

} // namespace

TutorialBase::TutorialBase(std::shared_ptr<const utils::IAssetManager> assets)
    : engine::LayoutGroup(freeLayout()), assets_(std::move(assets))
{
}

TutorialBase::~TutorialBase() = default;

std::shared_ptr<engine::Button> TutorialBase::makeButton(const std::string& label, float x, float y) const
{
    auto button = std::make_shared<engine::Button>(label);
    // Without a store or a texture the default skin is not set, and the button is still made.
    if (const auto skin = assets_ ? assets_->getTexture(BUTTON_SKIN) : nullptr) {
        button->setDefaultSkin(std::make_shared<engine::Image>(skin));
    }
    engine::TextFormat format;
    format.font = std::string(Constants::DEFAULT_FONT);
    format.size = BUTTON_FONT_SIZE;
    format.color = 0xFFFFFF;
    button->setLabelFormat(format);
    button->setPosition(x, y);
    return button;
}

void TutorialBase::initialize()
{
    engine::LayoutGroup::initialize();
    // Children are drawn in the order they are added, so the backdrop goes first and the buttons
    // end up over the picture.
    addChild(std::make_shared<engine::Quad>(WIDTH, HEIGHT, 0x000000));
    image_ = std::make_shared<CustomImageLoader>();
    addChild(image_);
    previous_ = makeButton(LABEL_PREVIOUS_PAGE, 80, BUTTON_Y);
    addChild(previous_);
    next_ = makeButton(LABEL_NEXT_PAGE, 386, BUTTON_Y);
    addChild(next_);
    listeners_.add(
        previous_->addEventListener(engine::Button::TRIGGERED, [this](engine::Event&) { onPrevious(); }));
    listeners_.add(next_->addEventListener(engine::Button::TRIGGERED, [this](engine::Event&) { onNext(); }));
    showPage(0);
}

// The range is tested before anything is written. With 3 pages, a step of 1 from page 2 shows page
// 3 and turns the next label into LABEL_CLOSE; another step gives 4 and returns false with page 3
// still current.
bool TutorialBase::showPage(int step)
{
    const int page = currentPageNum + step;
    if (page < 1 || page > numPages) {
        return false;
    }
    currentPageNum = page;
    image_->setSource(std::filesystem::path(utils::AssetUtil::resolveNativeResFile(getPageImagePath(page))));
    previous_->setVisible(page > 1);
    next_->setLabel(page < numPages ? LABEL_NEXT_PAGE : LABEL_CLOSE);
    return true;
}

void TutorialBase::onNext()
{
    SoundManager::instance().playSE(SoundManager::SE_DONE, true);
    if (!showPage(1)) {
        // The last reference may be the parent's: keep this alive while it leaves.
        const auto self = shared_from_this();
        removeFromParent(true);
    }
}

void TutorialBase::onPrevious()
{
    SoundManager::instance().playSE(SoundManager::SE_DONE, true);
    if (!showPage(-1)) {
        currentPageNum = 1;
    }
}

void TutorialBase::dispose()
{
    if (disposed()) {
        return;
    }
    // The handlers capture a bare this, so they are dropped before the children are disposed and
    // released.
    listeners_.clear();
    engine::LayoutGroup::dispose();
    image_.reset();
    previous_.reset();
    next_.reset();
}

} // namespace vesk::common
