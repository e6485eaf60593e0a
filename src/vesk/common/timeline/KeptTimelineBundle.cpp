/*
 * Holds one shared reference to a bundle behind the model's interface and gives it back to code
 * that knows the concrete class.
 */
#include "vesk/common/timeline/KeptTimelineBundle.hpp"

#include "engine/timeline/TimelineBundle.hpp"

namespace vesk::common {

KeptTimelineBundle::KeptTimelineBundle(std::shared_ptr<engine::TimelineBundle> bundle)
    : bundle_(std::move(bundle))
{
}

KeptTimelineBundle::~KeptTimelineBundle() = default;

void KeptTimelineBundle::dispose()
{
    bundle_.reset();
}

std::shared_ptr<engine::TimelineBundle>
KeptTimelineBundle::bundleOf(const std::shared_ptr<model::ITimelineBundle>& kept)
{
    // A null `kept` also casts to null, so none and another kind take the same path.
    const auto* ours = dynamic_cast<const KeptTimelineBundle*>(kept.get());
    return ours != nullptr ? ours->bundle() : nullptr;
}

} // namespace vesk::common
