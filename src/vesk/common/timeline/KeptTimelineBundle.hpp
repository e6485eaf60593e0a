#pragma once
// A loaded timeline bundle kept in the battle hand-over between the battles of a quest: the record
// sees only something to release, the battle screens take the bundle itself from it.

#include "vesk/model/data/ITimelineBundle.hpp"

#include <memory>

namespace vesk::engine {
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::common {

class KeptTimelineBundle final : public model::ITimelineBundle {
public:
    explicit KeptTimelineBundle(std::shared_ptr<engine::TimelineBundle> bundle);
    ~KeptTimelineBundle() override;

    // Null once disposed.
    [[nodiscard]] const std::shared_ptr<engine::TimelineBundle>& bundle() const { return bundle_; }
    // Lets go of the bundle; its textures go with the last of its clips.
    void dispose() override;

    // The bundle that a record's bundle holds; null for none or another kind.
    [[nodiscard]] static std::shared_ptr<engine::TimelineBundle>
    bundleOf(const std::shared_ptr<model::ITimelineBundle>& kept);

private:
    std::shared_ptr<engine::TimelineBundle> bundle_;
};

} // namespace vesk::common
