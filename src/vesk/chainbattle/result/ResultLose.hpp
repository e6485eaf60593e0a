#pragma once
// The navigator screen "lose": a lost quest is reported with status 2 and the tallies, and the
// panel shows no gains over the totals from before the quest until one tap closes it.

#include "vesk/chainbattle/result/AbstractResult.hpp"

namespace vesk::chainbattle {

class ResultLose : public AbstractResult {
public:
    static constexpr const char* SCREEN_NAME = "lose";
    static constexpr const char* PANEL = "ResultLose";

    explicit ResultLose(Services services);

protected:
    [[nodiscard]] std::int32_t questStatus() const override { return 2; }
    [[nodiscard]] const char* panelName() const override { return PANEL; }
    void keepEndReply(const std::shared_ptr<data::CmdEndQuestResp>&) override {}
    void addShowSteps(utils::FunctionChain& chain) override;

private:
    void setValues(const Chain& chain);
};

} // namespace vesk::chainbattle
