#pragma once
// The private records of one queue load and one element of it.

#include "vesk/common/display/CustomAssetManager.hpp"

namespace vesk::common {

struct CustomAssetManager::Load {
    std::vector<QueueEntry> entries;
    std::vector<double> slots;
    std::size_t nextIndex = 0;
    std::size_t unfinished = 0;
    std::vector<XmlPtr> xmls;
    bool canceled = false;
    Progress onProgress;
    engine::ListenerHandle cancelHandle;
};

// What a raw load delivers: a sound, a decoded picture or plain bytes.
struct CustomAssetManager::Raw {
    enum class Kind { Sound, Picture, Bytes, Object };
    Kind kind = Kind::Bytes;
    SoundPtr sound;
    BGRATextureData picture;
    native::Bytes bytes;
    Object object;
};

struct CustomAssetManager::Element {
    std::shared_ptr<Load> load;
    std::size_t index = 0;
    std::string name;
    Asset asset;
};

} // namespace vesk::common
