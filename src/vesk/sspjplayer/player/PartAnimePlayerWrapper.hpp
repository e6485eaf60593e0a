#pragma once
// A part player that hosts the parts below it as its display children and acts as one pressable
// button with an optional text label; screens derive list buttons and panels from it.

#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/Rectangle.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class TextField;
}

namespace vesk::sspjplayer {

class PartAnimePlayerWrapper : public PartAnimePlayer {
public:
    static constexpr float FONT_SIZE = 34;
    static constexpr const char* FONT_NAME = "NotoSans";
    static constexpr float MAX_DRAG_DIST = 50;

    explicit PartAnimePlayerWrapper(const PartAnimePlayerParams& params, bool isButton = true);

    void configChildren(const PartAnimePlayerParams& params,
                        const std::shared_ptr<PartConfigTable>& parts) override;
    // Throws "partConfig not found: " + name.
    [[nodiscard]] std::shared_ptr<PartConfig> getPartConfig(const std::string& name) const;
    void onTouch(engine::Event& event);
    [[nodiscard]] const std::string& state() const { return state_; }
    // "up", "over", "down" or "disabled"; throws ArgumentError "Invalid button state: " + value.
    void setState(const std::string& state);
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] engine::Matrix updateTransformationMatrix(int t) const override;
    virtual void moveLabel2Foreground();
    virtual void onTriggered();
    [[nodiscard]] bool hostsChildParts() const override { return true; }
    void sortChildParts() override;
    [[nodiscard]] const std::optional<std::string>& text() const { return text_; }
    void setText(std::string text);

    [[nodiscard]] float scaleWhenDown() const { return scaleWhenDown_; }
    [[nodiscard]] float altScale() const { return altScale_; }
    [[nodiscard]] const engine::Rectangle& triggerBounds() const { return triggerBounds_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& buttonLabel() const { return buttonLabel_; }

    void dispose() override;

private:
    float scaleWhenDown_ = 0.9F;
    bool enabled_ = true;
    std::string state_ = "up";
    engine::Rectangle triggerBounds_;
    float altScale_ = 1;
    std::shared_ptr<engine::TextField> buttonLabel_;
    bool fontBold_ = true;
    std::string fontName_ = FONT_NAME;
    float fontSize_ = FONT_SIZE;
    std::uint32_t fontColor_ = 0xFFFFFF;
    std::optional<std::string> text_;
    engine::Rectangle labelBounds_{0, 0, 100, 40};
    engine::ListenerHandle touchListener_;
};

} // namespace vesk::sspjplayer
