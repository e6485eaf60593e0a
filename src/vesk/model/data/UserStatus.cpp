/*
 * Copies the server's status record, changing its unsigned balances to signed ones on the way.
 * 4294967295 becomes -1, for example, while values up to 2147483647 stay as they are;
 * timeToRecover is copied unchanged.
 */
#include "vesk/model/data/UserStatus.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

UserStatus::UserStatus(std::int32_t rank, std::int32_t stamina, std::int32_t golds, std::int32_t jewels,
                       double timeToRecover)
    : rank(rank), stamina(stamina), golds(golds), jewels(jewels), timeToRecover(timeToRecover)
{
}

std::shared_ptr<UserStatus> UserStatus::fromCmddUserStatus(const data::CmddUserStatus& s)
{
    return std::make_shared<UserStatus>(wrap(s.rank), wrap(s.stamina), wrap(s.golds), wrap(s.jewels),
                                        s.timeToRecover);
}

} // namespace vesk::model
