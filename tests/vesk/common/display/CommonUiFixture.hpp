/*
 * Everything about the art derives from the list in commonUiParts: the animation XML is written
 * from it directly, the cell list is built from it, and that cell list yields both the cell map
 * XML and the page pixels. These functions take no input, so repeated calls agree on names and
 * positions. buildCommonUiProject parses the two XML texts and joins them with the page texture.
 * The header fonts are built separately and go into the shared font registry.
 */
#pragma once
// The COMMON_UI project of the frame tests, written here: pack and anime "sm" with the label
// "_start", the header group "up" and the footer group "under" with every part the frame
// configures, each a flat-coloured cell; and the three header bitmap fonts, drawn from a 3 x 5
// pixel digit pattern.

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/BitmapFont.hpp"
#include "engine/display/text/FontRegistry.hpp"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::common::testing {

// The position in the list matters: it becomes the part's array index and its priority, and other
// parts name their parent by it.
struct UiPart {
    std::string name;
    int parent;        // index into the list, -1 for the root
    bool null;         // a group without a cell
    float cx, cy;      // centre in design units
    int w, h;          // cell size
    std::uint32_t bgr; // 0xRRGGBB of the cell
};

// Design positions of the parts; the footer buttons sit in one row from y 1010 down.
inline std::vector<UiPart> commonUiParts()
{
    // The groups are addressed by index below: 0 is the root, 1 is "up" and 8 is "under".
    // Inserting a part before "under" shifts the 8 used for the footer buttons.
    std::vector<UiPart> parts = {
        {"root", -1, true, 320, 568, 0, 0, 0},
        {"up", 0, true, 320, 568, 0, 0, 0},
        {"sm_up_back", 1, false, 320, 70, 640, 140, 0x203060},
        {"sm_up_rank", 1, false, 80, 100, 120, 64, 0x30C050},
        {"sm_up_power", 1, false, 150, 60, 166, 24, 0xF09020},
        {"sm_up_cover", 1, false, 320, 136, 640, 8, 0x808080},
        {"sm_up_power_off_btn", 1, false, 330, 104, 60, 40, 0xC04040},
        {"sm_up_jewel_off_btn", 1, false, 612, 28, 40, 40, 0x40A0E0},
        {"under", 0, true, 320, 568, 0, 0, 0},
    };
    const char* names[] = {"home", "story", "quest", "gacha", "shop", "closet"};
    for (int i = 0; i < 6; ++i) {
        // Centres are 106 apart and buttons 104 wide, which leaves a gap of 2. The tap test
        // computes the same centres, so both have to change together.
        const float cx = 53.0F + 106.0F * static_cast<float>(i);
        const std::string base = std::string("sm_under_") + names[i];
        // Each step adds 0x10 to red and to green, so the six buttons differ in a picture: the
        // first is 0x402060, the last 0x907060.
        parts.push_back({base + "_off_btn", 8, false, cx, 1073, 104, 126,
                         0x402060U + static_cast<std::uint32_t>(i) * 0x101000U});
        parts.push_back({base + "_on_btn", 8, false, cx, 1073, 104, 126, 0xFFFFFF});
    }
    return parts;
}

// x and y are the cell's top left corner on the page, in pixels.
struct UiCell {
    std::string name;
    int x, y, w, h;
    std::uint32_t bgr;
};

// Cells on a 1024 x 1024 page, placed row by row; the pressed looks of the buttons are cells too.
inline std::vector<UiCell> commonUiCells()
{
    std::vector<UiCell> cells;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    // Starts a new row when the cell would cross the right edge, and moves down by the tallest
    // cell of the finished row. The first row ends at x 926, so the 640 wide cover wraps to y 140.
    // The last row ends at y 518. Nothing here checks the bottom edge, and commonUiPage writes
    // without bounds checks, so added cells must still fit into 1024.
    const auto place = [&](const std::string& name, int w, int h, std::uint32_t bgr) {
        if (x + w > 1024) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        cells.push_back({name, x, y, w, h, bgr});
        x += w;
        rowHeight = std::max(rowHeight, h);
    };
    for (const auto& part : commonUiParts()) {
        if (!part.null) {
            place(part.name, part.w, part.h, part.bgr);
        }
    }
    // The pressed looks of the header buttons are just cells, whereas those of the footer buttons
    // are parts as well and were placed by the loop.
    place("sm_up_power_on_btn", 60, 40, 0xFFFFFF);
    place("sm_up_jewel_on_btn", 40, 40, 0xFFFFFF);
    return cells;
}

inline std::string commonUiSsae()
{
    const auto parts = commonUiParts();
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SpriteAnimePack><name>sm</name><Model><partList>";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        xml << "<value><name>" << parts[i].name << "</name><arrayIndex>" << i << "</arrayIndex><parentIndex>"
            << parts[i].parent << "</parentIndex><type>" << (parts[i].null ? "null" : "normal")
            << "</type><show>1</show><inheritType>self</inheritType><ineheritRates><ALPH>0</ALPH>"
               "<HIDE>0</HIDE></ineheritRates><alphaBlendType>mix</alphaBlendType></value>";
    }
    // With the canvas pivot at 0 0 the origin is the middle of the 640 x 1136 canvas, which is why
    // positions below are taken from 320 and 568.
    xml << "</partList></Model><animeList><anime><name>sm</name><settings><fps>30</fps><frameCount>2"
           "</frameCount><sortMode>prio</sortMode><canvasSize>640 1136</canvasSize><pivot>0 0</pivot>"
           "</settings><labels><value><name>_start</name><time>0</time></value></labels><partAnimes>";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& p = parts[i];
        // Relative to the parent: groups sit at the origin, so cells take their place directly.
        const float px = p.null ? 0 : p.cx - 320;
        // Design y runs down and animation y runs up, hence the swapped subtraction. The jewel
        // button at (612, 28) becomes (292, 540), a footer button at y 1073 becomes -505.
        const float py = p.null ? 0 : 568 - p.cy;
        xml << "<partAnime><partName>" << p.name << "</partName><attributes>";
        if (!p.null) {
            // Map 0 is the single cell map named at the end of this XML. The cell has the same
            // name as the part, so the names in both lists have to match.
            xml << "<attribute tag=\"CELL\"><key time=\"0\"><value><mapId>0</mapId><name>" << p.name
                << "</name></value></key></attribute>";
        }
        // The keys all sit at time 0, so the picture stands still. The priority follows the list
        // order.
        xml << "<attribute tag=\"POSX\"><key time=\"0\"><value>" << px << "</value></key></attribute>"
            << "<attribute tag=\"POSY\"><key time=\"0\"><value>" << py << "</value></key></attribute>"
            << "<attribute tag=\"PRIO\"><key time=\"0\"><value>" << i << "</value></key></attribute>"
            << "<attribute tag=\"HIDE\"><key time=\"0\"><value>0</value></key></attribute>"
            << "</attributes></partAnime>";
    }
    xml << "</partAnimes></anime></animeList><cellmapNames><value>sm.ssce</value></cellmapNames>"
           "</SpriteAnimePack>";
    return xml.str();
}

inline std::string commonUiSsce()
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SpriteCellMap><name>sm</name><imagePath>sm.png"
           "</imagePath><cells>";
    for (const auto& c : commonUiCells()) {
        xml << "<cell><name>" << c.name << "</name><pos>" << c.x << " " << c.y << "</pos><size>" << c.w << " "
            << c.h << "</size><pivot>0 0</pivot></cell>";
    }
    xml << "</cells></SpriteCellMap>";
    return xml.str();
}

// Flat cells with a darker one-pixel border, so neighbouring parts stay apart in a picture.
inline std::vector<std::uint8_t> commonUiPage()
{
    // Zero-filled, so the page is transparent outside the cells.
    std::vector<std::uint8_t> bgra(1024 * 1024 * 4, 0);
    for (const auto& c : commonUiCells()) {
        for (int y = c.y; y < c.y + c.h; ++y) {
            for (int x = c.x; x < c.x + c.w; ++x) {
                const bool edge = x == c.x || y == c.y || x == c.x + c.w - 1 || y == c.y + c.h - 1;
                const auto i = static_cast<std::size_t>((y * 1024 + x) * 4);
                // Halves the three channels in one shift. The mask clears the bit that each
                // channel receives from its neighbour: 0xFFFFFF becomes 0x7FFFFF and then
                // 0x7F7F7F.
                const std::uint32_t rgb = edge ? (c.bgr >> 1) & 0x7F7F7F : c.bgr;
                // The low byte of 0xRRGGBB is blue, so writing from the low byte up gives the BGRA
                // order that fromBgra takes.
                bgra[i] = static_cast<std::uint8_t>(rgb);
                bgra[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
                bgra[i + 2] = static_cast<std::uint8_t>(rgb >> 16);
                bgra[i + 3] = 255;
            }
        }
    }
    return bgra;
}

inline std::shared_ptr<sspjplayer::Project> buildCommonUiProject(engine::Renderer& renderer)
{
    auto project = std::make_shared<sspjplayer::Project>("all/sm/sm.sspj");
    pugi::xml_document anime;
    const std::string ssae = commonUiSsae();
    // Trimming strips white space around text, so names and numbers reach the loaders without
    // padding.
    anime.load_buffer(ssae.data(), ssae.size(), pugi::parse_default | pugi::parse_trim_pcdata);
    project->animePacks().push_back(sspjplayer::AnimePack::loadXml(anime.document_element()));
    pugi::xml_document cells;
    const std::string ssce = commonUiSsce();
    cells.load_buffer(ssce.data(), ssce.size(), pugi::parse_default | pugi::parse_trim_pcdata);
    auto map = sspjplayer::CellMap::loadXml(cells.document_element());
    // The size passed here must match the page from commonUiPage and the positions written into
    // the cell map.
    map->loadTexture(engine::Texture::fromBgra(renderer, commonUiPage(), 1024, 1024));
    project->cellMaps().push_back(map);
    return project;
}

// 3 x 5 patterns, a row of three bits each, top row first.
inline constexpr std::array<std::pair<char, std::array<int, 5>>, 13> kDigitPatterns = {{
    {'0', {7, 5, 5, 5, 7}},
    {'1', {2, 6, 2, 2, 7}},
    {'2', {7, 1, 7, 4, 7}},
    {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}},
    {'5', {7, 4, 7, 1, 7}},
    {'6', {7, 4, 7, 5, 7}},
    {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}},
    {'9', {7, 5, 7, 1, 7}},
    {',', {0, 0, 0, 2, 4}},
    {'/', {1, 1, 2, 4, 4}},
    {':', {0, 2, 0, 2, 0}},
}};

// Registers "powerFont", "numberFont" and "timeFont": white pixel digits 4 units to a pixel.
inline void registerHeaderFonts(engine::Renderer* renderer)
{
    // A glyph covers 3 x 4 = 12 by 5 x 4 = 20 units. With the offset of 2 it stays inside its 16 x
    // 24 cell, clear of its neighbours.
    constexpr int kScale = 4;
    constexpr int kCell = 16;
    constexpr int kWidth = kCell * static_cast<int>(kDigitPatterns.size());
    constexpr int kHeight = 24;
    std::vector<std::uint8_t> page(kWidth * kHeight * 4, 0);
    std::ostringstream xml;
    xml << "<font><info face=\"digits\" size=\"24\"/><common lineHeight=\"24\" base=\"20\"/><chars>";
    for (std::size_t g = 0; g < kDigitPatterns.size(); ++g) {
        const auto& [c, rows] = kDigitPatterns[g];
        const int left = static_cast<int>(g) * kCell;
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                // Column 0 reads bit 2, so the pattern is not mirrored.
                if ((rows[static_cast<std::size_t>(row)] >> (2 - col) & 1) == 0) {
                    continue;
                }
                for (int dy = 0; dy < kScale; ++dy) {
                    for (int dx = 0; dx < kScale; ++dx) {
                        const int x = left + 2 + col * kScale + dx;
                        const int y = 2 + row * kScale + dy;
                        const auto i = static_cast<std::size_t>((y * kWidth + x) * 4);
                        page[i] = page[i + 1] = page[i + 2] = page[i + 3] = 255;
                    }
                }
            }
        }
        // An advance of 15 leaves 3 units between digits: one ends at 14, the next begins at 15 +
        // 2 = 17.
        xml << "<char id=\"" << static_cast<int>(c) << "\" x=\"" << left << "\" y=\"0\" width=\"" << kCell
            << "\" height=\"" << kHeight << "\" xoffset=\"0\" yoffset=\"0\" xadvance=\"15\"/>";
    }
    xml << "</chars></font>";
    const auto font =
        std::make_shared<engine::BitmapFont>(engine::BitmapFont::parse(xml.str(), kWidth, kHeight));
    auto& registry = engine::FontRegistry::shared();
    // Without a renderer the fonts are still registered, with their metrics but a null texture.
    const auto texture = renderer ? engine::Texture::fromBgra(*renderer, page, kWidth, kHeight) : nullptr;
    // The three names share one font and one texture, so the header fields differ by what the
    // frame sets on them, not by glyphs.
    for (const char* name : {"powerFont", "numberFont", "timeFont"}) {
        registry.registerBitmapFont(name, font, texture);
    }
}

} // namespace vesk::common::testing
