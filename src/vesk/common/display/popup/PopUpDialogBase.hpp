#pragma once
// Base of the modal pop-ups: maps the standard button parts to result codes, plays the opening
// segment from "_start" on the first draw, and closes on any button tap after its decide or
// cancel sound. The caller reads `result` in its "closed" handler.

#include "engine/display/text/TextField.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::common {

class PopUpDialogBase : public SspjBasedControl {
public:
    static constexpr int RESULT_CANCEL = 0;
    static constexpr int RESULT_OK = 1;
    static constexpr int RESULT_YES = 2;
    static constexpr int RESULT_NO = 3;
    static constexpr int RESULT_PURCHASE = 4;

    explicit PopUpDialogBase(ProjectPtr project);

    int result = RESULT_CANCEL;

protected:
    static constexpr std::uint32_t textColor = 0xFFFFFF;
    static constexpr const char* font = "NotoSans";
    static constexpr bool border = false;

    void startPlayer() override;
    void draw() override;
    void onButtonTriggered(const std::string& partName) override;
    // With `animatedClosing`: marks the pop-up as closing, takes the content away, then plays the
    // frames after the opening up to "_end" and closes. Otherwise the base's closing.
    void startClosing() override;
    // The opening has played: shows the content; subclasses show more of their own.
    virtual void onInitialAnimationEnd();

    // The texts and controls drawn in code, hidden until the opening has played. An animated
    // closing hides them, or removes and disposes them when `disposeOnClose` is set.
    void setContent(std::shared_ptr<engine::DisplayObject> content, bool disposeOnClose);

    // A text field in the pop-ups' white font, centred both ways.
    [[nodiscard]] static std::shared_ptr<engine::TextField>
    makeTextField(float x, float y, float width, float height, const std::string& text, float size);
    // The installed image control showing the file, or null.
    [[nodiscard]] static std::shared_ptr<engine::Component> makeImage(const std::string& file);

    std::optional<std::string> animeName;
    int initialAnimationEndFrame = 0;
    bool animatedClosing = false;
    std::shared_ptr<engine::DisplayObject> content;

private:
    bool firstDraw_ = true;
    bool disposeContentOnClose_ = false;
};

} // namespace vesk::common
