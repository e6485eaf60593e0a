#pragma once
// A full-screen panel with a title and a long scrolling text (plain or the HTML subset) over the
// common foundation anime of COMMON6. With the OK part, OK either closes the viewer or only
// reports "HIDDEN" so the caller can show the next text in it; without it, the buttons "同意する"
// and "同意しない" report "ACCEPT" or "REJECT" and close it.

#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"

#include "engine/display/text/TextField.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class Button;
class ScrollText;
} // namespace vesk::engine

namespace vesk::common {

class TextViewer : public SspjBasedControl {
public:
    static constexpr const char* HIDDEN = "HIDDEN";
    static constexpr const char* ACCEPT = "ACCEPT";
    static constexpr const char* REJECT = "REJECT";
    static constexpr const char* ANIME_NAME = "common_foundation_2";
    static constexpr const char* OK_PART = "common_ok_btn";
    static constexpr const char* BUTTON_SKIN = "popup_btn";
    static constexpr const char* AGREE_LABEL = "同意する";
    static constexpr const char* DISAGREE_LABEL = "同意しない";

    // The COMMON6 project and the button skin are taken from the store; `closeOnButtonTap`
    // matters only with `useOkButton`.
    TextViewer(std::shared_ptr<IAssets> assets, bool useOkButton, bool closeOnButtonTap);
    ~TextViewer() override;

    // Read when the viewer is first shown; later changes do nothing.
    bool isHTML = false;
    float titleFieldFontSize = 30;
    float scrollTextFontSize = 22;
    float scrollTextLeading = 0;

    void setTitle(std::string title);
    // Shows the text from its top.
    void setText(std::string text);
    // Receives tapped links of the text, only https ones.
    void setLinkHandler(engine::TextField::LinkHandler handler);

    // Null before initialization.
    [[nodiscard]] const std::shared_ptr<engine::TextField>& titleField() const { return titleField_; }
    [[nodiscard]] const std::shared_ptr<engine::ScrollText>& scrollText() const { return scrollText_; }
    // Null with the OK part.
    [[nodiscard]] const std::shared_ptr<engine::Button>& agreeButton() const { return agreeButton_; }
    [[nodiscard]] const std::shared_ptr<engine::Button>& disagreeButton() const { return disagreeButton_; }

    void dispose() override;

protected:
    void initialize() override;
    void startPlayer() override;

private:
    void addAnswerButtons();
    void answer(const char* sound, const char* event);

    std::shared_ptr<IAssets> assets_;
    bool useOkButton_;
    std::string title_;
    std::string text_;
    engine::TextField::LinkHandler linkHandler_;
    std::shared_ptr<engine::TextField> titleField_;
    std::shared_ptr<engine::ScrollText> scrollText_;
    std::shared_ptr<engine::Button> agreeButton_;
    std::shared_ptr<engine::Button> disagreeButton_;
    engine::ListenerHandle agreeListener_;
    engine::ListenerHandle disagreeListener_;
};

} // namespace vesk::common
