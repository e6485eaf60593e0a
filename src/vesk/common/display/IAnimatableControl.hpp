#pragma once
// A control whose animation its owner starts, suspends and resumes, such as the news ticker.

namespace vesk::common {

class IAnimatableControl {
public:
    virtual ~IAnimatableControl() = default;
    virtual void startAnimation() = 0;
    virtual void suspendAnimation() = 0;
    virtual void resumeAnimation() = 0;
};

} // namespace vesk::common
