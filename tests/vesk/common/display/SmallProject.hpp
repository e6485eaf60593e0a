/*
 * Nothing here touches the disk. The part rows and part tracks are concatenated by the caller and
 * passed to packXml(), the cell rectangles go through cellMapXml(), and smallProject() parses both
 * kinds of text and paints the image. The pieces are joined by name: a part needs the same name in
 * its row and its tracks, and a CELL track must name a cell of the map. Names are pasted in
 * unescaped, so they must not contain XML markup characters.
 */
#pragma once
// Sprite-animation projects built in a test: packs and a cell map from XML text, and the cell
// map's image drawn from a colour function (0xAARRGGBB per pixel).

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/display/Texture.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vesk::common::testing {

// A part row of a pack's part list.
inline std::string partXml(const std::string& name, int index, int parent, const std::string& type = "normal")
{
    return "<value><name>" + name + "</name><arrayIndex>" + std::to_string(index) +
           "</arrayIndex><parentIndex>" + std::to_string(parent) + "</parentIndex><type>" + type +
           "</type><show>1</show><inheritType>self</inheritType><ineheritRates><ALPH>0</ALPH><HIDE>0</HIDE>"
           "</ineheritRates><alphaBlendType>mix</alphaBlendType></value>";
}

// The tracks of a part: a cell (may be empty), a position and HIDE 0, all keyed at frame 0.
inline std::string partAnimeXml(const std::string& name, const std::string& cell, double x, double y)
{
    std::string xml = "<partAnime><partName>" + name + "</partName><attributes>";
    // Without a cell the part gets a position but no picture, which suits a parent that only
    // carries others. Map id 0 stands for the single entry in the pack's cellmapNames.
    if (!cell.empty()) {
        xml += "<attribute tag=\"CELL\"><key time=\"0\"><value><mapId>0</mapId><name>" + cell +
               "</name></value></key></attribute>";
    }
    xml +=
        "<attribute tag=\"POSX\"><key time=\"0\"><value>" + std::to_string(x) + "</value></key></attribute>";
    // std::to_string writes a double with six decimals, so 12.5 becomes "12.500000".
    xml +=
        "<attribute tag=\"POSY\"><key time=\"0\"><value>" + std::to_string(y) + "</value></key></attribute>";
    return xml + "<attribute tag=\"HIDE\"><key "
                 "time=\"0\"><value>0</value></key></attribute></attributes></partAnime>";
}

// A pack of one animation; `labels` is the inner XML of its label list.
inline std::string packXml(const std::string& pack, const std::string& anime, int frames,
                           const std::string& parts, const std::string& partAnimes,
                           const std::string& labels = {}, const std::string& canvas = "200 200")
{
    // At the fixed 30 fps, 60 frames last two seconds. The canvas is passed as text, width and
    // height parted by a space.
    return "<SpriteAnimePack><name>" + pack + "</name><Model><partList>" + parts +
           "</partList></Model><animeList><anime><name>" + anime +
           "</name><settings><fps>30</fps><frameCount>" + std::to_string(frames) +
           "</frameCount><sortMode>prio</sortMode><canvasSize>" + canvas +
           "</canvasSize><pivot>0 0</pivot></settings><labels>" + labels + "</labels><partAnimes>" +
           partAnimes +
           "</partAnimes></anime></animeList><cellmapNames><value>cells.ssce</value></cellmapNames>"
           "</SpriteAnimePack>";
}

// A named rectangle in the image; {"a", 0, 8, 16, 16} is written as position "0 8" and size "16
// 16".
struct CellRect {
    std::string name;
    int x, y, w, h;
};

inline std::string cellMapXml(const std::vector<CellRect>& cells)
{
    std::string xml = "<SpriteCellMap><name>cells</name><imagePath>cells.png</imagePath><cells>";
    for (const auto& c : cells) {
        xml += "<cell><name>" + c.name + "</name><pos>" + std::to_string(c.x) + " " + std::to_string(c.y) +
               "</pos><size>" + std::to_string(c.w) + " " + std::to_string(c.h) +
               "</size><pivot>0 0</pivot></cell>";
    }
    return xml + "</cells></SpriteCellMap>";
}

inline std::shared_ptr<sspjplayer::Project>
smallProject(engine::Renderer& renderer, std::initializer_list<std::string> packs, const std::string& cells,
             int width, int height, const std::function<std::uint32_t(int, int)>& colorAt)
{
    auto project = std::make_shared<sspjplayer::Project>("test/small.sspj");
    for (const std::string& text : packs) {
        pugi::xml_document doc;
        // EXPECT_TRUE is used because the ASSERT_ macros need a function returning void; a parse
        // failure is recorded and the function goes on.
        EXPECT_TRUE(doc.load_string(text.c_str()));
        project->animePacks().push_back(sspjplayer::AnimePack::loadXml(doc.document_element()));
    }
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(cells.c_str()));
    auto map = sspjplayer::CellMap::loadXml(doc.document_element());
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colorAt(x, y);
            // Rows are stored top to bottom without padding, four bytes to a pixel: with width 4,
            // the pixel at x 1, y 2 starts at (2 * 4 + 1) * 4 = 36.
            const auto i = static_cast<std::size_t>((y * width + x) * 4);
            for (int k = 0; k < 4; ++k) {
                // Shifting by 0, 8, 16 and 24 takes blue, green, red and alpha in turn, so
                // 0xFF102030 is stored as 30 20 10 FF, the order fromBgra() expects.
                bgra[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(c >> (8 * k));
            }
        }
    }
    map->loadTexture(engine::Texture::fromBgra(renderer, bgra, width, height));
    project->cellMaps().push_back(map);
    return project;
}

} // namespace vesk::common::testing
