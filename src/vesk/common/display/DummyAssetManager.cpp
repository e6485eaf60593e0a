/*
 * Gives the asset layers a way to derive an asset's default name without a manager that holds
 * assets. The one shared object has no state, and its queue and lookup calls throw, so a load or
 * lookup sent here by mistake fails at once instead of looking like a missing asset.
 */
#include "vesk/common/display/DummyAssetManager.hpp"

#include "vesk/common/display/CustomAssetManager.hpp"

#include "engine/app/IllegalOperationError.hpp"

namespace vesk::common {

DummyAssetManager& DummyAssetManager::shared()
{
    // Built on the first call and kept until the program ends.
    static DummyAssetManager instance;
    return instance;
}

std::string DummyAssetManager::getName4Object(const utils::IAssetManager::Asset& asset) const
{
    return CustomAssetManager::getName(asset);
}

void DummyAssetManager::enqueueWithName(const utils::IAssetManager::Asset& /*asset*/,
                                        const std::string& /*name*/) const
{
    throw engine::IllegalOperationError("DummyAssetManager#enqueueWithName() is not supported");
}

void DummyAssetManager::enqueue(const utils::IAssetManager::Asset& /*asset*/) const
{
    throw engine::IllegalOperationError("DummyAssetManager#enqueue() is not supported");
}

void DummyAssetManager::getTexture(const std::string& /*name*/) const
{
    throw engine::IllegalOperationError("DummyAssetManager#getTexture() is not supported");
}

void DummyAssetManager::getObject(const std::string& /*name*/) const
{
    throw engine::IllegalOperationError("DummyAssetManager#getObject() is not supported");
}

} // namespace vesk::common
