/*
 * Cuts a wire item record down to its id and count.
 */
#include "vesk/model/data/ItemCount.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

ItemCount ItemCount::fromCmddItem(const data::CmddItem& c)
{
    return {c.itemId, c.num};
}

} // namespace vesk::model
