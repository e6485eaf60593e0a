#pragma once
// A scrolling block of text, plain or the HTML subset; tapped https links go to the link handler.
// Setting the text scrolls back to the top. Only the lines in view are drawn.

#include "engine/display/text/TextField.hpp"
#include "engine/ui/Scroller.hpp"

namespace vesk::engine {

class ScrollText : public Scroller {
public:
    ScrollText();

    void setText(std::string text);
    [[nodiscard]] const std::string& text() const { return text_; }
    void setIsHtml(bool html);
    void setTextFormat(const TextFormat& format);
    void setLinkHandler(TextField::LinkHandler handler) { field_->setLinkHandler(std::move(handler)); }
    [[nodiscard]] TextField& field() { return *field_; }

    [[nodiscard]] std::type_index styleKind() const override { return typeid(ScrollText); }

protected:
    void draw() override;
    void onScrollPositionChanged() override;

private:
    void showVisibleArea();

    std::shared_ptr<TextField> field_;
    std::string text_;
    bool html_ = false;
    std::optional<TextFormat> format_;
};

} // namespace vesk::engine
