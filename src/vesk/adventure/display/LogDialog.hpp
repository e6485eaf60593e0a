#pragma once
// The story player's back-log viewer: every entry of the back-log as it was when the viewer was
// made, each followed by an empty line, in a scrolling text over a dark full-screen panel, with an
// "OK" button that reports "close" and removes and disposes the viewer.

#include "engine/ui/LayoutGroup.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
class Button;
class ScrollText;
} // namespace vesk::engine

namespace vesk::adventure::display {

class LogDialog : public engine::LayoutGroup {
public:
    static constexpr const char* CLOSE = "close";
    static constexpr float WIDTH = 640;
    static constexpr float HEIGHT = 1136;

    explicit LogDialog(std::vector<std::string> scenarioLog);

    // The entries joined, each followed by "\n\n".
    [[nodiscard]] static std::string textOf(const std::vector<std::string>& scenarioLog);

    // Null until the viewer is first laid out.
    [[nodiscard]] const std::shared_ptr<engine::ScrollText>& textArea() const { return textArea_; }
    [[nodiscard]] const std::shared_ptr<engine::Button>& okButton() const { return okButton_; }

protected:
    void initialize() override;

private:
    void onOk();

    std::vector<std::string> scenarioLog_;
    std::shared_ptr<engine::ScrollText> textArea_;
    std::shared_ptr<engine::Button> okButton_;
    engine::ListenerHandle okListener_;
};

} // namespace vesk::adventure::display
