#pragma once
// The bar of an assist row: the player's name, the lent character's icon in front, and the friend
// points, rank, level, HP and attack. It hosts its child parts and is no button itself.

#include "vesk/sspjplayer/player/PartAnimePlayerWrapper.hpp"

#include <array>
#include <memory>

namespace vesk::engine {
class Image;
class TextField;
} // namespace vesk::engine
namespace vesk::model {
class AssistInfo;
} // namespace vesk::model
namespace vesk::common {
class CharIconManager;
} // namespace vesk::common

namespace vesk::quest {

class AssistSelectButton : public sspjplayer::PartAnimePlayerWrapper {
public:
    static constexpr const char* PART_NAME = "quest_select_bar";

    // The icon manager must outlive the bar.
    AssistSelectButton(const sspjplayer::PartAnimePlayerParams& params,
                       const common::CharIconManager& charIconManager);
    ~AssistSelectButton() override;

    [[nodiscard]] const std::shared_ptr<model::AssistInfo>& assist() const { return assist_; }
    void setAssist(std::shared_ptr<model::AssistInfo> assist);

    // The texts in the order name, friend points, rank, level, HP, attack.
    [[nodiscard]] std::array<std::string, 6> texts() const;

    // Keeps the icon in front of the child parts and the label.
    void moveLabel2Foreground() override;
    void dispose() override;

private:
    void makeFields();

    const common::CharIconManager& icons_;
    std::shared_ptr<model::AssistInfo> assist_;
    std::shared_ptr<engine::Image> icon_;
    std::shared_ptr<engine::TextField> name_;
    std::array<std::shared_ptr<engine::TextField>, 5> figures_;
};

} // namespace vesk::quest
