/*
 * Plays the foundation anime and lays a column of text and buttons over it on the first draw that
 * has a player. The labels given at construction become buttons in the same order, and a tap
 * stores its label before closing starts. The title, description and labels are read only once, so
 * changing the text after that draw has no effect.
 */
#include "vesk/common/display/dialog/ButtonGroupDialog.hpp"

#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/dialog/detail/DialogParts.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/LayoutGroup.hpp"

namespace vesk::common {

namespace {

constexpr const char* kStart = "_start";
constexpr float kFontSize = 28;

} // namespace

// The base class is initialized before the members, so the project is fetched while `assets` still
// holds the store; only then is the pointer moved into assets_.
ButtonGroupDialog::ButtonGroupDialog(std::shared_ptr<IAssets> assets, std::vector<std::string> labels)
    : SspjBasedControl(assets ? assets->getProject(Projects::COMMON6().id) : nullptr),
      assets_(std::move(assets)), labels_(std::move(labels))
{
}

ButtonGroupDialog::~ButtonGroupDialog() = default;

void ButtonGroupDialog::enqueueSspjs(sspjplayer::SspjLoaderManager& loaderManager)
{
    loaderManager.addProject(Projects::COMMON6());
}

void ButtonGroupDialog::enqueueAssets(IAssets& /*assets*/) {}

void ButtonGroupDialog::startPlayer()
{
    // Auto play and repeat are switched off before the start, leaving draw to choose the segment.
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start({}, ANIME_NAME);
    player->layoutAtCenter();
}

void ButtonGroupDialog::draw()
{
    SspjBasedControl::draw();
    // Without a player the flag stays set, so a later draw can still build the content.
    if (!firstDraw_ || !player) {
        return;
    }
    firstDraw_ = false;
    player->playLabel2Label(kStart, kStart, nullptr, 0, 0);
    buildContent();
}

void ButtonGroupDialog::buildContent()
{
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::Vertical;
    layout.gap = 40;
    layout.firstGap = 80;
    layout.horizontalAlign = engine::HAlign::Center;
    content_ = std::make_shared<engine::LayoutGroup>(layout);
    content_->setSize(606, 384);
    content_->setPosition(14, 210);
    content_->addChild(detail::makeDialogText(600, 32, title, kFontSize));
    // An empty description adds no field, so it takes no place in the column.
    if (!description.empty()) {
        auto field = detail::makeDialogText(600, 64, description, kFontSize);
        field->setAutoScale(true);
        content_->addChild(field);
    }
    const auto skin = assets_ ? assets_->getTexture(BUTTON_SKIN) : nullptr;
    for (const std::string& label : labels_) {
        auto button = detail::makeDialogButton(label, skin, kFontSize);
        // Each handler owns a copy of its label. Two equal labels make two buttons that give the
        // same result.
        buttonListeners_.push_back(button->addEventListener(
            engine::Button::TRIGGERED, [this, label](engine::Event&) { onOptionTriggered(label); }));
        content_->addChild(button);
    }
    addChild(content_);
}

void ButtonGroupDialog::onOptionTriggered(const std::string& label)
{
    // Once closing has begun, further taps are ignored and the first result stands.
    if (isClosing) {
        return;
    }
    result = label;
    startClosing();
}

} // namespace vesk::common
