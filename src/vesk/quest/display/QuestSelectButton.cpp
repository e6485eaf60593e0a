/*
 * Turns one MissionData into the look of a slot. The constructor looks up the names of the marks
 * and stars below its part once; the setters then write visibility into those parts' settings
 * through show, and text into the title and stamina labels. setMission runs the setters in a fixed
 * order. Nothing is redrawn from here: QuestSelector redraws the frame once its slots are filled.
 */
#include "vesk/quest/display/QuestSelectButton.hpp"

#include "vesk/quest/display/detail/PartNames.hpp"
#include "vesk/quest/display/detail/TextFields.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::quest {
namespace {

// The stamina label's box in the slot's own space.
constexpr float STAMINA_X = 150;
constexpr float STAMINA_Y = 4;
constexpr float STAMINA_WIDTH = 120;
constexpr float STAMINA_HEIGHT = 36;

// Runs inside the base initializer, so a missing configuration throws before the base is built and
// the constructor body can read params.config without a test.
const sspjplayer::PartAnimePlayerParams& checked(const sspjplayer::PartAnimePlayerParams& params)
{
    if (!params.config) {
        throw engine::ArgumentError("config is null");
    }
    return params;
}

std::optional<std::string> first(const std::vector<std::string>& names)
{
    return names.empty() ? std::nullopt : std::optional(names.front());
}

} // namespace

// Static, so QuestSelector can configure the same parts before a button exists. Of several new or
// cleared marks the first counts; stars are kept in the order found, which setDifficulty relies
// on.
QuestSelectButton::Marks QuestSelectButton::marksBelow(const sspjplayer::AnimePack& pack,
                                                       const std::string& partName)
{
    return {first(detail::partNamesBelow(pack, partName, NEW_MARK)),
            first(detail::partNamesBelow(pack, partName, CLEAR_MARK)),
            detail::partNamesBelow(pack, partName, STAR_ON),
            detail::partNamesBelow(pack, partName, STAR_OFF)};
}

QuestSelectButton::QuestSelectButton(const sspjplayer::PartAnimePlayerParams& params)
    : sspjplayer::PartAnimePlayerWrapper(checked(params))
{
    if (params.animePack && params.part) {
        marks_ = marksBelow(*params.animePack, params.part->name());
    }
    const std::uint32_t color =
        sspjplayer::PartConfig::given(params.config->fontColor) ? params.config->fontColor : 0xFFFFFF;
    staminaLabel_ = detail::makeText(STAMINA_WIDTH, STAMINA_HEIGHT,
                                     {STAMINA_FONT_SIZE, color, engine::HAlign::Left, true}, "00");
    staminaLabel_->setPosition(STAMINA_X, STAMINA_Y);
    addChild(staminaLabel_);
}

QuestSelectButton::~QuestSelectButton() = default;

// Does nothing when the slot has no such mark or there is no root player to take the settings
// from.
void QuestSelectButton::show(const std::optional<std::string>& part, bool shown) const
{
    if (part && rootPlayer() != nullptr) {
        getPartConfig(*part)->visible = shown;
    }
}

void QuestSelectButton::setNewFlag(bool value)
{
    newFlag_ = value;
    show(marks_.newMark, value);
    // The marks exclude each other. The nested call passes false, so the two setters do not keep
    // calling each other.
    if (value) {
        setClearFlag(false);
    }
}

void QuestSelectButton::setClearFlag(bool value)
{
    clearFlag_ = value;
    show(marks_.clearMark, value);
    if (value) {
        setNewFlag(false);
    }
}

std::uint32_t QuestSelectButton::checkedDifficulty(std::uint32_t value)
{
    if (value > MAX_DIFFICULTY) {
        throw engine::ArgumentError("difficulty is out of range");
    }
    return value;
}

void QuestSelectButton::setDifficulty(std::uint32_t value)
{
    // Checked before it is stored, so a bad value leaves the old stars. With 4 and six stars of
    // each kind, on stars 0 to 3 and off stars 4 and 5 show.
    difficulty_ = checkedDifficulty(value);
    for (std::size_t i = 0; i < marks_.starsOn.size(); ++i) {
        show(marks_.starsOn[i], i < value);
    }
    for (std::size_t i = 0; i < marks_.starsOff.size(); ++i) {
        show(marks_.starsOff[i], i >= value);
    }
}

void QuestSelectButton::setStamina(std::int64_t value)
{
    stamina_ = value;
    staminaLabel_->setText(std::to_string(value));
}

void QuestSelectButton::setMission(std::optional<MissionData> mission)
{
    mission_ = std::move(mission);
    if (!mission_) {
        // Marks, stars and texts keep the previous quest's values; hiding the slot's own part
        // covers them until the next quest overwrites them.
        show(partName(), false);
        return;
    }
    // The cleared flag is set last, so it wins for a quest that is both new and cleared.
    setNewFlag(mission_->isNew);
    setClearFlag(mission_->isCleared);
    setDifficulty(mission_->difficulty);
    setStamina(mission_->stamina);
    setText(mission_->title);
    show(partName(), true);
}

void QuestSelectButton::moveLabel2Foreground()
{
    PartAnimePlayerWrapper::moveLabel2Foreground();
    if (!staminaLabel_ || staminaLabel_->parentRaw() != this) {
        return;
    }
    // With five children and the title in front at index 4, the stamina label goes to 3; without
    // the title it takes 4.
    const auto& title = buttonLabel();
    const bool titleOnTop = title && title->parentRaw() == this;
    setChildIndex(*staminaLabel_, numChildren() - (titleOnTop ? 2 : 1));
}

void QuestSelectButton::dispose()
{
    staminaLabel_.reset();
    PartAnimePlayerWrapper::dispose();
}

} // namespace vesk::quest
