#pragma once
// The name deriver shared by all asset layers: only getName4Object works; it applies the asset
// manager's naming rule. Its queue and lookups always fail.

#include "vesk/utils/IAssetManager.hpp"

#include <string>

namespace vesk::common {

class DummyAssetManager {
public:
    [[nodiscard]] static DummyAssetManager& shared();

    [[nodiscard]] std::string getName4Object(const utils::IAssetManager::Asset& asset) const;
    [[noreturn]] void enqueueWithName(const utils::IAssetManager::Asset& asset,
                                      const std::string& name) const;
    [[noreturn]] void enqueue(const utils::IAssetManager::Asset& asset) const;
    [[noreturn]] void getTexture(const std::string& name) const;
    [[noreturn]] void getObject(const std::string& name) const;
};

} // namespace vesk::common
