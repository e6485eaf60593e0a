#pragma once
// An entry of the present box; `instanceId` names it in receive requests.

#include "vesk/model/data/ItemInfo.hpp"

#include "vesk/data/Types.hpp"

namespace vesk::model {

class PresentItemInfo final : public ItemInfo {
public:
    PresentItemInfo(std::uint32_t itemId, std::string iconFileName, std::string name, std::string description,
                    std::uint32_t count, std::uint32_t category, const std::optional<std::string>& unit,
                    data::Date inboundTime, double instanceId, std::string presentTitle);

    [[nodiscard]] static std::shared_ptr<PresentItemInfo> fromCmddReceiveItem(const data::CmddReceiveItem& c);

    // When the present arrived in the box.
    data::Date inboundTime;
    // The present-box entry id.
    double instanceId;
    std::string presentTitle;
};

} // namespace vesk::model
