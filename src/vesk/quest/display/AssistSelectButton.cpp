/*
 * Builds the bar's text fields once, on construction, and refills them each time an assist is set.
 * FIELDS, figures_ and the values in setAssist are matched by index alone, so a new figure or
 * another order has to be carried through all three and through texts(). The icon is different:
 * setAssist drops the old one and makes another, and moveLabel2Foreground puts it back in front.
 */
#include "vesk/quest/display/AssistSelectButton.hpp"

#include "vesk/Constants.hpp"
#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/quest/display/detail/TextFields.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::quest {
namespace {

struct Field {
    float x;
    float y;
    float width;
    engine::HAlign align;
};

// In the bar's own space: friend points, rank, level, HP and attack; the fixed texts of the last two.
// The detail button takes the bar's lower right corner, from x 155 and y 30.
constexpr std::array<Field, 5> FIELDS{{{120, 0, 150, engine::HAlign::Right},
                                       {-60, 10, 100, engine::HAlign::Left},
                                       {-60, 44, 50, engine::HAlign::Right},
                                       {0, 44, 75, engine::HAlign::Right},
                                       {80, 44, 75, engine::HAlign::Right}}};
// A caption shares the x and y of its figure: "HP" fills 0 to 40 from the left while the number
// ends at 75 on the right, so a very wide number would run into it.
constexpr std::array<std::pair<const char*, Field>, 2> CAPTIONS{
    {{"HP", {0, 44, 40, engine::HAlign::Left}}, {"攻撃", {80, 44, 45, engine::HAlign::Left}}}};
constexpr float NAME_X = -60;
constexpr float NAME_Y = -34;
constexpr float ICON_X = -250;
constexpr float ICON_Y = -60;

std::shared_ptr<engine::TextField> field(float width, bool bold, std::uint32_t color, engine::HAlign align)
{
    return detail::makeText(width, 30, {20, color, align, bold});
}

} // namespace

AssistSelectButton::AssistSelectButton(const sspjplayer::PartAnimePlayerParams& params,
                                       const common::CharIconManager& charIconManager)
    : sspjplayer::PartAnimePlayerWrapper(params, false), icons_(charIconManager)
{
    makeFields();
}

AssistSelectButton::~AssistSelectButton() = default;

void AssistSelectButton::makeFields()
{
    name_ = field(300, true, Constants::RED_FONT_COLOR, engine::HAlign::Left);
    name_->setPosition(NAME_X, NAME_Y);
    addChild(name_);
    for (std::size_t i = 0; i < figures_.size(); ++i) {
        figures_[i] = field(FIELDS[i].width, false, 0xFFFFFF, FIELDS[i].align);
        figures_[i]->setPosition(FIELDS[i].x, FIELDS[i].y);
        addChild(figures_[i]);
    }
    for (const auto& [caption, place] : CAPTIONS) {
        auto text = field(place.width, false, 0xFFFFFF, place.align);
        text->setText(caption);
        text->setPosition(place.x, place.y);
        addChild(text);
    }
}

void AssistSelectButton::setAssist(std::shared_ptr<model::AssistInfo> assist)
{
    assist_ = std::move(assist);
    // A null assist is stored, so assist() gives null, but the texts and the icon are left as they
    // were.
    if (!assist_ || isDisposed()) {
        return;
    }
    name_->setText(assist_->name);
    const std::array<std::int32_t, 5> values{assist_->friendPoint, assist_->rank, assist_->level, assist_->hp,
                                             assist_->attack};
    for (std::size_t i = 0; i < figures_.size(); ++i) {
        figures_[i]->setText(std::to_string(values[i]));
    }
    // Removed before the lookup below, so a character without an icon leaves the bar with none and
    // not with the last player's.
    if (icon_) {
        icon_->removeFromParent(true);
        icon_.reset();
    }
    if (const auto texture = icons_.getIcon(assist_->charId)) {
        icon_ = std::make_shared<engine::Image>(texture);
        icon_->setTouchable(false);
        icon_->setPosition(ICON_X, ICON_Y);
        addChild(icon_);
    }
}

std::array<std::string, 6> AssistSelectButton::texts() const
{
    std::array<std::string, 6> texts;
    texts[0] = name_->text();
    for (std::size_t i = 0; i < figures_.size(); ++i) {
        // The name holds index 0, so figures_[4], the attack, ends up in texts[5].
        texts[i + 1] = figures_[i]->text();
    }
    return texts;
}

void AssistSelectButton::moveLabel2Foreground()
{
    sspjplayer::PartAnimePlayerWrapper::moveLabel2Foreground();
    // This follows the base call, so that the icon ends above whatever that call has moved. The
    // parent check keeps setChildIndex from being given an icon that is not a child of the bar.
    if (icon_ && icon_->parent().get() == this) {
        setChildIndex(*icon_, numChildren() - 1);
    }
}

void AssistSelectButton::dispose()
{
    icon_.reset();
    sspjplayer::PartAnimePlayerWrapper::dispose();
}

} // namespace vesk::quest
