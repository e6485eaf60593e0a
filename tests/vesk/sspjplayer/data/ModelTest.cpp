/*
 * Loads animation packs and cell maps from fixture files or inline XML through the loadXml
 * functions, then compares the resulting objects, lookups and error texts with fixed values. The
 * fixture helpers drop the XML document before a test sees the result, so the model has to stand
 * on its own once loaded. The project tests build Project or SsaeProject objects, fill their lists
 * by hand with those loaded packs and maps, and use a resolver with a fixed answer in place of
 * real path lookup.
 */
#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/FrameAttributes.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/data/SsaeProject.hpp"

#include "engine/app/ArgumentError.hpp"

#include "support/SspjTestXml.hpp"

namespace vesk::sspjplayer {
namespace {

using test::messageOf;
using test::parseXml;
using test::readFixture;

// The document is a local that dies on return, so the pack must not keep nodes or text that point
// into it.
std::shared_ptr<AnimePack> packFixture(const std::string& path)
{
    const pugi::xml_document doc = parseXml(readFixture(path));
    return AnimePack::loadXml(doc.document_element());
}

std::shared_ptr<CellMap> cellMapFixture(const std::string& path)
{
    const pugi::xml_document doc = parseXml(readFixture(path));
    return CellMap::loadXml(doc.document_element());
}

// Keeps the order of the input, so comparing the result checks the order of the parts as well as
// which ones are there. A null entry is not allowed for.
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<Part>>& parts)
{
    std::vector<std::string> names;
    for (const auto& part : parts) {
        names.push_back(part->name());
    }
    return names;
}

TEST(AnimePackTest, ThePartTree)
{
    const auto pack = packFixture("res/all/quest/quest_inline.ssae");
    EXPECT_EQ(pack->name(), "quest_inline");
    const auto& parts = pack->parts();
    // ASSERT rather than EXPECT, because the lines below index the list up to 4.
    ASSERT_EQ(namesOf(parts), (std::vector<std::string>{"menu", "a", "b", "c", "d"}));
    // Addresses are compared: a part has to refer to the one shared PartType object, not to an
    // equal copy.
    EXPECT_EQ(&parts[0]->partType(), &PartType::Null);
    EXPECT_EQ(&parts[3]->partType(), &PartType::Text);
    EXPECT_EQ(&parts[4]->partType(), &PartType::Instance);
    // A parent is given as a position in the part list, so 1 means "a"; -1 marks a part without a
    // parent.
    EXPECT_EQ(parts[2]->parentIndex(), 1);
    EXPECT_EQ(parts[3]->parentIndex(), -1);
    EXPECT_TRUE(parts[0]->show());
    EXPECT_FALSE(parts[2]->show()) << "only \"1\" is true";

    // "parent" shares the parent's very flags object; a root with "parent" keeps its own.
    EXPECT_EQ(parts[1]->inheritFlags(), parts[0]->inheritFlags());
    // "d" hangs under "b", whose flags differ from those of the root "menu", so this shows that
    // sharing goes to the direct parent and not to the top of the tree.
    EXPECT_EQ(parts[4]->inheritFlags(), parts[2]->inheritFlags());
    EXPECT_TRUE(parts[1]->inheritFlags()->alph);
    EXPECT_FALSE(parts[2]->inheritFlags()->alph);
    EXPECT_TRUE(parts[2]->inheritFlags()->hide);
    EXPECT_TRUE(parts[3]->inheritFlags()->alph);
    EXPECT_FALSE(parts[3]->inheritFlags()->hide);

    EXPECT_EQ(&parts[2]->alphaBlendType(), &AlphaBlendType::Mul);
    EXPECT_EQ(&parts[4]->alphaBlendType(), &AlphaBlendType::Add);
    EXPECT_EQ(parts[4]->refAnimePack(), "quest_split");
    EXPECT_EQ(parts[4]->refAnime(), "open");
    EXPECT_FALSE(parts[1]->refAnime());

    // The chain is menu, a, b, d. The part asked for is not in its own result, "c" is missing
    // because it has no parent, and an unknown name gives an empty list instead of an error.
    EXPECT_EQ(namesOf(pack->queryDescendantParts("menu")), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(namesOf(pack->queryDescendantParts("b")), (std::vector<std::string>{"d"}));
    EXPECT_TRUE(pack->queryDescendantParts("nobody").empty());
}

TEST(AnimePackTest, InlineAnimationsWinOverTheSplitList)
{
    const auto pack = packFixture("res/all/quest/quest_inline.ssae");
    EXPECT_EQ(pack->animeNames(), (std::vector<std::string>{"idle", "tap"}));
    EXPECT_TRUE(pack->animeCellMaps().empty());
    EXPECT_EQ(pack->cellmapNames(), (std::vector<std::string>{"quest_map", "common/parts"}));
    // Without a name the pack answers with "idle", the first in its list. An unknown name gives
    // null, so callers have to check.
    EXPECT_EQ(pack->getAnime(), pack->getAnime("idle"));
    EXPECT_EQ(pack->getAnime("missing"), nullptr);

    const auto idle = pack->getAnime("idle");
    EXPECT_EQ(idle->fps(), 30);
    EXPECT_EQ(idle->frameCount(), 60);
    EXPECT_EQ(&idle->sortMode(), &PartsSortMode::PRIO);
    // "_end" sits on the last frame, not one past it: 60 frames put it on 59.
    EXPECT_EQ(idle->labels(), (std::map<std::string, int>{{"_end", 59}, {"_start", 0}, {"loop", 12}}));
    EXPECT_EQ(idle->leftTop2pivot(), (Vec2{320, 568}));
    EXPECT_EQ(idle->getRequiredCellMapIds(), (std::vector<int>{0, 1}));
    // "c" is a part of the pack, but this animation has no track for it. A null track is therefore
    // a normal result.
    EXPECT_EQ(idle->partAnime("c"), nullptr);
    EXPECT_EQ(idle->partAnime("b")->getAttrInt(AttributeKind::PRIO, 9, 0), 3);

    const auto tap = pack->getAnime("tap");
    // The sort mode belongs to the animation, so one pack can hold both kinds. Z is accepted when
    // the file is read; it is AnimePlayer that refuses it on start.
    EXPECT_EQ(&tap->sortMode(), &PartsSortMode::Z);
    EXPECT_EQ(tap->leftTop2pivot(), (Vec2{100, 12.5}));
}

TEST(AnimePackTest, SplitPacksListTheirAnimationsAndMaps)
{
    const auto pack = packFixture("res/all/quest/quest_split.ssae");
    EXPECT_EQ(pack->animeNames(), (std::vector<std::string>{"open", "close"}));
    // A split pack knows the names of its animations but holds none of them until setAnime is
    // called, which is why getAnime gives null here even though two names are listed.
    EXPECT_TRUE(pack->animeMap().empty());
    EXPECT_EQ(pack->getAnime(), nullptr);
    ASSERT_NE(pack->findAnimeCellMap("open"), nullptr);
    EXPECT_EQ(pack->findAnimeCellMap("open")->mapIds, (std::vector<int>{0, 2}));
    EXPECT_EQ(pack->findAnimeCellMap("nope"), nullptr);
    // A dot inside a map name survives, as "face.parts" shows.
    EXPECT_EQ(pack->cellmapNames(), (std::vector<std::string>{"split_a", "face.parts", "common/parts"}));

    const pugi::xml_document doc = parseXml(readFixture("res/all/quest/quest_split/close.xml"));
    // The animation comes from a file of its own and is put into the slot of the listed name.
    pack->setAnime("close", Anime::loadXml(doc.document_element()));
    const auto all = pack->getAllAnimes();
    ASSERT_EQ(all.size(), 2U);
    // getAllAnimes keeps a slot for each listed name, in list order. "open" has not been set, so
    // its slot is null, and code that walks the list must test each entry.
    EXPECT_EQ(all[0], nullptr);
    EXPECT_EQ(all[1]->name(), "close");
}

TEST(AnimePackTest, NamesAndLookups)
{
    // The parsed document is a temporary that lives until the end of this statement, which is just
    // long enough for loadXml to read it.
    const auto pack = AnimePack::loadXml(
        parseXml(
            "<p><Model><partList>"
            "<value><name>quest_new_icon</name><type>normal</type><alphaBlendType>mix</alphaBlendType></"
            "value>"
            "<value><name>quest_old</name><type>normal</type><alphaBlendType>mix</alphaBlendType></value>"
            "</partList></Model><cellmapNames><value>.ssce</value><value>a.b/c</value></cellmapNames></p>")
            .document_element());
    // An incomplete name is enough: "quest_new" finds "quest_new_icon". With no match the result
    // is null.
    EXPECT_EQ(Part::getByName(pack->parts(), "quest_new")->name(), "quest_new_icon");
    EXPECT_EQ(Part::getByName(pack->parts(), "zzz"), nullptr);
    EXPECT_EQ(Part::findNames(pack->parts(), "old"), (std::vector<std::string>{"quest_old"}));
    // The third argument turns the filter round, giving the names that do not contain the text.
    // With no filter at all, as in the next check, both names come back.
    EXPECT_EQ(Part::findNames(pack->parts(), "old", true), (std::vector<std::string>{"quest_new_icon"}));
    EXPECT_EQ(Part::findNames(pack->parts()).size(), 2U);
    // The name is cut at a dot even when that dot belongs to a folder, so "a.b/c" becomes "a". A
    // dot in first place is not cut, or ".ssce" would become empty.
    EXPECT_EQ(pack->cellmapNames(), (std::vector<std::string>{".ssce", "a"}));
}

TEST(AnimePackTest, RefusedFilesGiveTheirErrors)
{
    // %T and %B are markers for packWith to fill in; each is two characters long, which is the
    // length passed to replace.
    const std::string part = "<value><name>p</name><type>%T</type>%B</value>";
    const auto packWith = [&](const std::string& type, const std::string& blend) {
        // A copy is filled in, so the template keeps its markers for the next call. Both markers
        // must occur in it, since replace throws when find gives npos.
        std::string record = part;
        record.replace(record.find("%T"), 2, type);
        record.replace(record.find("%B"), 2, blend);
        return "<p><Model><partList>" + record + "</partList></Model></p>";
    };
    // Names in the XML are matched by case: "Normal" is refused while "normal" loads, and the sort
    // mode text "Z" is unknown although a Z mode exists. A part without alphaBlendType is refused
    // too, by an error whose message is empty, so the empty string in that row does not mean
    // success.
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        {readFixture("odd/unknown_tag.ssae"), "Unknown tag: WOBL"},
        {readFixture("odd/vcol_add.ssae"), "Unknown blend type: Add"},
        {readFixture("odd/fps0.ssae"), "Animation odd_anime has an invalid fps: 0"},
        {packWith("Normal", "<alphaBlendType>mix</alphaBlendType>"), "Unknown type: Normal"},
        {packWith("normal", "<alphaBlendType>screen</alphaBlendType>"), "Unknown type: screen"},
        {packWith("normal", ""), ""},
        {"<p><animeList><anime><name>big</name><settings><fps>30</fps><frameCount>36001</frameCount></"
         "settings>"
         "</anime></animeList></p>",
         "Animation big has an invalid frameCount: 36001"},
        {"<p><animeList><anime><name>m</name><settings><fps>30</fps><frameCount>3</frameCount>"
         "<sortMode>Z</sortMode></settings></anime></animeList></p>",
         "Unknown mode: Z"},
    };
    for (const auto& c : cases) {
        const pugi::xml_document doc = parseXml(c.xml);
        std::shared_ptr<AnimePack> pack;
        EXPECT_EQ(messageOf<engine::Error>([&] { pack = AnimePack::loadXml(doc.document_element()); }),
                  c.message);
        // The assignment inside the lambda never happens when loadXml throws. This check tells the
        // row with the empty message from a load that went through.
        EXPECT_EQ(pack, nullptr);
    }
}

TEST(AnimePackTest, HermiteOverAGapParsesAndFailsWhenEvaluated)
{
    // Loading must succeed here. The error belongs to the FrameAttributes constructor, which works
    // out the values, so a pack with such a key can still be read and inspected.
    const auto pack = packFixture("odd/hermite_gap.ssae");
    const auto anime = pack->getAnime();
    EXPECT_THROW(FrameAttributes(*anime, anime->partAnime("p")), engine::ArgumentError);
}

TEST(CellMapTest, CellsByNameAndClones)
{
    const auto map = cellMapFixture("res/all/quest/quest_map.ssce");
    EXPECT_EQ(map->name(), "quest_map");
    EXPECT_EQ(map->imagePath(), "quest_map.png");
    ASSERT_EQ(map->cells().size(), 4U);
    EXPECT_EQ(map->getCell("btn"), map->cells()[2]) << "the later of two cells of one name";
    EXPECT_EQ(map->getCell("btn_on")->region(), (Rect{8, 0, 8, 4}));
    EXPECT_EQ(map->getCell("btn_on")->pivotX(), -0.5);
    EXPECT_EQ(map->getCell("btn_on")->pivotY(), 0.5);
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { (void)map->getCell("zzz"); }), "cell not found: zzz");
    // Passing false as the second argument turns the error for an unknown cell into null.
    EXPECT_EQ(map->getCell("zzz", false), nullptr);

    const auto copy = map->cloneWithoutTexture();
    EXPECT_EQ(copy->name(), map->name());
    EXPECT_EQ(copy->imagePath(), map->imagePath());
    ASSERT_EQ(copy->cells().size(), 4U);
    // The copy has cell objects of its own with equal values, so a change to a cell of one map
    // does not reach the other.
    EXPECT_NE(copy->cells()[1], map->cells()[1]);
    EXPECT_EQ(copy->cells()[1]->region(), map->cells()[1]->region());
    EXPECT_EQ(copy->cells()[1]->texture(), nullptr);

    EXPECT_EQ(CellMap::DUMMY->name(), "dummyCellMap");
    EXPECT_EQ(CellMap::DUMMY->imagePath(), "dummy");
    EXPECT_TRUE(CellMap::DUMMY->cells().empty());
}

// Gives the same answer whatever path is asked for; nullopt stands for a resolver that has no
// answer.
class FixedResolver : public common::IPathResolver {
public:
    explicit FixedResolver(std::optional<std::string> answer) : answer_(std::move(answer)) {}
    [[nodiscard]] std::optional<std::string> resolvePath(const std::string&) const override
    {
        return answer_;
    }

private:
    std::optional<std::string> answer_;
};

// A resolver's answer comes first, even for a name with a leading slash, but an empty answer
// counts as none. Without an answer, a name with a leading slash is kept as it is, and other names
// are joined to the project's folder with a slash.
TEST(ProjectTest, RelativeUrls)
{
    // The two project kinds differ when the name repeats the folder. For "all/top", Project turns
    // "top/top_1.png" into "all/top/top/top_1.png", while SsaeProject drops the repeated part and
    // gives "all/top/top_1.png". It also leaves "all/top/b.png" alone, as that already holds the
    // whole folder.
    const struct {
        bool ssae;
        std::string projectUrl;
        std::optional<std::string> resolved;
        std::string name;
        std::string url;
    } cases[] = {
        {false, "all/top/top.ssae", std::nullopt, "top.ssce", "all/top/top.ssce"},
        {false, "all/top/top.ssae", std::nullopt, "/avatar/image/a.rqz", "/avatar/image/a.rqz"},
        {false, "all/top/top.ssae", "all/common/x.ssce", "common/x.ssce", "all/common/x.ssce"},
        {false, "all/top/top.ssae", "all/common/x.ssce", "/abs.ssce", "all/common/x.ssce"},
        {false, "all/top/top.ssae", "", "top.ssce", "all/top/top.ssce"},
        {false, "x.ssae", std::nullopt, "x.ssce", "/x.ssce"},
        {false, "all/top/top.ssae", std::nullopt, "top/top_1.png", "all/top/top/top_1.png"},
        {true, "all/top/top.ssae", std::nullopt, "top/top_1.png", "all/top/top_1.png"},
        {true, "all/top/top.ssae", std::nullopt, "other/a.png", "all/top/other/a.png"},
        {true, "all/top/top.ssae", std::nullopt, "all/top/b.png", "all/top/b.png"},
        {true, "all/top/top.ssae", std::nullopt, "/avatar/image/a.rqz", "/avatar/image/a.rqz"},
    };
    for (const auto& c : cases) {
        // Both kinds are held as Project, so the SsaeProject rule has to be reached through a
        // virtual call.
        std::shared_ptr<Project> project =
            c.ssae ? std::make_shared<SsaeProject>(c.projectUrl) : std::make_shared<Project>(c.projectUrl);
        // An optional that holds an empty string still tests true, so the row with "" does install
        // a resolver.
        if (c.resolved) {
            project->setPathResolver(std::make_shared<FixedResolver>(c.resolved));
        }
        EXPECT_EQ(project->createRelativeUrl(c.name), c.url) << c.projectUrl << " " << c.name;
    }
    EXPECT_EQ(Project("all/top/top.ssae").baseUrl(), "all/top");
    // An empty folder is why "x.ssce" came out as "/x.ssce" above: the slash is added all the
    // same.
    EXPECT_EQ(Project("top.ssae").baseUrl(), "");
}

TEST(ProjectTest, CellLookups)
{
    Project project("all/quest/quest.sspj");
    // No map has been added yet, so even the empty map name, which otherwise means the first map,
    // fails.
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { (void)project.getCell("", "btn"); }),
              "cellMap not found: ");
    const auto quest = cellMapFixture("res/all/quest/quest_map.ssce");
    const auto parts = cellMapFixture("res/all/common/parts.ssce");
    project.cellMaps() = {quest, parts};

    EXPECT_EQ(project.getCell("", "btn_on"), quest->getCell("btn_on"));
    // The empty name means the first map and no other: "icon" exists in the second map, yet it is
    // not found.
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { (void)project.getCell("", "icon"); }),
              "cell not found: icon");
    EXPECT_EQ(project.getCell("parts", "icon"), parts->getCell("icon"));
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { (void)project.getCell("nomap", "icon"); }),
              "cellMap not found: nomap");
    // findCell has no map name and goes on past the first map. It gives null, not an error, when
    // no map has the cell.
    EXPECT_EQ(project.findCell("frame"), parts->getCell("frame"));
    EXPECT_EQ(project.findCell("nothing"), nullptr);

    // The result has one entry per name asked for, in the same order, so positions stay usable as
    // ids. Matching uses the part after the last slash: "x/parts" finds "parts", while "common/"
    // leaves nothing to match and gets DUMMY.
    const auto maps = project.findCellMaps({"x/parts", "quest_map", "common/", "c"});
    ASSERT_EQ(maps.size(), 4U);
    EXPECT_EQ(maps[0], parts);
    EXPECT_EQ(maps[1], quest);
    EXPECT_EQ(maps[2], CellMap::DUMMY);
    EXPECT_EQ(maps[3], CellMap::DUMMY);
}

TEST(ProjectTest, ClonesShareTheModelAndOwnNoTextures)
{
    SsaeProject source("all/quest/quest_inline.ssae");
    source.setPathResolver(std::make_shared<FixedResolver>(std::nullopt));
    source.animePacks().push_back(packFixture("res/all/quest/quest_inline.ssae"));
    source.cellMaps().push_back(cellMapFixture("res/all/quest/quest_map.ssce"));

    const std::shared_ptr<Project> copy = source.clone();
    // Cloning an SsaeProject gives a plain Project, so the copy also resolves relative names by
    // the plain rule.
    EXPECT_EQ(dynamic_cast<SsaeProject*>(copy.get()), nullptr);
    EXPECT_EQ(copy->sspjUrl(), source.sspjUrl());
    // The addresses are equal: both projects use one and the same pack list, so a pack added
    // through either is seen by both.
    EXPECT_EQ(&copy->animePacks(), &source.animePacks());
    EXPECT_EQ(copy->cellMapList(), source.cellMapList());
    EXPECT_EQ(copy->pathResolver(), source.pathResolver());
    EXPECT_EQ(copy->getAnimePack("quest_inline"), source.getAnimePack());
    EXPECT_EQ(copy->getAnimePack("other"), nullptr);
    EXPECT_TRUE(copy->disposableObjects().empty());

    // The copy gets another list object in place of the shared one, which leaves the source with
    // its single map.
    copy->setCellMapList(std::make_shared<Project::CellMapList>());
    EXPECT_EQ(source.cellMaps().size(), 1U);
}

} // namespace
} // namespace vesk::sspjplayer
