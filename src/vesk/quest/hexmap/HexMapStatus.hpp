#pragma once
// The board's status bar: the treasure boxes of each grade and the gold the quest has gathered,
// and the stop button that opens the board's menu ("STOP_BUTTON"). Its pictures are cells of the
// first cell map of its project.

#include "vesk/model/data/QuestScore.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vesk::engine {
class Button;
class TextField;
class Touch;
} // namespace vesk::engine
namespace vesk::sspjplayer {
class Project;
} // namespace vesk::sspjplayer

namespace vesk::quest {

class HexMapStatus : public engine::DisplayObjectContainer {
public:
    static constexpr const char* STOP_BUTTON = "STOP_BUTTON";
    static constexpr std::array<const char*, 4> TREASURE_BOX_NAMES{"info_box_nor_s", "info_box_sil_s",
                                                                   "info_box_gol_s", "info_box_rai_s"};
    static constexpr const char* STOP_BUTTON_CELL = "battle_menu_btn";
    static constexpr const char* GOLD_ICON_CELL = "info_gpld";
    static constexpr const char* FONT = "numberFont";

    // Shows nothing until initialize.
    explicit HexMapStatus(std::shared_ptr<sspjplayer::Project> project);
    ~HexMapStatus() override;

    // The icons, the stop button and the five fields at "0"; once.
    void initialize();

    [[nodiscard]] std::int32_t numTreasureBoxCommon() const { return counts_[COMMON]; }
    [[nodiscard]] std::int32_t numTreasureBoxR() const { return counts_[R]; }
    [[nodiscard]] std::int32_t numTreasureBoxHR() const { return counts_[HR]; }
    [[nodiscard]] std::int32_t numTreasureBoxSR() const { return counts_[SR]; }
    [[nodiscard]] std::int32_t numGolds() const { return counts_[GOLD]; }
    void setNumTreasureBoxCommon(std::int32_t value) { setCount(COMMON, value); }
    void setNumTreasureBoxR(std::int32_t value) { setCount(R, value); }
    void setNumTreasureBoxHR(std::int32_t value) { setCount(HR, value); }
    void setNumTreasureBoxSR(std::int32_t value) { setCount(SR, value); }
    // Shown with digit grouping ("12,345").
    void setNumGolds(std::int32_t value) { setCount(GOLD, value); }

    // A fresh record of the five counts on every read.
    [[nodiscard]] std::shared_ptr<model::QuestScore> score() const;
    void setScore(const model::QuestScore& score);

    // True when the touch lies on the stop button.
    [[nodiscard]] bool consumed(const engine::Touch& touch) const;

    [[nodiscard]] const std::shared_ptr<engine::Button>& stopButton() const { return stopButton_; }
    // The field of a count: the four grades in order, then the gold.
    [[nodiscard]] const std::shared_ptr<engine::TextField>& field(std::size_t index) const
    {
        return fields_[index];
    }

    void dispose() override;

private:
    enum Count : std::size_t { COMMON, R, HR, SR, GOLD, NUM_COUNTS };
    void setCount(Count count, std::int32_t value);
    void addCell(const std::string& cell, float x, float y);

    std::shared_ptr<sspjplayer::Project> project_;
    std::array<std::int32_t, NUM_COUNTS> counts_{};
    std::array<std::shared_ptr<engine::TextField>, NUM_COUNTS> fields_;
    std::shared_ptr<engine::Button> stopButton_;
    engine::ListenerHandle stopListener_;
    bool initialized_ = false;
};

} // namespace vesk::quest
