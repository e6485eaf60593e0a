#pragma once
// A button: a skin per state (up, down, disabled; a toggle button adds the selected skins) and a
// label. A touch that begins on it and ends on it dispatches "triggered".

#include "engine/display/text/TextField.hpp"
#include "engine/ui/Component.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {

class Button : public Component {
public:
    static constexpr const char* TRIGGERED = "triggered";
    enum class State { Up, Down, Disabled };

    explicit Button(std::string label = {});

    [[nodiscard]] const std::string& label() const { return label_; }
    void setLabel(std::string label);
    void setLabelFormat(std::optional<TextFormat> format);
    [[nodiscard]] TextFormat labelFormat() const;

    // The skin of a state; the down and disabled states fall back to the up skin, and with no
    // skin at all the theme's coloured quad is drawn.
    void setSkin(State state, std::shared_ptr<DisplayObject> skin);
    void setDefaultSkin(std::shared_ptr<DisplayObject> skin) { setSkin(State::Up, std::move(skin)); }
    void setPadding(float padding);
    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] TextField& labelField() { return *labelField_; }

    [[nodiscard]] std::type_index styleKind() const override { return typeid(Button); }
    void dispose() override;

protected:
    void initialize() override;
    void draw() override;
    // The skin shown now; toggle buttons pick among their selected skins.
    [[nodiscard]] virtual std::shared_ptr<DisplayObject> currentSkin() const;
    [[nodiscard]] std::shared_ptr<DisplayObject> skinFor(State state) const;
    virtual void trigger();
    void setState(State state);

private:
    void onTouch(Event& event);

    std::string label_;
    std::optional<TextFormat> labelFormat_;
    std::array<std::shared_ptr<DisplayObject>, 3> skins_;
    std::shared_ptr<DisplayObject> defaultSkin_;
    std::shared_ptr<DisplayObject> shownSkin_;
    std::shared_ptr<TextField> labelField_;
    ListenerHandle touchListener_;
    State state_ = State::Up;
    float padding_ = 10;
    int touchId_ = -1;
};

} // namespace vesk::engine
