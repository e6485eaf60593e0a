#pragma once
// Shared body of the animation-reader fuzz targets: parse the bytes as XML and hand the root to
// a reader; the readers' own errors are expected, anything else is a finding.

#include "vesk/sspjplayer/data/FrameAttributes.hpp"

#include "engine/app/Error.hpp"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

namespace vesk::sspjplayer::fuzz {

template <typename Reader>
int readXml(const std::uint8_t* data, std::size_t size, Reader reader)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size, pugi::parse_default | pugi::parse_trim_pcdata)) {
        return 0;
    }
    try {
        reader(doc.document_element());
    } catch (const engine::Error&) {
    }
    return 0;
}

// Builds and queries the frame tables of every part of an animation.
inline void evaluate(const Anime& anime)
{
    for (const auto& [name, partAnime] : anime.partAnimeMap()) {
        const FrameAttributes frames(anime, partAnime);
        for (int t = 0; t < anime.frameCount(); t += 1 + anime.frameCount() / 8) {
            (void)frames.getNumberAt(AttributeKind::POSX, t, 0);
            (void)frames.getVertexAnimeAt(t);
            (void)frames.getCellRef(t);
            (void)frames.getAttrInt(AttributeKind::PRIO, t, 0);
        }
    }
}

} // namespace vesk::sspjplayer::fuzz
