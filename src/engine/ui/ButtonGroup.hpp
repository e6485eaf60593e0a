#pragma once
// A row or column of buttons made from labels; a tap dispatches "triggered" with the label as data.

#include "engine/ui/Button.hpp"
#include "engine/ui/LayoutGroup.hpp"

#include <functional>
#include <vector>

namespace vesk::engine {

class ButtonGroup : public LayoutGroup {
public:
    static constexpr const char* TRIGGERED = "triggered";
    using ButtonFactory = std::function<std::shared_ptr<Button>()>;

    explicit ButtonGroup(std::vector<std::string> labels = {}, bool horizontal = false, float gap = 10);

    void setLabels(std::vector<std::string> labels);
    void setButtonFactory(ButtonFactory factory);
    [[nodiscard]] const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

    [[nodiscard]] std::type_index styleKind() const override { return typeid(ButtonGroup); }

private:
    void rebuild();

    std::vector<std::string> labels_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<ListenerHandle> listeners_;
    ButtonFactory factory_;
};

} // namespace vesk::engine
