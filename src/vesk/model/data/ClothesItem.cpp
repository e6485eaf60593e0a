/*
 * Builds a piece from a bare picture path, with rarity 1 and no cost, hp, attack or story.
 */
#include "vesk/model/data/ClothesItem.hpp"

#include <limits>

namespace vesk::model {

std::shared_ptr<ClothesItem> ClothesItem::fromImagePath(std::uint32_t categoryId,
                                                        const std::string& imagePath)
{
    // For "a/b01" the name is "b01" while the path keeps "a/b01" under the clothes folder; without
    // a slash both use the whole text.
    const auto slash = imagePath.find_last_of('/');
    std::string name = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    return std::make_shared<ClothesItem>(std::move(name), TEXTURE_BASE_DIR + imagePath, DEFAULT_THUMBNAIL,
                                         DEFAULT_THUMBNAIL, categoryId, 1, 0, 0, 0, false, -1.0,
                                         std::numeric_limits<std::uint32_t>::max());
}

} // namespace vesk::model
