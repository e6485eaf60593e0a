/*
 * Turns a record's drops into shared beans. A list holding only null entries gives an empty
 * vector, not the nullopt of an absent list.
 */
#include "vesk/chainbattle/bean/ChainBattleDropBean.hpp"

namespace vesk::chainbattle {

ChainBattleDropBean::List ChainBattleDropBean::listOf(const data::List<data::CmddChainBattleDrop>& drops)
{
    if (!drops) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<ChainBattleDropBean>> result;
    for (const auto& drop : *drops) {
        if (drop) {
            result.push_back(std::make_shared<ChainBattleDropBean>(*drop));
        }
    }
    return result;
}

} // namespace vesk::chainbattle
