#pragma once
// The detail pop-up of one offered assist on the FRIEND_DETAIL project: the lent character's dressed
// avatar in full colour, the player's name, rank and message, the character's level, HP, attack and
// sphere mark, the friend mark and the outfit's effect icons. Its select button closes it with
// `selected` set; its back button closes it without. The avatar it composes is its own.

#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class Image;
class Renderer;
class TextField;
} // namespace vesk::engine
namespace vesk::model {
class AssistInfo;
} // namespace vesk::model
namespace vesk::common {
class ClothedAvatarProject;
class IAssets;
class Walker;
} // namespace vesk::common

namespace vesk::quest {

class AssistDetailView : public common::SspjBasedControl {
public:
    static constexpr const char* ANIME = "quest_friend_detail";
    static constexpr const char* NORMAL_LABEL = "quest_friend_window_normal";
    static constexpr const char* END_LABEL = "quest_friend_window_end";
    static constexpr const char* BACK_BUTTON = "quest_back_btn_1";
    static constexpr const char* SELECT_BUTTON = "quest_select_btn";
    static constexpr const char* FRIEND_MARK = "quest_friend";
    static constexpr float ICON_X = 46;
    static constexpr float ICON_Y = 544;

    struct Services {
        // The avatar's player.
        engine::Renderer* renderer = nullptr;
        // The avatar's load.
        sspjplayer::LoaderContextPtr loaderContext;
    };

    // "quest_select_ch0" and the character id.
    [[nodiscard]] static std::string sphereMark(int charId);

    // The layer finds FRIEND_DETAIL and AVATAR; it must outlive the view.
    AssistDetailView(std::shared_ptr<common::IAssets> assets, std::shared_ptr<model::AssistInfo> assist,
                     Services services);
    ~AssistDetailView() override;

    // Plays the opening, then shows the content; called once the view is up as a pop-up.
    void start();

    // Set when the select button closed the view.
    bool selected = false;

    [[nodiscard]] const std::shared_ptr<common::Walker>& avatar() const { return avatar_; }
    [[nodiscard]] const std::vector<std::shared_ptr<engine::Image>>& icons() const { return icons_; }
    // The content's texts in the order of their table; empty before the content or after closing.
    [[nodiscard]] std::vector<std::string> texts() const;

    void dispose() override;

protected:
    void startPlayer() override;

private:
    void buildContent();
    void loadAvatar();
    void showAvatar();
    void onButton(bool select);
    void removeContent();

    std::shared_ptr<common::IAssets> assets_;
    std::shared_ptr<model::AssistInfo> assist_;
    Services services_;
    std::shared_ptr<common::ClothedAvatarProject> clothedAvatar_;
    std::shared_ptr<engine::DisplayObjectContainer> avatarLayer_;
    std::shared_ptr<common::Walker> avatar_;
    std::vector<std::shared_ptr<engine::Image>> icons_;
    std::vector<std::shared_ptr<engine::TextField>> texts_;
    std::vector<std::shared_ptr<engine::DisplayObject>> content_;
};

} // namespace vesk::quest
