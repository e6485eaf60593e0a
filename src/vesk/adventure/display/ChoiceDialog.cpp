/*
 * Shows the options as buttons of one animation and reports the one tapped. show() builds the
 * player and listens for triggered parts, the first valid trigger stores the option and starts the
 * closing label, and the end of that label dispatches SELECTED. The position in BUTTON_NAMES ties
 * a button to its option throughout, so both arrays are read with the same index.
 */
#include "vesk/adventure/display/ChoiceDialog.hpp"

#include "vesk/adventure/Adventure.hpp"
#include "vesk/adventure/display/detail/RemoveDialog.hpp"
#include "vesk/sspjplayer/player/PartConfig.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"

#include <algorithm>

namespace vesk::adventure::display {

ChoiceDialog::ChoiceDialog(std::shared_ptr<sspjplayer::Project> project,
                           std::vector<scenario::OptionNode> options, sspjplayer::AnimePlayerContext context)
    : project_(std::move(project)), options_(std::move(options)), context_(context)
{
    // The checks read the members because the parameters have already been moved from. The upper
    // bound guarantees a button for each option.
    if (!project_ || options_.empty() || options_.size() > BUTTON_NAMES.size()) {
        throw engine::ArgumentError("");
    }
    // As large as the stage, so that the pop-up manager centres it at the origin.
    auto backdrop =
        std::make_shared<engine::Quad>(engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT, 0);
    backdrop->setAlpha(0);
    addChild(std::move(backdrop));
}

ChoiceDialog::~ChoiceDialog() = default;

void ChoiceDialog::show()
{
    auto parts = std::make_shared<sspjplayer::PartConfigTable>();
    // Runs over all the button names, not just the options: with two options, indexes 0 and 1
    // become buttons and 2 to 5 are hidden.
    for (std::size_t i = 0; i < BUTTON_NAMES.size(); ++i) {
        auto part = std::make_shared<sspjplayer::PartConfig>();
        if (i < options_.size()) {
            part->objectType = "button";
            part->text = options_[i].text;
        } else {
            part->visible = false;
        }
        (*parts)[BUTTON_NAMES[i]] = std::move(part);
    }
    player_ = std::make_shared<sspjplayer::AnimePlayer>(project_, context_, true);
    player_->setConfig({parts});
    player_->setIsRepeatMode(false);
    player_->start({}, ANIME_NAME);
    sspjplayer::AnimePlayer::layoutAtCenter(*player_);
    player_->playLabel(OPEN_LABEL);
    addChild(player_);
    triggered_ =
        player_->addEventListener(sspjplayer::AnimePlayer::PART_TRIGGERED, [this](engine::Event& event) {
            if (const auto* name = event.dataAs<std::string>()) {
                onButtonTriggered(*name);
            }
        });
}

void ChoiceDialog::onButtonTriggered(const std::string& partName)
{
    const auto found = std::find(BUTTON_NAMES.begin(), BUTTON_NAMES.end(), partName);
    const auto index = static_cast<std::size_t>(found - BUTTON_NAMES.begin());
    // A part that is no button gives the end of the array, and a button without an option gives an
    // index past the list. With two options "adventure_select_1" is index 1 and passes, while
    // "adventure_select_2" is ignored.
    if (found == BUTTON_NAMES.end() || index >= options_.size()) {
        return;
    }
    // One choice only.
    triggered_.reset();
    Adventure::playSE();
    // Stored before the closing label starts, since onClosed dereferences it without a check.
    chosen_ = options_[index];
    player_->playLabel(CLOSE_LABEL, [this] { onClosed(); });
}

void ChoiceDialog::onClosed()
{
    // A "selected" handler may drop the last owner of the dialog.
    const auto self = shared_from_this();
    dispatchEventWith(SELECTED, false, *chosen_);
    // The handler may already have disposed the dialog, in which case there is nothing left to
    // remove.
    if (disposed()) {
        return;
    }
    detail::removeDialog(*this);
}

void ChoiceDialog::dispose()
{
    triggered_.reset();
    engine::DisplayObjectContainer::dispose();
}

} // namespace vesk::adventure::display
