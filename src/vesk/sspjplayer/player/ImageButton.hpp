#pragma once
// The button object of a button part: up, down and disabled textures, a bold label, a press
// scale and an optional toggle mode; a completed tap reports "partTriggered" through the part's
// animation player.

#include "engine/ui/Button.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class Renderer;
class Texture;
} // namespace vesk::engine

namespace vesk::sspjplayer {

class PartAnimePlayer;

class ImageButton : public engine::Button {
public:
    static constexpr float FONT_SIZE = 38;
    static constexpr const char* FONT_NAME = "NotoSans";
    static constexpr const char* CHANGE = "change";

    // The down and disabled textures may be null.
    ImageButton(PartAnimePlayer& partPlayer, std::shared_ptr<engine::Texture> upTexture,
                std::shared_ptr<engine::Texture> downTexture = nullptr,
                std::shared_ptr<engine::Texture> disabledTexture = nullptr);

    // Applies the part's configuration: label, generated down look or toggle mode.
    void initialize() override;
    // A new texture of the base's size showing it brightened ("brightness") or grey
    // ("saturation"); any other type copies it unchanged. Throws without a renderer.
    [[nodiscard]] static std::shared_ptr<engine::Texture>
    generateDownStateTexture(engine::Renderer* renderer, const std::shared_ptr<engine::Texture>& base,
                             const std::string& filterType = "brightness");
    // The down texture defaults to a grey copy of the up texture.
    void changeTextures(std::shared_ptr<engine::Texture> upTexture,
                        std::shared_ptr<engine::Texture> downTexture = nullptr);
    // Replaces the up texture alone (UV-shifted views).
    void setUpTexture(std::shared_ptr<engine::Texture> upTexture);

    // Throws "Not in toggle mode" outside toggle mode; writing dispatches no "change".
    [[nodiscard]] bool isSelected() const;
    void setIsSelected(bool selected);
    [[nodiscard]] bool isToggleMode() const { return isToggleMode_; }
    [[nodiscard]] float scaleWhenDown() const { return scaleWhenDown_; }
    void setScaleWhenDown(float scale) { scaleWhenDown_ = scale; }
    [[nodiscard]] const std::shared_ptr<engine::Texture>& upTexture() const { return up_; }
    [[nodiscard]] const std::shared_ptr<engine::Texture>& downTexture() const { return down_; }
    [[nodiscard]] const std::shared_ptr<engine::Texture>& disabledTexture() const { return disabled_; }
    [[nodiscard]] std::shared_ptr<PartAnimePlayer> parentPlayer() const { return parentPlayer_.lock(); }

    void dispose() override;

protected:
    void draw() override;
    void trigger() override;

private:
    void applySkins();
    void swapLooks();
    void releaseGenerated(const std::shared_ptr<engine::Texture>& keep1,
                          const std::shared_ptr<engine::Texture>& keep2);
    [[nodiscard]] engine::Renderer* renderer() const;

    std::weak_ptr<PartAnimePlayer> parentPlayer_;
    std::shared_ptr<engine::Texture> up_;
    std::shared_ptr<engine::Texture> down_;
    std::shared_ptr<engine::Texture> disabled_;
    std::vector<std::shared_ptr<engine::Texture>> generated_;
    float scaleWhenDown_ = 0.9F;
    bool isToggleMode_ = false;
    bool selected_ = false;
    bool configured_ = false;
};

} // namespace vesk::sspjplayer
