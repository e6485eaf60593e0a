#pragma once
// The choice of a sort order (rarity, favourite, date obtained) over the SORT project. A tap
// keeps the part's code as `result`, plays the decide sound (cancel for the close part) and
// closes through the "sort_normal" segment.

#include "vesk/common/display/SspjBasedControl.hpp"

#include <string>

namespace vesk::common {

class SortDialog : public SspjBasedControl {
public:
    static constexpr int RESULT_CANCEL = 0;
    static constexpr int RESULT_RARITY = 1;
    static constexpr int RESULT_FAVORITE = 2;
    static constexpr int RESULT_DATE = 3;

    explicit SortDialog(ProjectPtr project);

    int result = RESULT_CANCEL;
    // Another anime of the project may be chosen before the dialog is shown ("sort_still").
    std::string animeName = "sort";

protected:
    void startPlayer() override;
    void draw() override;
    void onButtonTriggered(const std::string& partName) override;

private:
    bool firstDraw_ = true;
};

} // namespace vesk::common
