/*
 * Declares a component that takes its natural size from its title and content. Its header and
 * content group are open to callers for direct changes, which the panel picks up when it next
 * renders.
 */
#pragma once
// A titled container: a background, a header with the title, and a column of content below it.

#include "engine/display/Quad.hpp"
#include "engine/ui/Label.hpp"
#include "engine/ui/LayoutGroup.hpp"

namespace vesk::engine {

class Panel : public Component {
public:
    explicit Panel(std::string title = {});

    void setTitle(std::string title);
    [[nodiscard]] const std::string& title() const { return title_; }
    void addContent(std::shared_ptr<DisplayObject> child);
    // Replaces the whole layout, including the gap of 20 and the centring set by the constructor.
    void setContentLayout(const GroupLayout& layout) { content_->setLayout(layout); }
    void setPadding(float padding);
    [[nodiscard]] LayoutGroup& content() { return *content_; }
    [[nodiscard]] Label& header() { return *header_; }

    [[nodiscard]] std::type_index styleKind() const override { return typeid(Panel); }
    void render(Renderer& renderer) override;

protected:
    void initialize() override;
    void draw() override;

private:
    std::string title_;
    // Null until initialize runs, unlike the header and content.
    std::shared_ptr<Quad> background_;
    std::shared_ptr<Label> header_;
    std::shared_ptr<LayoutGroup> content_;
    float padding_ = 20;
};

} // namespace vesk::engine
