#pragma once
// The formation view's panel of one party member (the part "formation_foundation_1", built by the
// view's player): the dressed avatar at large, name, level, HP, attack, the character's material
// and the icons of the outfit's assist effects. Not a button. Its static icon maker also serves
// the assist and friend details.

#include "vesk/sspjplayer/player/PartAnimePlayerWrapper.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
class DisplayObject;
class Image;
class TextField;
} // namespace vesk::engine
namespace vesk::model {
class FormationChar;
} // namespace vesk::model
namespace vesk::sspjplayer {
class Project;
} // namespace vesk::sspjplayer
namespace vesk::common {
class Walker;
} // namespace vesk::common

namespace vesk::quest {

class FormationDetailDialog : public sspjplayer::PartAnimePlayerWrapper {
public:
    static constexpr const char* PART_NAME = "formation_foundation_1";
    static constexpr const char* AVATAR_PART = "formation_position_large";
    static constexpr const char* MATERIAL_PREFIX = "formation_material_";
    static constexpr const char* ICON_CELL_MAP = "quest2";
    static constexpr float ICON_SCALE = 0.7F;
    static constexpr float ICON_GAP = 80;
    static constexpr float ICON_X = -270;
    static constexpr float ICON_Y = 40;

    // The icon project holds the cell map "quest2".
    FormationDetailDialog(const sspjplayer::PartAnimePlayerParams& params,
                          std::shared_ptr<sspjplayer::Project> assistDetailProject);
    ~FormationDetailDialog() override;

    // The material part of a character: "formation_material_" and its short name.
    [[nodiscard]] static std::string materialPart(int charId);
    // One image per cell name of the icon project's "quest2" map, at 0.7, in one row 80 apart
    // from (x, y), appended to `results` and added to nothing. Raises the project's "cellMap not
    // found: " or "cell not found: " error.
    static void addClothEffectIcons(const std::vector<std::string>& icons, float x, float y,
                                    const sspjplayer::Project& project,
                                    std::vector<std::shared_ptr<engine::Image>>& results);

    // Adds a visible entry for each character's material part, so that refreshView can switch them.
    void configChildren(const sspjplayer::PartAnimePlayerParams& params,
                        const std::shared_ptr<sspjplayer::PartConfigTable>& parts) override;

    // Without a project nothing changes.
    void refreshView();
    // Takes the avatar out and drops the icons; the texts keep their values.
    void onClosing();

    std::shared_ptr<sspjplayer::Project> selectedCharProject;
    std::shared_ptr<model::FormationChar> selectedChar;

    [[nodiscard]] const std::shared_ptr<common::Walker>& avatar() const { return avatar_; }
    [[nodiscard]] const std::vector<std::shared_ptr<engine::Image>>& icons() const { return icons_; }

    void dispose() override;

private:
    void makeTexts();

    std::shared_ptr<sspjplayer::Project> iconProject_;
    std::shared_ptr<common::Walker> avatar_;
    std::shared_ptr<engine::TextField> name_;
    std::shared_ptr<engine::TextField> level_;
    std::shared_ptr<engine::TextField> hp_;
    std::shared_ptr<engine::TextField> attack_;
    std::vector<std::shared_ptr<engine::Image>> icons_;
};

} // namespace vesk::quest
