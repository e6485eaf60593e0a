#pragma once
// A pop-up without buttons that shows a message and a looping loading clip while a purchase is
// processed; the code that opened it closes it. A close within a second of showing, or a forced
// one, removes it at once without "closed"; a later one plays the closing and reports "closed".

#include "vesk/common/display/popup/PopUpDialogBase.hpp"

namespace vesk::engine {
class MovieClip;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::common {

class ProcessingPopup : public PopUpDialogBase {
public:
    static constexpr double MIN_SHOWN_MILLISECONDS = 1000;

    // The clip is the bundle's timeline "loading" under the linkage name; no bundle, no clip.
    explicit ProcessingPopup(ProjectPtr project, std::string message = {},
                             std::shared_ptr<engine::TimelineBundle> bundle = nullptr,
                             std::string linkage = "NowLoading");

    // Shown at once when the message field exists, else when the opening ends.
    void setMessage(std::string text);
    void close(bool force = false);

    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& messageField() const { return content; }
    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& clip() const { return clip_; }

protected:
    void initialize() override;
    void onInitialAnimationEnd() override;
    void startClosing() override;

private:
    void dropClip();
    [[nodiscard]] static double nowMilliseconds();

    std::string message_;
    std::shared_ptr<engine::TimelineBundle> bundle_;
    std::string linkage_;
    std::shared_ptr<engine::MovieClip> clip_;
    double shownAt_ = 0;
};

} // namespace vesk::common
