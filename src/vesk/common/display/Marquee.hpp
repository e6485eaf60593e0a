#pragma once
// The one-line news ticker: each text of its list enters at the right edge of the band and
// travels beyond the left edge at a steady pace, then the next text comes in, endlessly. The
// motion can be suspended and resumed with its progress kept. It does not clip its text. Each text
// of the list has its own field, laid out when the list is set and hidden while another text
// passes, so that passing from text to text allocates nothing.

#include "vesk/common/display/IAnimatableControl.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <array>
#include <map>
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
    // The field of the current text.
    [[nodiscard]] const std::shared_ptr<engine::TextField>& textField() const { return field_; }
    [[nodiscard]] const std::shared_ptr<engine::Tween>& motion() const { return motion_; }

    // The time a text takes to cross the band: 0.5 s per UTF-16 unit, at least 0.5 s per 22 units of width.
    [[nodiscard]] static double durationOf(const std::string& text, float width);
    [[nodiscard]] static std::size_t utf16Length(const std::string& text);

    // The current text's field alone.
    [[nodiscard]] engine::Rectangle localBounds() const override;
    void dispose() override;

private:
    struct Line {
        std::shared_ptr<engine::TextField> field;
        double duration = 0;
    };
    using Lines = std::map<std::string, Line, std::less<>>;

    [[nodiscard]] std::shared_ptr<engine::TextField> makeField(const std::string& text) const;
    // A laid-out field for the text, hidden among the children.
    Lines::iterator addLine(Lines& lines, const std::string& text);
    // Keeps a field for each text of the list, and only those.
    void keepLinesOf(const std::vector<std::string>& texts);
    [[nodiscard]] bool isKept(const engine::TextField& field) const;
    void show(const std::shared_ptr<engine::TextField>& field);
    void next();
    // Sets a motion up for the current text: its field from the right edge to beyond the left.
    void aim(engine::Tween& motion);

    engine::Juggler& juggler_;
    TextList texts_ = std::make_shared<std::vector<std::string>>();
    std::optional<std::string> currentText_;
    Lines lines_;
    std::shared_ptr<engine::TextField> field_;
    double duration_ = 0;
    // Two motions take turns: the next text's is set up while the last one's still completes.
    std::array<std::shared_ptr<engine::Tween>, 2> motions_;
    std::shared_ptr<engine::Tween> motion_;
    float initWidth_;
    float height_;
    float scrollWidth_;
};

} // namespace vesk::common
