/*
 * Shows the explanation page of the transfer with an issue button that closes it. initialize
 * builds texts and button after the base class has set itself up, and dispose takes them down
 * again.
 */
#include "vesk/migration/MigrationDialog.hpp"

#include "vesk/migration/detail/PageText.hpp"
#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/display/Image.hpp"
#include "engine/ui/Button.hpp"

namespace vesk::migration {

MigrationDialog::MigrationDialog(ProjectPtr project) : SspjBasedControl(std::move(project)) {}

MigrationDialog::~MigrationDialog() = default;

void MigrationDialog::startPlayer()
{
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start({}, ANIME_NAME);
    player->layoutAtCenter();
}

void MigrationDialog::initialize()
{
    SspjBasedControl::initialize();
    (void)detail::addPageTexts(*this, title, text, false);

    issueButton_ = std::make_shared<engine::Button>();
    // Without a project, cell or texture the button gets a text label, so the page stays usable.
    const auto cell = project ? project->findCell(ISSUE_CELL) : nullptr;
    if (cell && cell->texture()) {
        issueButton_->setDefaultSkin(std::make_shared<engine::Image>(cell->texture()));
    } else {
        issueButton_->setLabel("発行");
    }
    issueButton_->validate();
    // Centred on a width of 640: a button 200 wide lands at x = 220. It is validated first because
    // its width is read here.
    issueButton_->setPosition((640 - issueButton_->width()) / 2, 720);
    issueListener_ = issueButton_->addEventListener(engine::Button::TRIGGERED, [this](engine::Event&) {
        // Closing plays the cancel sound and reports "closed" at once.
        startClosing();
    });
    addChild(issueButton_);
}

void MigrationDialog::dispose()
{
    if (disposed()) {
        return;
    }
    // Released first, since the listener captures `this`.
    issueListener_.reset();
    SspjBasedControl::dispose();
    issueButton_.reset();
}

} // namespace vesk::migration
