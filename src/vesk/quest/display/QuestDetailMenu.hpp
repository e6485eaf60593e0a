#pragma once
// The departure wizard over the area map: a bar with the area or quest name, the section title,
// the chosen quest's stars and a back button, above the quest list, the assist page and the help
// items with the final check. A started quest is handed on as "depart" with its departure record;
// the bar's back button or `hide` closes it with "hid". It hosts the pages on its own project.

#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/quest/data/MissionData.hpp"
#include "vesk/quest/display/AssistSelector.hpp"
#include "vesk/quest/display/IAssistHost.hpp"
#include "vesk/quest/display/QuestDetailFinalView.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class Quad;
class TextField;
} // namespace vesk::engine

namespace vesk::quest {

class QuestSelector;

class QuestDetailMenu : public common::SspjBasedControl, public IAssistHost {
public:
    static constexpr const char* HID = "hid";
    static constexpr const char* DEPART = "depart";
    static constexpr const char* READY = "viewReady";
    static constexpr const char* DONE = "viewDone";
    static constexpr const char* CANCEL = "viewCancel";
    static constexpr const char* ANIME = "quest_bar";
    static constexpr const char* STARS_PART = "quest_difficulty_2";
    static constexpr const char* BACK_BUTTON = "quest_back_btn_2";

    struct Services {
        AssistSelector::Services assist;
        QuestDetailFinalView::Services final;
    };

    // The assets hold AREA_MAP_DETAIL and POPUP; the icon manager must outlive the wizard.
    QuestDetailMenu(std::shared_ptr<common::IAssets> assets, const common::CharIconManager& charIconManager,
                    Services services);
    ~QuestDetailMenu() override;

    // Opens on an area's quests in the server's order.
    void restart(const std::string& areaName, std::vector<MissionData> missions);
    // Closes the pages and reports "hid"; nothing when already hidden.
    void hide();
    // None or an empty text hides the section label.
    void updateSectionLabel(const std::optional<std::string>& text);
    // -1 hides every star; 0 to 6 shows that many on stars and the off stars after them.
    void updateDifficultyStars(int difficulty);

    [[nodiscard]] std::shared_ptr<sspjplayer::Project> mainProject() const override { return project; }
    [[nodiscard]] std::shared_ptr<common::IAssets> assets() const override { return assets_; }
    [[nodiscard]] const common::CharIconManager& charIconManager() const override { return icons_; }

    [[nodiscard]] const std::shared_ptr<QuestSelector>& questSelector() const { return selector_; }
    [[nodiscard]] const std::shared_ptr<AssistSelector>& assistSelector() const { return assist_; }
    [[nodiscard]] const std::shared_ptr<QuestDetailFinalView>& finalView() const { return final_; }
    [[nodiscard]] const std::shared_ptr<engine::Quad>& shade() const { return shade_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& areaLabel() const { return areaLabel_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& sectionLabel() const { return sectionLabel_; }
    [[nodiscard]] const std::optional<MissionData>& mission() const { return mission_; }
    [[nodiscard]] bool barShown() const;

    void dispose() override;

protected:
    void initialize() override;
    void startPlayer() override;

private:
    void buildPages();
    void listenToPages();
    void setBarShown(bool shown) const;
    void openAssistPage();
    void onMissionChosen(const MissionData& mission);
    void onAssistChosen(const std::shared_ptr<model::AssistInfo>& assist);
    void onFinalReady(int page);
    void onFinalCancel(int page);
    void onStarted(const std::shared_ptr<data::Message>& reply);
    [[nodiscard]] const MissionData& chosen() const;

    std::shared_ptr<common::IAssets> assets_;
    const common::CharIconManager& icons_;
    Services services_;
    std::vector<std::string> starsOn_;
    std::vector<std::string> starsOff_;
    std::optional<MissionData> mission_;
    std::shared_ptr<QuestSelector> selector_;
    std::shared_ptr<engine::Quad> shade_;
    std::shared_ptr<AssistSelector> assist_;
    std::shared_ptr<QuestDetailFinalView> final_;
    std::shared_ptr<engine::TextField> areaLabel_;
    std::shared_ptr<engine::TextField> sectionLabel_;
    engine::ListenerGroup pageListeners_;
};

} // namespace vesk::quest
