#pragma once
// Event names shared across the application.

namespace vesk {

class VeskEventType {
public:
    VeskEventType() = delete;

    // The home screen asks the frame to suspend the marquee (a pop-up opened).
    static constexpr const char* BACKGROUND_ANIMATION_SUSPEND = "backgroundAnimationSuspend";
    // The home screen asks the frame to resume or start the marquee.
    static constexpr const char* BACKGROUND_ANIMATION_RESUME = "backgroundAnimationResume";
    // The profile or the status changed.
    static constexpr const char* USER_STATUS_UPDATED = "USER_STATUS_UPDATED";
    // The navigator is about to show another screen; data: the next id (std::string).
    static constexpr const char* SCREEN_CHANGING = "SCREEN_CHANGING";
};

} // namespace vesk
