#include "vesk/quest/hexmap/HexMapBase.hpp"

#include "vesk/common/display/IAssets.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"

#include <filesystem>
#include <span>

namespace vesk::quest {
namespace {

constexpr int MAX_STEPS = 100;
constexpr std::array<HexPoint, 1> LEFT_UP_EXITS{HexPoint{0, -1}};
constexpr std::array<HexPoint, 1> RIGHT_UP_EXITS{HexPoint{1, -1}};
constexpr std::array<HexPoint, 2> HORIZONTAL_EXITS{HexPoint{-1, 0}, HexPoint{1, 0}};
constexpr std::array<HexPoint, 1> RIGHT_DOWN_EXITS{HexPoint{0, 1}};
constexpr std::array<HexPoint, 1> LEFT_DOWN_EXITS{HexPoint{-1, 1}};

// The offsets the route tries from a hex of the kind, in order.
std::span<const HexPoint> exitsOf(const HexType& type)
{
    if (type == HexType::LEFT_UP) {
        return LEFT_UP_EXITS;
    }
    if (type == HexType::RIGHT_UP) {
        return RIGHT_UP_EXITS;
    }
    if (type == HexType::HORIZONTAL_BAR) {
        return HORIZONTAL_EXITS;
    }
    if (type == HexType::RIGHT_DOWN) {
        return RIGHT_DOWN_EXITS;
    }
    if (type == HexType::LEFT_DOWN) {
        return LEFT_DOWN_EXITS;
    }
    if (type == HexType::GOAL || type == HexType::NEXT_PAGE || type == HexType::UNUSED ||
        type == HexType::INVALID) {
        return {};
    }
    return HexMapBase::NEXT_SEARCH_DIRECTIONS;
}

// The first exit of current that lies on the board, is unmarked and holds a hex.
std::optional<HexPoint> stepFrom(const HexMapBase::TypeGrid& types, const HexPoint& current,
                                 const HexGrid<bool>& footprint)
{
    if (!types.isValidRange(current)) {
        throw engine::ArgumentError("current hex type not found: " + current.toString());
    }
    for (const HexPoint& offset : exitsOf(*types.getValue(current))) {
        const HexPoint target(current.q + offset.q, current.r + offset.r);
        if (!types.isValidRange(target) || footprint.getValue(target)) {
            continue;
        }
        const HexType* kind = types.getValue(target);
        if (kind != &HexType::UNUSED && kind != &HexType::INVALID) {
            return target;
        }
    }
    return std::nullopt;
}

} // namespace

HexMapBase::HexMapBase() : iconLayer_(std::make_shared<engine::DisplayObjectContainer>()) {}

HexMapBase::~HexMapBase() = default;

engine::Point HexMapBase::positionOf(const HexPoint& point)
{
    return {START_POINT.x + HEX_WIDTH * static_cast<float>(point.q) +
                ODD_ROW_OFFSET * static_cast<float>(point.r),
            START_POINT.y + ROW_HEIGHT * static_cast<float>(point.r)};
}

const char* HexMapBase::chipNameOf(const HexType& type)
{
    struct Chip {
        const HexType* type;
        const char* name;
    };
    static constexpr std::array<Chip, 14> CHIPS{{{&HexType::BLANK, "qm_chip_blank"},
                                                 {&HexType::LEFT_UP, "qm_chip_line_2"},
                                                 {&HexType::RIGHT_UP, "qm_chip_line_3"},
                                                 {&HexType::HORIZONTAL_BAR, "qm_chip_line_1"},
                                                 {&HexType::RIGHT_DOWN, "qm_chip_line_2"},
                                                 {&HexType::LEFT_DOWN, "qm_chip_line_3"},
                                                 {&HexType::TREASURE_COMMON, "qm_chip_box_common"},
                                                 {&HexType::TREASURE_R, "qm_chip_box_r"},
                                                 {&HexType::TREASURE_HR, "qm_chip_box_hr"},
                                                 {&HexType::TREASURE_SR, "qm_chip_box_sr"},
                                                 {&HexType::ENEMY, "qm_chip_battle"},
                                                 {&HexType::BOSS, "qm_chip_boss"},
                                                 {&HexType::GOAL, "qm_chip_goal"},
                                                 {&HexType::NEXT_PAGE, "qm_chip_blank"}}};
    for (const Chip& chip : CHIPS) {
        if (chip.type == &type) {
            return chip.name;
        }
    }
    return nullptr;
}

std::optional<HexPoint> HexMapBase::getNextHex(const TypeGrid& types, const HexPoint& start,
                                               HexGrid<bool>& footprint)
{
    HexPoint current = start;
    for (int pass = 0; pass < MAX_STEPS; ++pass) {
        if (types.isValidRange(current)) {
            footprint.putValue(current, true);
        }
        const auto next = stepFrom(types, current, footprint);
        if (!next) {
            return std::nullopt;
        }
        if (types.getValue(*next)->stop()) {
            return next;
        }
        current = *next;
    }
    return std::nullopt;
}

std::vector<HexPoint> HexMapBase::getRoute(const TypeGrid& types, const HexPoint& start)
{
    std::vector<HexPoint> route{start};
    HexGrid<bool> footprint(NUM_COLUMNS, NUM_ROWS, false);
    while (const auto next = getNextHex(types, route.back(), footprint)) {
        route.push_back(*next);
    }
    return route;
}

utils::IAssetManager& HexMapBase::enqueueDynamicAssets(utils::IAssetManager& assets) const
{
    // The background's name comes from the server: it stays under its folder, and a refused or
    // missing file is no background.
    enqueueIfPresent(assets, "quest/common/background/" + backgroundTextureName_ + ".jpg",
                     backgroundTextureName_);
    for (const char* chip : CHIP_ICON_NAMES) {
        enqueueIfPresent(assets, std::string("quest/common/image/chip_icon/") + chip + ".rqz", chip);
    }
    return assets;
}

void HexMapBase::enqueueIfPresent(utils::IAssetManager& assets, const std::string& file,
                                  const std::string& name)
{
    const std::filesystem::path resolved(utils::AssetUtil::resolveNativeResFile(file));
    if (std::filesystem::is_regular_file(resolved)) {
        assets.enqueueWithName(resolved, name);
    }
}

void HexMapBase::showUI()
{
    showBackground();
    addChild(iconLayer_);
    drawPage();
}

void HexMapBase::showBackground()
{
    const auto texture = assets_ ? assets_->getTexture(backgroundTextureName_) : nullptr;
    if (!texture) {
        return;
    }
    background_ = std::make_shared<engine::Image>(texture);
    addChildAt(background_, 0);
}

std::shared_ptr<engine::Texture> HexMapBase::getTexture(const HexType& type) const
{
    const char* chip = chipNameOf(type);
    return chip != nullptr && assets_ ? assets_->getTexture(chip) : nullptr;
}

void HexMapBase::placeChip(const HexPoint& point, std::shared_ptr<engine::Texture> texture)
{
    auto image = std::make_shared<engine::Image>(std::move(texture));
    image->setPivot(ICON_PIVOT_X, ICON_PIVOT_Y);
    const auto location = positionOf(point);
    image->setPosition(location.x, location.y);
    iconLayer_->addChild(image);
    imageObjGrid_.putValue(point, std::move(image));
}

void HexMapBase::drawPage()
{
    // Row by row from the top, so that a lower row's chips lie over the row above.
    for (int r = 0; r < NUM_ROWS; ++r) {
        for (int i = 0; i < NUM_COLUMNS; ++i) {
            const HexPoint point(TypeGrid::getFirstColumn(r) + i, r);
            if (auto texture = getTexture(*typeGrid_.getValue(point))) {
                placeChip(point, std::move(texture));
            }
            iconLocationGrid_.putValue(point, positionOf(point));
        }
    }
}

void HexMapBase::clearChips()
{
    while (iconLayer_->numChildren() > 0) {
        const auto child = iconLayer_->childAt(0);
        iconLayer_->removeChild(*child, true);
    }
}

void HexMapBase::reload(const std::vector<HexMapDataItem>& hexes)
{
    TypeGrid types(NUM_COLUMNS, NUM_ROWS);
    for (const auto& item : hexes) {
        types.putValue(item.point(), &item.hexType());
    }
    clearChips();
    typeGrid_ = std::move(types);
    imageObjGrid_ = HexGrid<std::shared_ptr<engine::Image>>(NUM_COLUMNS, NUM_ROWS);
    drawPage();
}

void HexMapBase::refreshIcon(const HexPoint& point)
{
    if (!typeGrid_.isValidRange(point)) {
        return;
    }
    const HexType& type = *typeGrid_.getValue(point);
    const auto& image = imageObjGrid_.getValue(point);
    if (type == HexType::UNUSED) {
        if (image) {
            iconLayer_->removeChild(*image, true);
            imageObjGrid_.putValue(point, nullptr);
        }
        return;
    }
    auto texture = getTexture(type);
    if (!texture) {
        return;
    }
    if (image) {
        image->setTexture(std::move(texture));
    } else {
        placeChip(point, std::move(texture));
    }
}

void HexMapBase::dispose()
{
    if (disposed()) {
        return;
    }
    clearChips();
    imageObjGrid_.dispose();
    background_.reset();
    engine::Component::dispose();
    if (assets_) {
        assets_->dispose();
    }
}

} // namespace vesk::quest
