#pragma once
// Draws a normal or null part: shows the part's current cell as one object (image, distortable
// image, button or check box) and applies the part's priority, cell, UV shift, colour blend,
// corner offsets, visibility, alpha and transform every drawn frame.

#include "vesk/sspjplayer/data/ColorBlend.hpp"
#include "vesk/sspjplayer/data/FrameValues.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayerBase.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayerParams.hpp"
#include "vesk/sspjplayer/player/PartConfig.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace vesk::engine {
class ColorMatrixFilter;
class Texture;
} // namespace vesk::engine

namespace vesk::sspjplayer {

class Cell;
class CellMap;
class CellRef;

class PartAnimePlayer : public PartAnimePlayerBase {
public:
    static constexpr int TYPE_IMAGE = 0;
    static constexpr int TYPE_BUTTON = 1;
    static constexpr int TYPE_CHECKBOX = 2;

    // Throws "partType mismatch" for an instance part and "Unknown part objectType: " + value.
    explicit PartAnimePlayer(const PartAnimePlayerParams& params);

    void resetAnime(std::shared_ptr<FrameAttributes> frameAttributes) override;
    void draw(int t) override;
    void dispose() override;

    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& object() const { return image_; }
    [[nodiscard]] const std::shared_ptr<PartConfig>& config() const { return config_; }
    void setConfig(std::shared_ptr<PartConfig> config)
    {
        config_ = std::move(config);
        noteOwnVisibility();
    }
    [[nodiscard]] int objectType() const { return objectType_; }
    [[nodiscard]] const std::shared_ptr<Cell>& currentCell() const { return currentCell_; }
    [[nodiscard]] const std::vector<std::shared_ptr<CellMap>>& cellMaps() const { return cellMaps_; }

    // The part's own transform at frame t, before any parent.
    [[nodiscard]] virtual engine::Matrix updateTransformationMatrix(int t) const;

    // Runs right after the part player is made, before the parts below it are built; `parts` is
    // the player configuration's table (may be null).
    virtual void configChildren(const PartAnimePlayerParams& params,
                                const std::shared_ptr<PartConfigTable>& parts);

    // The cell of this part's cell map that holds the current cell; throws "cell not found: ".
    [[nodiscard]] std::shared_ptr<Cell> cellOfCurrentMap(const std::string& name) const;

    // Draws frame t of the part players of `states` in order, as draw(t) each, until `stop` is
    // set; plain part players draw from their states without a virtual call. Listeners may change
    // the list meanwhile.
    static void drawParts(const std::vector<PartDrawState*>& states, const bool& stop, int t);

private:
    void drawPart(PartDrawState& s, int t);
    void noteOwnVisibility();
    void updateCell(const CellRef& ref, double pivotX, double pivotY);
    [[nodiscard]] std::shared_ptr<engine::DisplayObject> createObject(const Cell& cell);
    void uvAnimation(int t);
    void blendColor(const ColorBlend& blend);
    void takeSteps(const FrameMotion& motion);
    // UV shift, colour blend and corner offsets of the shown object.
    void applyImageTracks(int t);
    void updateVisibility(bool hidden, float ownAlpha);
    // Sets the transform of frame t under a parent player, which carries it unless it hosts it.
    void placeUnder(const PartAnimePlayerBase& parent, int t);

    std::shared_ptr<engine::DisplayObject> image_;
    std::shared_ptr<PartConfig> config_;
    std::vector<std::shared_ptr<CellMap>> cellMaps_;
    std::shared_ptr<Cell> currentCell_;
    int currentMapId_ = 0;
    int objectType_ = TYPE_IMAGE;
    // The last colour blend made into a filter, the filter and its changes after it was made.
    std::optional<ColorBlend> appliedBlend_;
    std::shared_ptr<engine::ColorMatrixFilter> appliedFilter_;
    std::uint64_t appliedChanges_ = 0;
};

} // namespace vesk::sspjplayer
