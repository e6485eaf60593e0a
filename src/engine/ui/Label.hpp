#pragma once
// A line or block of text as a kit control: the theme's text format unless one is given; it
// measures itself to its text unless it has an explicit size.

#include "engine/display/text/TextField.hpp"
#include "engine/ui/Component.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {

class Label : public Component {
public:
    explicit Label(std::string text = {});

    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string text);
    // None: the theme's text format.
    void setTextFormat(std::optional<TextFormat> format);
    [[nodiscard]] TextFormat textFormat() const;
    void setWordWrap(bool wrap);
    void setIsHtml(bool html);
    void setAutoScale(bool scale);

    [[nodiscard]] TextField& field() { return *field_; }
    [[nodiscard]] std::type_index styleKind() const override { return typeid(Label); }

protected:
    void initialize() override;
    void draw() override;

private:
    std::string text_;
    std::optional<TextFormat> format_;
    bool wordWrap_ = false;
    bool html_ = false;
    bool autoScale_ = false;
    std::shared_ptr<TextField> field_;
};

} // namespace vesk::engine
