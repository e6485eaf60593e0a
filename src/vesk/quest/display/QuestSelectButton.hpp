#pragma once
// A quest slot of the quest list: its title, a new or cleared mark, up to six difficulty stars and
// the stamina cost in a label kept just below the title. The marks and stars are the parts below
// the slot's own part, shown and hidden through their part settings.

#include "vesk/quest/data/MissionData.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayerWrapper.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class TextField;
} // namespace vesk::engine

namespace vesk::quest {

class QuestSelectButton : public sspjplayer::PartAnimePlayerWrapper {
public:
    static constexpr const char* NEW_MARK = "quest_new";
    static constexpr const char* CLEAR_MARK = "quest_clear";
    static constexpr const char* STAR_ON = "difficulty_on";
    static constexpr const char* STAR_OFF = "difficulty_off";
    static constexpr std::uint32_t MAX_DIFFICULTY = 6;
    static constexpr float STAMINA_FONT_SIZE = 26;

    // The names of the marks and stars below a slot part, as the slot finds them.
    struct Marks {
        std::optional<std::string> newMark;
        std::optional<std::string> clearMark;
        std::vector<std::string> starsOn;
        std::vector<std::string> starsOff;
    };
    [[nodiscard]] static Marks marksBelow(const sspjplayer::AnimePack& pack, const std::string& partName);

    // Throws ArgumentError "config is null" for parameters without a part configuration.
    explicit QuestSelectButton(const sspjplayer::PartAnimePlayerParams& params);
    ~QuestSelectButton() override;

    [[nodiscard]] bool newFlag() const { return newFlag_; }
    // True also clears the cleared mark.
    void setNewFlag(bool value);
    [[nodiscard]] bool clearFlag() const { return clearFlag_; }
    // True also clears the new mark.
    void setClearFlag(bool value);
    [[nodiscard]] std::uint32_t difficulty() const { return difficulty_; }
    // Throws ArgumentError "difficulty is out of range" above 6.
    void setDifficulty(std::uint32_t value);
    // The value itself, or the error of setDifficulty.
    static std::uint32_t checkedDifficulty(std::uint32_t value);
    [[nodiscard]] std::int64_t stamina() const { return stamina_; }
    void setStamina(std::int64_t value);
    [[nodiscard]] const std::optional<MissionData>& mission() const { return mission_; }
    // A quest fills and shows the slot; none hides it.
    void setMission(std::optional<MissionData> mission);
    [[nodiscard]] const std::shared_ptr<engine::TextField>& staminaLabel() const { return staminaLabel_; }

    // Keeps the stamina label just below the title label, both in front of the child parts.
    void moveLabel2Foreground() override;
    void dispose() override;

private:
    void show(const std::optional<std::string>& part, bool shown) const;

    Marks marks_;
    bool newFlag_ = false;
    bool clearFlag_ = false;
    std::uint32_t difficulty_ = 0;
    std::int64_t stamina_ = 0;
    std::optional<MissionData> mission_;
    std::shared_ptr<engine::TextField> staminaLabel_;
};

} // namespace vesk::quest
