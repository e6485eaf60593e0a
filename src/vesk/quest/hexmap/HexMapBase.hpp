#pragma once
// The base of the board screen: it owns the screen's asset layer, draws the background and one
// page of hex chips in the fixed 5 x 14 layout, keeps per hex its kind, chip position and chip
// picture, redraws a chip after its kind changed, swaps pages and finds the walking route.

#include "vesk/quest/data/hex/HexGrid.hpp"
#include "vesk/quest/data/hex/HexMapDataItem.hpp"

#include "engine/display/Point.hpp"
#include "engine/ui/Component.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class DisplayObjectContainer;
class Image;
class Texture;
} // namespace vesk::engine
namespace vesk::common {
class IAssets;
} // namespace vesk::common
namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::quest {

class HexMapBase : public engine::Component {
public:
    using TypeGrid = HexGrid<const HexType*>;

    static constexpr int NUM_COLUMNS = 5;
    static constexpr int NUM_ROWS = 14;
    static constexpr float HEX_WIDTH = 78;
    static constexpr float ROW_HEIGHT = 67.5F;
    static constexpr float ODD_ROW_OFFSET = 39;
    static constexpr float ICON_PIVOT_X = 39;
    static constexpr float ICON_PIVOT_Y = 60;
    static constexpr engine::Point START_POINT{138, 155};
    static constexpr HexPoint START_HEX{-3, 12};
    static constexpr const char* HEX_MAP_XML_ID = "hexMapXml";
    static constexpr const char* DEFAULT_BACKGROUND = "bg_qm_001";
    static constexpr std::array<const char*, 11> CHIP_ICON_NAMES{
        "qm_chip_blank",  "qm_chip_battle", "qm_chip_boss",   "qm_chip_box_common",
        "qm_chip_box_r",  "qm_chip_box_hr", "qm_chip_box_sr", "qm_chip_goal",
        "qm_chip_line_1", "qm_chip_line_2", "qm_chip_line_3"};
    // Up-left, up-right, left, right, down-left, down-right.
    static constexpr std::array<HexPoint, 6> NEXT_SEARCH_DIRECTIONS{
        HexPoint{0, -1}, HexPoint{1, -1}, HexPoint{-1, 0}, HexPoint{1, 0}, HexPoint{-1, 1}, HexPoint{0, 1}};

    HexMapBase();
    ~HexMapBase() override;

    // Where the chip pivot and the avatar of a hex stand: (138 + 78q + 39r, 155 + 67.5r).
    [[nodiscard]] static engine::Point positionOf(const HexPoint& point);
    // The chip picture of a kind, null for a kind without one.
    [[nodiscard]] static const char* chipNameOf(const HexType& type);

    // The next stop after start, marking every hex it leaves in footprint; none at a dead end or
    // after 100 steps. ArgumentError "current hex type not found: Hex(q, r)" for a start off the
    // board.
    [[nodiscard]] static std::optional<HexPoint> getNextHex(const TypeGrid& types, const HexPoint& start,
                                                            HexGrid<bool>& footprint);
    // The start followed by every stop reached from it, in walking order.
    [[nodiscard]] static std::vector<HexPoint> getRoute(const TypeGrid& types, const HexPoint& start);
    [[nodiscard]] std::vector<HexPoint> getRoute(const HexPoint& start) const
    {
        return getRoute(typeGrid_, start);
    }

    // The background (named backgroundTextureName) and the 11 chips (by their names), those present.
    virtual utils::IAssetManager& enqueueDynamicAssets(utils::IAssetManager& assets) const;
    // The background, the chip layer above it, and the page the kind grid holds.
    virtual void showUI();
    // Replaces the drawn page: "out of range: Hex(q, r)" for a hex off the board, "Invalid hex
    // point: Hex(q, r)" for one holding INVALID; a later entry for a hex wins.
    void reload(const std::vector<HexMapDataItem>& hexes);
    // Brings one hex's chip in line with its kind.
    void refreshIcon(const HexPoint& point);

    [[nodiscard]] const std::string& backgroundTextureName() const { return backgroundTextureName_; }
    void setBackgroundTextureName(std::string name) { backgroundTextureName_ = std::move(name); }
    [[nodiscard]] const std::shared_ptr<common::IAssets>& assets() const { return assets_; }
    [[nodiscard]] const TypeGrid& typeGrid() const { return typeGrid_; }
    [[nodiscard]] TypeGrid& typeGrid() { return typeGrid_; }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& iconLayer() const
    {
        return iconLayer_;
    }
    [[nodiscard]] const std::shared_ptr<engine::Image>& chipAt(const HexPoint& point) const
    {
        return imageObjGrid_.getValue(point);
    }
    [[nodiscard]] std::optional<engine::Point> iconLocationAt(const HexPoint& point) const
    {
        return iconLocationGrid_.getValue(point);
    }

    void dispose() override;

protected:
    void setAssets(std::shared_ptr<common::IAssets> assets) { assets_ = std::move(assets); }
    // Queues the resource file under the name when it exists; a name the resource folder refuses
    // is a missing file.
    static void enqueueIfPresent(utils::IAssetManager& assets, const std::string& file,
                                 const std::string& name);
    void showBackground();
    [[nodiscard]] std::shared_ptr<engine::Texture> getTexture(const HexType& type) const;

private:
    void drawPage();
    void placeChip(const HexPoint& point, std::shared_ptr<engine::Texture> texture);
    void clearChips();

    std::shared_ptr<common::IAssets> assets_;
    std::shared_ptr<engine::DisplayObjectContainer> iconLayer_;
    std::shared_ptr<engine::Image> background_;
    std::string backgroundTextureName_ = DEFAULT_BACKGROUND;
    TypeGrid typeGrid_{NUM_COLUMNS, NUM_ROWS};
    HexGrid<std::optional<engine::Point>> iconLocationGrid_{NUM_COLUMNS, NUM_ROWS};
    HexGrid<std::shared_ptr<engine::Image>> imageObjGrid_{NUM_COLUMNS, NUM_ROWS};
};

} // namespace vesk::quest
