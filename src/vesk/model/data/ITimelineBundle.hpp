#pragma once
// A loaded timeline-animation bundle as the battle hand-over holds it: something to release.
// Its own dispose does nothing when called a second time.

namespace vesk::model {

class ITimelineBundle {
public:
    virtual ~ITimelineBundle() = default;
    virtual void dispose() = 0;
};

} // namespace vesk::model
