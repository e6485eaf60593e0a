#pragma once
// The quest screen's first view on its background: the area-map and party buttons. Its opening
// starts 0.3 s after it is made; until the opening has played, taps only sound.

#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"

#include <memory>

namespace vesk::quest {

class QuestTopMenu : public common::SspjBasedControl {
public:
    static constexpr const char* AREA_MAP = "areaMap";
    static constexpr const char* FORMATION = "formation";
    static constexpr const char* BACK = "back";
    static constexpr const char* AREA_MAP_BUTTON = "quest_areamap_btn";
    static constexpr const char* FORMATION_BUTTON = "quest_chara_btn";
    static constexpr const char* BACK_BUTTON = "quest_titleback_slide";
    static constexpr const char* ANIME = "quest_select";
    static constexpr const char* END_LABEL = "quest_select_normal";
    static constexpr double START_DELAY = 0.3;

    // The store holds the QUEST_TOP_MENU project and the background; it must outlive the menu.
    explicit QuestTopMenu(std::shared_ptr<common::IAssets> assets);

    // True once the opening has played.
    [[nodiscard]] bool opened() const { return opened_; }

protected:
    void initialize() override;
    void startPlayer() override;
    // Before the opening has played a tap only sounds.
    void onButtonTriggered(const std::string& partName) override;

private:
    std::shared_ptr<common::IAssets> assets_;
    bool opened_ = false;
};

} // namespace vesk::quest
