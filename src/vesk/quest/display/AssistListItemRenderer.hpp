#pragma once
// A row of the assist list: the page's one-shot slide-in with the player's bar and, for a friend,
// the friend mark. Only its drawn content takes touches, and a touch ending on the detail button
// opens the detail instead of choosing the row. It finds its page through its display parents.

#include "vesk/common/display/IControlPlayer.hpp"
#include "vesk/common/display/list/ImageItemRenderer.hpp"

#include <memory>

namespace vesk::model {
class AssistInfo;
} // namespace vesk::model

namespace vesk::quest {

class AssistSelectButton;
class AssistSelector;

class AssistListItemRenderer : public common::ImageItemRenderer {
public:
    static constexpr int WIDTH = 603;
    static constexpr int HEIGHT = 192;
    static constexpr float PLAYER_X = 32;
    static constexpr const char* ANIME = "q_slide_1";
    static constexpr const char* DETAIL_BUTTON = "quest_detail_btn";
    static constexpr const char* FRIEND_MARK = "quest_friend_1";

    AssistListItemRenderer();
    ~AssistListItemRenderer() override;

    // The first assist page above the row, or null.
    [[nodiscard]] AssistSelector* findPage() const;
    [[nodiscard]] std::shared_ptr<model::AssistInfo> assist() const;
    [[nodiscard]] const std::shared_ptr<common::IControlPlayer>& rowPlayer() const { return player_; }
    [[nodiscard]] std::shared_ptr<AssistSelectButton> bar() const { return bar_.lock(); }

    void dispose() override;

protected:
    void drawNewData() override;
    void disposeImages() override;
    [[nodiscard]] bool customHitTest(engine::Point local) const override;

private:
    void onPartTriggered(const std::string& partName);

    std::shared_ptr<common::IControlPlayer> player_;
    std::shared_ptr<common::ControlPartTable> parts_;
    std::weak_ptr<AssistSelectButton> bar_;
    engine::ListenerHandle partTriggered_;
};

} // namespace vesk::quest
