/*
 * Fills a panel that a larger anime's player builds as one of its parts. configChildren puts the
 * material entries into the part table and refreshView later switches them, so it must have run
 * first. refreshView reads the two public selected fields, which have to be set beforehand, clears
 * what the last member left and shows the new one. Avatar and icons last until the next onClosing,
 * while the four text fields are made once and reused.
 */
#include "vesk/quest/display/FormationDetailDialog.hpp"

#include "vesk/Constants.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/quest/display/detail/PartLookup.hpp"
#include "vesk/quest/display/detail/TextFields.hpp"
#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::quest {
namespace {

struct TextPlace {
    float x;
    float y;
    float width;
    float size;
    std::uint32_t color;
    engine::HAlign align;
};

// In the panel's own space.
constexpr TextPlace NAME{-270, -240, 260, 24, Constants::RED_FONT_COLOR, engine::HAlign::Left};
constexpr TextPlace LEVEL{40, -150, 200, 20, 0xFFFFFF, engine::HAlign::Right};
constexpr TextPlace HP{40, -100, 200, 20, 0xFFFFFF, engine::HAlign::Right};
constexpr TextPlace ATTACK{40, -50, 200, 20, 0xFFFFFF, engine::HAlign::Right};

std::shared_ptr<engine::TextField> makeText(const TextPlace& place)
{
    // The box is one and a half times as high as the font size: size 24 gets 36, size 20 gets 30.
    auto field = detail::makeText(place.width, place.size * 1.5F, {place.size, place.color, place.align});
    field->setPosition(place.x, place.y);
    return field;
}

} // namespace

FormationDetailDialog::FormationDetailDialog(const sspjplayer::PartAnimePlayerParams& params,
                                             std::shared_ptr<sspjplayer::Project> assistDetailProject)
    : sspjplayer::PartAnimePlayerWrapper(params, false), iconProject_(std::move(assistDetailProject))
{
}

FormationDetailDialog::~FormationDetailDialog() = default;

std::string FormationDetailDialog::materialPart(int charId)
{
    // charId is used directly as the table index, so it must be a known character id.
    return MATERIAL_PREFIX + std::string(Constants::CHAR_ID_TO_STRING[charId]);
}

void FormationDetailDialog::addClothEffectIcons(const std::vector<std::string>& icons, float x, float y,
                                                const sspjplayer::Project& project,
                                                std::vector<std::shared_ptr<engine::Image>>& results)
{
    // Three names starting at -270 stand at -270, -190 and -110; an empty list adds nothing.
    float iconX = x;
    for (const auto& name : icons) {
        auto image = std::make_shared<engine::Image>(project.getCell(ICON_CELL_MAP, name)->texture());
        image->setScale(ICON_SCALE);
        image->setPosition(iconX, y);
        results.push_back(std::move(image));
        iconX += ICON_GAP;
    }
}

void FormationDetailDialog::configChildren(const sspjplayer::PartAnimePlayerParams& /*params*/,
                                           const std::shared_ptr<sspjplayer::PartConfigTable>& parts)
{
    if (!parts) {
        return;
    }
    for (const int charId : Constants::ALL_MAIN_CHAR_ID) {
        auto& entry = (*parts)[materialPart(charId)];
        // An entry that is already there keeps its other settings. A missing one is created
        // because refreshView uses the config without a null test.
        if (!entry) {
            entry = std::make_shared<sspjplayer::PartConfig>();
        }
        entry->visible = true;
    }
}

void FormationDetailDialog::makeTexts()
{
    // The first refresh makes the fields; later ones just change their texts.
    if (name_) {
        return;
    }
    name_ = makeText(NAME);
    level_ = makeText(LEVEL);
    hp_ = makeText(HP);
    attack_ = makeText(ATTACK);
    for (const auto& field : {name_, level_, hp_, attack_}) {
        addChild(field);
    }
}

void FormationDetailDialog::refreshView()
{
    if (!selectedCharProject || !selectedChar || isDisposed()) {
        return;
    }
    // Clearing first keeps a second refresh from stacking another avatar and another row of icons
    // on the old ones.
    onClosing();
    const auto* root = rootPlayer();
    // The walker needs the root player's context. Without it, or without the holder part, the
    // avatar is left out and the rest of the panel is still filled.
    if (auto holder = detail::findPart(*this, AVATAR_PART); holder && root != nullptr) {
        avatar_ = std::make_shared<common::Walker>(selectedCharProject, root->context(), false, false);
        avatar_->setScale(static_cast<float>(Constants::AVATAR_LARGE_SCALE));
        avatar_->setFrameLabel(common::Walker::WAIT_LABEL);
        holder->addChild(avatar_);
    }
    const int charId = static_cast<int>(selectedChar->charId);
    for (const int id : Constants::ALL_MAIN_CHAR_ID) {
        // Setting the flag on the other characters' parts too switches off the previous member's
        // material.
        getPartConfig(materialPart(id))->visible = id == charId;
    }
    makeTexts();
    name_->setText(std::string(Constants::CHAR_ID_TO_NAME[charId]));
    level_->setText(std::to_string(selectedChar->level));
    hp_->setText(std::to_string(selectedChar->hp));
    attack_->setText(std::to_string(selectedChar->attack));
    if (iconProject_) {
        // icons_ was emptied by onClosing above, so the loop below adds just the new images.
        addClothEffectIcons(selectedChar->clothes()->effects(), ICON_X, ICON_Y, *iconProject_, icons_);
        for (const auto& icon : icons_) {
            addChild(icon);
        }
    }
}

void FormationDetailDialog::onClosing()
{
    // Nothing may be shown yet, as on the first refresh, or the avatar may already be gone when
    // dispose follows a close.
    if (avatar_) {
        avatar_->removeFromParent();
        avatar_->dispose();
        avatar_.reset();
    }
    for (const auto& icon : icons_) {
        icon->removeFromParent();
        icon->dispose();
    }
    icons_.clear();
}

void FormationDetailDialog::dispose()
{
    onClosing();
    sspjplayer::PartAnimePlayerWrapper::dispose();
}

} // namespace vesk::quest
