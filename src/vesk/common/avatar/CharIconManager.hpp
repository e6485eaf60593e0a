#pragma once
// The small icon of each character: its file, its asset name, and the texture from the store in
// which the icons were queued.

#include "engine/display/Texture.hpp"

#include <array>
#include <memory>
#include <string>

namespace vesk::utils {
class IAssetManager;
}

namespace vesk::common {

class CharIconManager {
public:
    // By character id; index 0 has no icon. Each is the file's base name and its asset name.
    static constexpr std::array<const char*, 7> iconNames{"",
                                                          "avatar_icon_kez",
                                                          "avatar_icon_brendal",
                                                          "avatar_icon_ulvie",
                                                          "avatar_icon_pemu",
                                                          "avatar_icon_oza",
                                                          "avatar_icon_merith"};
    static constexpr const char* ICON_DIR = "common/image/icon/";
    static constexpr const char* SUFFIX = ".rqz";

    // "common/image/icon/" + icon name + ".rqz"; ArgumentError "Invalid char id: " + id for an id
    // without an icon.
    [[nodiscard]] static std::string getIconImagePath(int charId);
    // Queues the icons of characters 1 to 6, each under its icon name.
    static void enqueueAssets(utils::IAssetManager& assets);

    // The store must outlive the manager.
    explicit CharIconManager(const utils::IAssetManager& assets) : assets_(assets) {}
    CharIconManager(utils::IAssetManager&&) = delete;

    // The icon texture, or null when the store lacks it; ArgumentError "Invalid char id: " + id
    // for an id without an icon.
    [[nodiscard]] std::shared_ptr<engine::Texture> getIcon(int charId) const;

private:
    [[nodiscard]] static const char* iconName(int charId);

    const utils::IAssetManager& assets_;
};

} // namespace vesk::common
