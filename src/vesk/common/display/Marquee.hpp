#pragma once
// The one-line news ticker: each text of its list enters at the right edge of the band and
// travels beyond the left edge at a steady pace, then the next text comes in, endlessly. The
// motion can be suspended and resumed with its progress kept. It does not clip its text.

#include "vesk/common/display/IAnimatableControl.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class Juggler;
class TextField;
class Tween;
} // namespace vesk::engine

namespace vesk::common {

class Marquee : public engine::DisplayObjectContainer, public IAnimatableControl {
public:
    using TextList = std::shared_ptr<std::vector<std::string>>;

    static constexpr double DURATION_PER_CHAR = 0.5;
    static constexpr float fontSize = 22;

    // The juggler runs the motion and must outlive the ticker.
    Marquee(engine::Juggler& juggler, const std::string& text, float width, float height);
    ~Marquee() override;

    // The held list, rotated in place as texts pass.
    [[nodiscard]] const TextList& texts() const { return texts_; }
    // Null empties the ticker and hides it; the very list held changes nothing; any other list is
    // held and rotated once, to wait at the right edge for startAnimation.
    void setTexts(TextList texts);

    void startAnimation() override;
    void suspendAnimation() override;
    void resumeAnimation() override;
    [[nodiscard]] bool hasStarted() const { return motion_ != nullptr; }

    [[nodiscard]] const std::optional<std::string>& currentText() const { return currentText_; }
    [[nodiscard]] float scrollWidth() const { return scrollWidth_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& textField() const { return field_; }
    [[nodiscard]] const std::shared_ptr<engine::Tween>& motion() const { return motion_; }

    // The time a text takes to cross the band: 0.5 s per UTF-16 unit, at least 0.5 s per 22 units of width.
    [[nodiscard]] static double durationOf(const std::string& text, float width);
    [[nodiscard]] static std::size_t utf16Length(const std::string& text);

    void dispose() override;

private:
    void next();

    engine::Juggler& juggler_;
    TextList texts_ = std::make_shared<std::vector<std::string>>();
    std::optional<std::string> currentText_;
    std::shared_ptr<engine::TextField> field_;
    std::shared_ptr<engine::Tween> motion_;
    float initWidth_;
    float scrollWidth_;
};

} // namespace vesk::common
