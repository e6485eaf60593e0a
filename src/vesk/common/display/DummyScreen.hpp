#pragma once
// A placeholder screen: shows the id under which the screen navigator opened it.

#include "engine/display/text/TextField.hpp"
#include "engine/ui/Component.hpp"

#include <memory>

namespace vesk::common {

class DummyScreen : public engine::Component {
public:
    // Null when the screen was not opened by a navigator.
    [[nodiscard]] const std::shared_ptr<engine::TextField>& idField() const { return field_; }

protected:
    void initialize() override;

private:
    std::shared_ptr<engine::TextField> field_;
};

} // namespace vesk::common
