/*
 * Writes sprite packs, animations and cell maps as XML and loads them with the player's own
 * classes, so the writer is judged by what the player understands. A shared animation supplies the
 * keys, and the expected values follow from how the player derives labels, cell map use and held
 * keys from them.
 */
#include "content/writers/SpriteProject.hpp"

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/AttributeKind.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace vesk::content {
namespace {

// The caller owns the document because a pugixml node is only a handle into it and is useless once
// the document is gone.
pugi::xml_node parse(pugi::xml_document& document, const std::string& xml)
{
    EXPECT_TRUE(document.load_string(xml.c_str()));
    return document.document_element();
}

SpriteAnime twoCellAnime()
{
    SpriteAnime anime;
    anime.name = "open";
    // Ten frames run from 0 to 9, which is why the loaded animation is expected to have an "_end"
    // label at 9.
    anime.frameCount = 10;
    anime.labels = {{"mid", 4}};
    // The keys are sparse, so the checks can ask for frames between them. The cell keys at 0 and 5
    // use cell maps 1 and 2, leaving map 0 unused.
    anime.partAnimes = {{"btn",
                         {{"CELL", {{0, CellValue{1, "on"}, "", {}}, {5, CellValue{2, "off"}, "", {}}}},
                          {"POSX", {{0, 1.5, "linear", {}}, {9, -20.25, "", {}}}},
                          {"HIDE", {{0, false, "", {}}, {6, true, "", {}}}},
                          {"PRIO", {{0, 3, "", {}}}},
                          {"IPRM", {{0, InstanceValue{2, "_start", 0, "mid", 1, 1, false}, "", {}}}}}}};
    return anime;
}

TEST(SpriteProjectWriterTest, SplitPackAndItsAnimeFileReadBackInThePlayersModel)
{
    SpritePack pack;
    pack.name = "menu";
    pack.parts = {{"root", -1, "null"}, {"btn", 0, "normal"}};
    pack.cellmapNames = {"a.ssce", "b.ssce", "c.ssce"};
    // With split set, the test reads the animation from a document of its own, written by
    // writeAnime.
    pack.split = true;
    pack.animes = {twoCellAnime()};

    pugi::xml_document packDocument;
    const auto loaded =
        sspjplayer::AnimePack::loadXml(parse(packDocument, SpriteProjectWriter::writePack(pack)));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->parts().size(), 2U);
    EXPECT_EQ(loaded->parts()[1]->parentIndex(), 0);
    ASSERT_EQ(loaded->animeCellMaps().size(), 1U);
    // Only the maps its cell keys refer to are listed, so index 0 is absent although the pack
    // names three maps.
    EXPECT_EQ(loaded->animeCellMaps()[0].mapIds, (std::vector<int>{1, 2}));
    // The ".ssce" ending is gone from the names after loading.
    EXPECT_EQ(loaded->cellmapNames(), (std::vector<std::string>{"a", "b", "c"}));

    pugi::xml_document animeDocument;
    const auto anime =
        sspjplayer::Anime::loadXml(parse(animeDocument, SpriteProjectWriter::writeAnime(pack.animes[0])));
    ASSERT_TRUE(anime);
    EXPECT_EQ(anime->labels().at("mid"), 4);
    EXPECT_EQ(anime->labels().at("_end"), 9);
    const auto part = anime->partAnime("btn");
    ASSERT_TRUE(part);
    // Frame 7 has no key of its own, so the key at frame 5 still holds.
    EXPECT_EQ(part->getCellRef(7)->name(), "off");
    EXPECT_EQ(part->getAttrInt(sspjplayer::AttributeKind::PRIO, 0, -1), 3);
    // The last argument is the fallback, chosen opposite to the expected value so that a missing
    // attribute fails the check. The key at 0 holds through frame 5, and the one at 6 takes over
    // exactly there.
    EXPECT_FALSE(part->getAttrBoolean(sspjplayer::AttributeKind::HIDE, 5, true));
    EXPECT_TRUE(part->getAttrBoolean(sspjplayer::AttributeKind::HIDE, 6, false));
    EXPECT_TRUE(part->hasAttr(sspjplayer::AttributeKind::IPRM));
}

TEST(SpriteProjectWriterTest, CellMapAndNumbers)
{
    SpriteCellMap map{"parts", "parts.png", {{"icon", 2, 4.5, 32, 16, -0.5, 0.25}}};
    pugi::xml_document document;
    const auto loaded = sspjplayer::CellMap::loadXml(parse(document, SpriteProjectWriter::writeCellMap(map)));
    ASSERT_TRUE(loaded);
    const auto cell = loaded->getCell("icon", false);
    ASSERT_TRUE(cell);
    EXPECT_DOUBLE_EQ(cell->region().y, 4.5);
    EXPECT_DOUBLE_EQ(cell->pivotX(), -0.5);

    // Numbers are written without exponent or trailing zeros, and tiny remainders vanish:
    // 123456.0000004 becomes "123456". A tiny negative must give "0", not "-0".
    const std::pair<double, const char*> numbers[] = {{0, "0"},     {-0.0000001, "0"},
                                                      {1.5, "1.5"}, {-20.25, "-20.25"},
                                                      {1e-7, "0"},  {123456.0000004, "123456"}};
    for (const auto& [value, text] : numbers) {
        EXPECT_EQ(SpriteProjectWriter::number(value), text) << value;
    }
}

} // namespace
} // namespace vesk::content
