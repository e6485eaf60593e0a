#pragma once
// The player's balances and the time until her stamina is full. The hub's current status is
// replaced on every status reply and changed in place by the stamina recovery, the shop and the
// battle's continue, each of which then announces "USER_STATUS_UPDATED".

#include <cstdint>
#include <memory>

namespace vesk::data {
class CmddUserStatus;
} // namespace vesk::data

namespace vesk::model {

class UserStatus {
public:
    UserStatus(std::int32_t rank, std::int32_t stamina, std::int32_t golds, std::int32_t jewels,
               double timeToRecover);

    // The wire's unsigned balances wrap into signed 32 bits.
    [[nodiscard]] static std::shared_ptr<UserStatus> fromCmddUserStatus(const data::CmddUserStatus& s);
    [[nodiscard]] static std::int32_t wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }

    std::int32_t rank;
    std::int32_t stamina;
    std::int32_t golds;
    std::int32_t jewels;
    // Milliseconds from the reply's arrival until stamina is full; 0 or less means full.
    double timeToRecover;
};

} // namespace vesk::model
