#include "vesk/chainbattle/result/ResultLose.hpp"

#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/utils/FunctionChain.hpp"

namespace vesk::chainbattle {

ResultLose::ResultLose(Services services) : AbstractResult(std::move(services)) {}

void ResultLose::addShowSteps(utils::FunctionChain& chain)
{
    chain.f(step(&ResultLose::setValues));
}

void ResultLose::setValues(const Chain& chain)
{
    // No gains, no boxes, no rewards and no offer: the totals from before the quest.
    const auto& data = record_->battleData;
    setValuesBefore(data && data->treasure ? *data->treasure : data::CmddChainBattleTreasure());
    for (const auto which : {Counter::Gold, Counter::FriendPoint, Counter::Exp, Counter::CBox, Counter::RBox,
                             Counter::HrBox, Counter::SrBox}) {
        setCounter(which, 0);
    }
    chain->notify();
}

} // namespace vesk::chainbattle
