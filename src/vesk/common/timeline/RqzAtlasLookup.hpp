#pragma once
// The atlas lookup of timeline bundles: an RQZ file beside the bundle first, then the PNG file;
// a compressed-texture file is refused as unsupported, and with none of them the lookup fails
// naming the ".atf" candidate.

#include "vesk/common/display/AssetServices.hpp"

#include "engine/timeline/BundleConverter.hpp"

namespace vesk::common {

class RqzAtlasLookup {
public:
    RqzAtlasLookup() = delete;
    [[nodiscard]] static engine::BundleConverter::AtlasLookup make(engine::Renderer& renderer,
                                                                   AssetServices services);
};

} // namespace vesk::common
