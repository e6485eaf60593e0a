#pragma once
// The departure wizard's quest list: five quest slots a page, the page buttons and a page counter.
// It opens on the page of the first quest not yet cleared and reports a tapped quest as
// "viewDone", after which the slots stay off until `reactivate` or the next opening.

#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/quest/data/MissionData.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
class TextField;
} // namespace vesk::engine

namespace vesk::quest {

class QuestSelectButton;

class QuestSelector : public common::SspjBasedControl {
public:
    static constexpr const char* VIEW_READY = "viewReady";
    static constexpr const char* VIEW_DONE = "viewDone";
    static constexpr const char* ANIME = "quest_select";
    static constexpr const char* END_LABEL = "q_select_end";
    static constexpr const char* PREV_BUTTON = "quest_back_btn";
    static constexpr const char* NEXT_BUTTON = "quest_next_btn";
    static constexpr std::array<const char*, 5> SLOTS{"quest_select_btn", "quest_select_btn_2",
                                                      "quest_select_btn_2_1", "quest_select_btn_2_2",
                                                      "quest_select_btn_2_3"};
    static constexpr std::size_t PAGE_SIZE = SLOTS.size();

    // On the wizard's project; hidden until restart.
    explicit QuestSelector(ProjectPtr project);
    ~QuestSelector() override;

    // Plays the opening ("viewReady" at its end) and shows the opening page.
    void restart(std::vector<MissionData> missions);
    // Turns the quest slots on again.
    void reactivate();
    // Stops the animation and hides the counter and the page.
    void hide();

    // From 1; 0 while there is no page.
    [[nodiscard]] std::size_t currentPage() const { return page_; }
    [[nodiscard]] std::size_t pageCount() const;
    [[nodiscard]] const std::vector<MissionData>& pageMissions() const { return pageMissions_; }
    [[nodiscard]] bool prevEnabled() const { return prevEnabled_; }
    [[nodiscard]] bool nextEnabled() const { return nextEnabled_; }
    [[nodiscard]] bool slotsEnabled() const { return slotsEnabled_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& counter() const { return counter_; }
    // The slot's button once the player has made it, else null.
    [[nodiscard]] std::shared_ptr<QuestSelectButton> slotButton(std::size_t slot) const;

    // The page that opens first: that of the first quest not cleared, or of the last quest.
    [[nodiscard]] static std::size_t openingPage(const std::vector<MissionData>& missions);

    void dispose() override;

protected:
    void initialize() override;
    void startPlayer() override;

private:
    void configureSlots();
    void showPage(std::size_t page);
    void setSlotsEnabled(bool enabled);
    void applyPageButton(const std::string& partName, bool enabled) const;
    void onPageButton(const std::string& partName);
    void onSlot(std::size_t slot);
    void redraw() const;

    std::vector<MissionData> missions_;
    std::vector<MissionData> pageMissions_;
    std::size_t page_ = 0;
    bool prevEnabled_ = false;
    bool nextEnabled_ = false;
    bool slotsEnabled_ = false;
    std::array<std::weak_ptr<QuestSelectButton>, PAGE_SIZE> slots_;
    std::shared_ptr<engine::TextField> counter_;
};

} // namespace vesk::quest
