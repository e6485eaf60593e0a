/*
 * Runs avatars through loading and checks which picture each cell map shows, which files the
 * native loader was asked for and how many textures are owned or alive. An avatar composes its
 * project on top of the harness's shared base, which has to come through unchanged. Results arrive
 * through the load handler, either inside load itself or while frames are stepped, so the tests
 * check how often it ran as well as what it reported. Recorded reads pile up until takeReads
 * empties them.
 */
#include "vesk/common/avatar/ClothedAvatarProject.hpp"

#include "vesk/common/display/Projects.hpp"
#include "vesk/model/data/ClothesItemSet.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"

#include "support/SspjTestXml.hpp"
#include "vesk/common/avatar/AvatarHarness.hpp"

namespace vesk::common {
namespace {

using Images = std::map<std::string, std::string>;
using Reads = std::set<std::string>;
using model::ClothesItem;

// The base already shows character 1, from .png files, while swapped pictures end in .rqz. The
// ending therefore tells whether a map still has its base picture, even when the character is the
// same.
constexpr const char* BASE_HEAD = "/avatar/image/avatar_head_ch01.png";
constexpr const char* BASE_BODY = "/avatar/image/avatar_body_ch01.png";

class ClothedAvatarProjectTest : public vesk::testing::AvatarHarness {
protected:
    // The base images with the given maps swapped.
    static Images expectedImages(const Images& swapped)
    {
        // Starts from the base picture of each part, then overwrites the swapped ones. Head and
        // body carry a character code in their file name; the other parts are named after the map
        // itself.
        Images images;
        for (const auto& part : vesk::testing::avatar::parts()) {
            const std::string map = part.map;
            images[map] = map == "avatar_head"   ? BASE_HEAD
                          : map == "avatar_body" ? BASE_BODY
                                                 : "/avatar/image/" + map + ".png";
        }
        for (const auto& [map, path] : swapped) {
            images[map] = path;
        }
        return images;
    }
    // Image paths start with a slash but recorded reads are relative to the resource directory, so
    // the first character is cut: "/common/image/clothes/up_01.rqz" becomes
    // "common/image/clothes/up_01.rqz".
    static Reads readsOf(const Images& swapped)
    {
        Reads reads;
        for (const auto& [map, path] : swapped) {
            reads.insert(path.substr(1));
        }
        return reads;
    }
    static std::shared_ptr<model::CharClothes> wearing(std::initializer_list<std::uint32_t> slots)
    {
        // Calling item without a file gives each slot its stock picture, such as up_01 for UP.
        auto clothes = model::CharClothes::empty();
        for (const std::uint32_t slot : slots) {
            clothes->update(item(slot));
        }
        return clothes;
    }
};

// One row of the table: the settings made before the load, and the swaps expected from them. The
// swaps serve three checks, namely the images shown, the files read and the number of textures
// owned.
struct Variant {
    const char* what;
    int charId;
    std::vector<std::uint32_t> slots;
    bool assist = false;
    bool blankBody = false;
    std::uint32_t blankType = 0;
    Images swapped;
};

TEST_F(ClothedAvatarProjectTest, TheVariantTableDecidesWhichMapsAreSwappedAndWhatIsRead)
{
    // The silhouette head depends on the character, but the silhouette body is one picture shared
    // by characters 2 and 3 in the rows below.
    const std::string black = "/avatar/image/avatar_body_black_ch00.rqz";
    // Character 1 with one item swaps just that item, because the base already shows its head and
    // body. Character 5 has to replace both as well. Without a character, the blank head and body
    // are used and the clothes still go on top.
    const std::vector<Variant> variants{
        {"one item on character 1",
         1,
         {ClothesItem::UP},
         false,
         false,
         0,
         {{"cl_blank_up", "/common/image/clothes/up_01.rqz"}}},
        {"assist of character 3",
         3,
         {},
         true,
         false,
         0,
         {{"avatar_head", "/avatar/image/avatar_head_black_ch03.rqz"}, {"avatar_body", black}}},
        {"no character, with items",
         -1,
         {ClothesItem::HEAD, ClothesItem::ARM},
         false,
         false,
         0,
         {{"avatar_head", "/avatar/image/avatar_head_blank.rqz"},
          {"avatar_body", "/avatar/image/avatar_body_blank.rqz"},
          {"cl_blank_head_item", "/common/image/clothes/head_01.rqz"},
          {"cl_blank_arm_item", "/common/image/clothes/arm_01.rqz"}}},
        {"silhouette body of character 2",
         2,
         {},
         true,
         true,
         1,
         {{"avatar_head", "/avatar/image/avatar_head_black_ch02.rqz"}, {"avatar_body", black}}},
        {"blank body of character 2",
         2,
         {},
         false,
         true,
         0,
         {{"avatar_head", "/avatar/image/avatar_head_blank.rqz"},
          {"avatar_body", "/avatar/image/avatar_body_blank.rqz"}}},
        {"character 5 fully dressed",
         5,
         {0, 1, 2, 3, 4, 5, 6, 7},
         false,
         false,
         0,
         {{"avatar_head", "/avatar/image/avatar_head_ch05.rqz"},
          {"avatar_body", "/avatar/image/avatar_body_ch05.rqz"},
          {"cl_blank_up", "/common/image/clothes/up_01.rqz"},
          {"cl_blank_under", "/common/image/clothes/under_01.rqz"},
          {"cl_blank_head_item", "/common/image/clothes/head_01.rqz"},
          {"cl_blank_face_item", "/common/image/clothes/face_01.rqz"},
          {"cl_blank_glasses_item", "/common/image/clothes/glasses_01.rqz"},
          {"cl_blank_pierce_item", "/common/image/clothes/pierce_01.rqz"},
          {"cl_blank_mouth_item", "/common/image/clothes/mouth_01.rqz"},
          {"cl_blank_arm_item", "/common/image/clothes/arm_01.rqz"}}},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.what);
        auto clothes = model::CharClothes::empty();
        for (const std::uint32_t slot : variant.slots) {
            clothes->update(item(slot));
        }
        const auto dressed = avatar(variant.charId, clothes);
        dressed->setIsAssist(variant.assist);
        dressed->setUseBlankBody(variant.blankBody);
        dressed->setBlankBodyType(variant.blankType);
        const auto results = loadAndWait(*dressed);
        ASSERT_EQ(results, std::vector<std::optional<std::string>>{std::nullopt});
        EXPECT_TRUE(dressed->isLoaded());
        EXPECT_EQ(imagesOf(*dressed->project()), expectedImages(variant.swapped));
        // Comparing whole sets also catches a needless read, such as a base picture loaded again.
        // The call empties the record too, so the next row starts from nothing.
        EXPECT_EQ(takeReads(), readsOf(variant.swapped));
        // Maps that were not swapped need a texture as well; they keep showing the one from the
        // base.
        for (const auto& map : dressed->project()->cellMaps()) {
            EXPECT_NE(map->cells()[0]->texture(), nullptr) << map->name();
        }
        // The composed project owns just the textures it loaded itself: ten for the fully dressed
        // character 5, made up of head, body and eight items, and one for character 1 with a
        // single item. Owning a base texture would let one avatar dispose what the others show.
        EXPECT_EQ(dressed->project()->disposableObjects().size(), variant.swapped.size());
        // The base keeps its own maps and images.
        EXPECT_EQ(imagesOf(*base), expectedImages({}));
    }
}

TEST_F(ClothedAvatarProjectTest, CharacterOneBareCompletesInsideLoadAndReadsNothing)
{
    const auto bare =
        std::make_shared<ClothedAvatarProject>(base, 1, nullptr, Projects::nativeOpts(), context);
    int calls = 0;
    bare->load([&](ClothedAvatarProject& loaded, const std::optional<std::string>& failed) {
        EXPECT_EQ(&loaded, bare.get());
        EXPECT_EQ(failed, std::nullopt);
        ++calls;
    });
    // No frame was stepped since the call, so the handler must have run before load returned.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(bare->isLoaded());
    EXPECT_TRUE(takeReads().empty());
    // The addresses are compared, not the contents: with nothing to swap, the avatar uses the
    // base's own list of maps rather than a copy.
    EXPECT_EQ(&bare->project()->cellMaps(), &base->cellMaps());

    // The catalogue's shared options never receive a table.
    const auto dressed = std::make_shared<ClothedAvatarProject>(base, 4, wearing({ClothesItem::UP}),
                                                                Projects::nativeOpts(), context);
    EXPECT_EQ(loadAndWait(*dressed).size(), 1U);
    EXPECT_NE(dressed->loaderOptions()->replaceCellMaps(), nullptr);
    EXPECT_EQ(Projects::nativeOpts()->replaceCellMaps(), nullptr);
    EXPECT_EQ(Projects::AVATAR().loaderOptions->replaceCellMaps(), nullptr);
}

TEST_F(ClothedAvatarProjectTest, MissingPicturesReachTheHandlerOncePerJobAfterTheWalk)
{
    const auto oneMissing = avatar(1, model::CharClothes::empty());
    oneMissing->changeClothes(item(ClothesItem::FACE, "nowhere"));
    std::vector<std::optional<std::string>> results;
    // Notes how many maps the project had at each call. Ten, the full set, shows that the project
    // was completely composed before the first failure was handed over.
    std::vector<std::size_t> mapsSeen;
    oneMissing->load([&](ClothedAvatarProject& loaded, const std::optional<std::string>& failed) {
        results.push_back(failed);
        mapsSeen.push_back(loaded.project()->cellMaps().size());
    });
    stepFrames(20); // nothing more arrives
    EXPECT_EQ(results, std::vector<std::optional<std::string>>{
                           "native loading image /common/image/clothes/nowhere.rqz"});
    EXPECT_EQ(mapsSeen, std::vector<std::size_t>{10});
    // Having called the handler does not mean loaded: one missing picture keeps the avatar in the
    // unloaded state.
    EXPECT_FALSE(oneMissing->isLoaded());

    // Character 2 also needs its head, body and upper item, which do exist. They add no call of
    // their own, so exactly two results are expected, one for each missing picture.
    const auto twoMissing = avatar(2, wearing({ClothesItem::UP}));
    twoMissing->changeClothes(item(ClothesItem::MOUTH, "nowhere_a"));
    twoMissing->changeClothes(item(ClothesItem::GLASSES, "nowhere_b"));
    results.clear();
    mapsSeen.clear();
    twoMissing->load([&](ClothedAvatarProject& loaded, const std::optional<std::string>& failed) {
        results.push_back(failed);
        mapsSeen.push_back(loaded.project()->cellMaps().size());
    });
    EXPECT_EQ(results.size(), 2U); // delivered before load returned, once the walk was done
    stepFrames(20);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{
                           "native loading image /common/image/clothes/nowhere_a.rqz",
                           "native loading image /common/image/clothes/nowhere_b.rqz"}));
    EXPECT_EQ(mapsSeen, (std::vector<std::size_t>{10, 10}));
    EXPECT_FALSE(twoMissing->isLoaded());
}

TEST_F(ClothedAvatarProjectTest, AHandlerThatDisposesOrDropsTheAvatarDoesNoHarm)
{
    auto doomed = avatar(3, wearing({ClothesItem::UP}));
    doomed->changeClothes(item(ClothesItem::GLASSES, "nowhere_a"));
    doomed->changeClothes(item(ClothesItem::MOUTH, "nowhere_b"));
    int calls = 0;
    // The handler disposes the avatar and then drops the test's own pointer to it while load is
    // still running. The load must outlive both and must not report the second missing picture.
    doomed->load([&](ClothedAvatarProject& loaded, const std::optional<std::string>&) {
        ++calls;
        loaded.dispose();
        doomed.reset();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(doomed, nullptr);
    stepFrames(20);
    EXPECT_EQ(calls, 1);

    // Disposed while its pictures are still on their way: nothing arrives, nothing is kept.
    const auto left = avatar(4, wearing({ClothesItem::UP}));
    int leftCalls = 0;
    left->load([&](ClothedAvatarProject&, const std::optional<std::string>&) { ++leftCalls; });
    // The pictures exist and no frame has been stepped yet, so their results are still waiting
    // when the avatar is disposed.
    left->dispose();
    EXPECT_EQ(left->project(), nullptr);
    stepFrames(20);
    EXPECT_EQ(leftCalls, 0);
    EXPECT_FALSE(left->isLoaded());

    // A handler that loads again: the first load's remaining news is dropped.
    const auto again = avatar(5, wearing({ClothesItem::UP}));
    again->changeClothes(item(ClothesItem::MOUTH, "nowhere_a"));
    again->changeClothes(item(ClothesItem::GLASSES, "nowhere_b"));
    std::vector<std::optional<std::string>> results;
    again->load([&](ClothedAvatarProject& loaded, const std::optional<std::string>& failed) {
        results.push_back(failed);
        // Without clothes, character 5 needs just its head and body, which exist, so the second
        // load succeeds where the first one failed. Had the first load carried on, nowhere_b would
        // show up in the results.
        loaded.takeOffAll();
        loaded.load([&](ClothedAvatarProject&, const std::optional<std::string>& second) {
            results.push_back(second.value_or("second load done"));
        });
    });
    stepUntil([&] { return results.size() >= 2; });
    // The extra frames give a late result the chance to appear; stopping at two entries would hide
    // a third.
    stepFrames(20);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{
                           "native loading image /common/image/clothes/nowhere_a.rqz", "second load done"}));
}

TEST_F(ClothedAvatarProjectTest, ClothesPathsStayInsideTheResourceDirectory)
{
    const std::filesystem::path outside = dir.path() / "outside.rqz";
    writePicture("../outside.rqz", "cl_blank_up");
    ASSERT_TRUE(std::filesystem::exists(outside));
    // The cases cover parent steps, a web address, backslashes and a zero character. The last one
    // is given its length because a string built from the literal alone would end after the "a".
    for (const std::string& path : {std::string("../../outside"), std::string("http://host/x"),
                                    std::string("a\\..\\b"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(path);
        const auto dressed = avatar(1, model::CharClothes::empty());
        dressed->changeClothes(item(ClothesItem::UP, path));
        const auto results = loadAndWait(*dressed);
        ASSERT_EQ(results.size(), 1U);
        ASSERT_TRUE(results[0].has_value());
        EXPECT_EQ(*results[0], "native loading image /common/image/clothes/" + path + ".rqz");
        // An empty record shows that the path was turned down before the native loader was asked,
        // not that a read was tried and failed.
        EXPECT_TRUE(takeReads().empty());
    }

    const auto unnamed = avatar(1, model::CharClothes::empty());
    auto nameless = item(ClothesItem::UP);
    // The path is cleared on the finished piece because item replaces an empty file name with the
    // slot's stock one.
    nameless->path.clear();
    unnamed->changeClothes(nameless);
    // An empty path is thrown out of load as an error, unlike a missing picture, which is reported
    // to the handler.
    EXPECT_EQ(sspjplayer::test::messageOf<engine::Error>([&] { unnamed->load({}); }),
              "path is null or empty");
}

TEST_F(ClothedAvatarProjectTest, AReloadStartsFromTheBaseMapsAndFreesTheTexturesOfTheLastOne)
{
    const auto dressed = avatar(2, wearing({ClothesItem::UP, ClothesItem::ARM}));
    ASSERT_EQ(loadAndWait(*dressed).size(), 1U);
    EXPECT_EQ(imagesOf(*dressed->project())["cl_blank_up"], "/common/image/clothes/up_01.rqz");
    dressed->changeClothes(item(ClothesItem::UP, "set_01_up"));
    // Changing clothes alters the outfit only; the composed project shows the old picture until
    // the next load.
    EXPECT_EQ(imagesOf(*dressed->project())["cl_blank_up"], "/common/image/clothes/up_01.rqz");

    dressed->takeOffAll();
    takeReads();
    ASSERT_EQ(loadAndWait(*dressed), std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(imagesOf(*dressed->project()),
              expectedImages({{"avatar_head", "/avatar/image/avatar_head_ch02.rqz"},
                              {"avatar_body", "/avatar/image/avatar_body_ch02.rqz"}}));
    EXPECT_EQ(dressed->project()->cellMaps()[2], base->cellMaps()[2]); // the base's own "up" map
    EXPECT_EQ(dressed->project()->disposableObjects().size(), 2U);

    // Twenty reloads with changing clothes keep one set of textures.
    const int baseTextures = 10;
    const auto model = item(ClothesItem::FACE);
    dressed->changeClothes(model);
    ASSERT_EQ(loadAndWait(*dressed).size(), 1U);
    const int alive = textures.alive();
    // Thirteen textures are alive: the ten of the base plus head, body and face item of character
    // 2.
    EXPECT_EQ(alive, baseTextures + 3);
    for (int reload = 0; reload < 20; ++reload) {
        dressed->changeClothes(item(ClothesItem::FACE));
        ASSERT_EQ(loadAndWait(*dressed), std::vector<std::optional<std::string>>{std::nullopt});
        // If a reload kept the textures of the one before, the count would grow by three each
        // round and reach 73 after twenty.
        EXPECT_EQ(textures.alive(), alive) << "reload " << reload;
    }
    dressed->dispose();
    // Disposing the avatar frees its three textures and leaves the base's ten, which other avatars
    // are built on.
    EXPECT_EQ(textures.alive(), baseTextures);
    EXPECT_EQ(base->disposableObjects().size(), 10U);
}

TEST_F(ClothedAvatarProjectTest, AnAssistLoadedAgainWithoutTheFlagGetsItsOwnHeadBack)
{
    const auto friendly = avatar(1, model::CharClothes::empty());
    friendly->setIsAssist(true);
    ASSERT_EQ(loadAndWait(*friendly).size(), 1U);
    EXPECT_EQ(imagesOf(*friendly->project())["avatar_head"], "/avatar/image/avatar_head_black_ch01.rqz");

    // Empty outfit, no flags: the shortcut keeps the current images.
    friendly->setIsAssist(false);
    int calls = 0;
    friendly->load([&](ClothedAvatarProject&, const std::optional<std::string>&) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(imagesOf(*friendly->project())["avatar_head"], "/avatar/image/avatar_head_black_ch01.rqz");

    // An item takes the load off the shortcut. This avatar already has a replacement table from
    // its assist load, so head and body are now swapped to the ch01 .rqz files, whereas a first
    // load of character 1 with one item keeps the base's .png pictures.
    friendly->changeClothes(item(ClothesItem::UP));
    ASSERT_EQ(loadAndWait(*friendly).size(), 1U);
    EXPECT_EQ(imagesOf(*friendly->project()),
              expectedImages({{"avatar_head", "/avatar/image/avatar_head_ch01.rqz"},
                              {"avatar_body", "/avatar/image/avatar_body_ch01.rqz"},
                              {"cl_blank_up", "/common/image/clothes/up_01.rqz"}}));

    // A clone keeps the table, so it swaps head and body too; its outfit is its own.
    const auto copy = friendly->clone();
    EXPECT_FALSE(copy->isLoaded());
    EXPECT_EQ(copy->charId(), 1);
    copy->takeOffAll();
    // Undressing the copy must not undress the original, which would happen if both held the same
    // outfit object.
    EXPECT_TRUE(friendly->clothes()->hasItem(ClothesItem::UP));
    copy->changeClothes(item(ClothesItem::MOUTH));
    ASSERT_EQ(loadAndWait(*copy).size(), 1U);
    EXPECT_EQ(imagesOf(*copy->project()),
              expectedImages({{"avatar_head", "/avatar/image/avatar_head_ch01.rqz"},
                              {"avatar_body", "/avatar/image/avatar_body_ch01.rqz"},
                              {"cl_blank_mouth_item", "/common/image/clothes/mouth_01.rqz"}}));
    EXPECT_EQ(imagesOf(*friendly->project())["cl_blank_up"], "/common/image/clothes/up_01.rqz");
    copy->dispose();
    // Map 2 shows the upper item that the original loaded itself. Its texture has to survive the
    // copy's disposal, so the two must not own each other's textures.
    EXPECT_NE(friendly->project()->cellMaps()[2]->cells()[0]->texture(), nullptr);
}

TEST_F(ClothedAvatarProjectTest, DescribesTheOutfitAndNamesCharacterCodes)
{
    EXPECT_EQ(avatar(1)->describeClothes(), "no clothes");
    EXPECT_EQ(
        avatar(1, wearing({ClothesItem::UP, ClothesItem::GLASSES, ClothesItem::ARM}))->describeClothes(),
        "up: up_01, glasses: glasses_01, arm: arm_01");
    EXPECT_EQ(avatar(1, wearing({ClothesItem::UNDER}))->describeClothes(), ", under: under_01");
    // The code is "ch" and the number padded to two digits, so 3 becomes ch03 and 12 stays ch12.
    // The -1 for no character gives the word found in the blank pictures' file names.
    EXPECT_EQ(ClothedAvatarProject::charCode(-1), "blank");
    EXPECT_EQ(ClothedAvatarProject::charCode(3), "ch03");
    EXPECT_EQ(ClothedAvatarProject::charCode(12), "ch12");
    // A null base is refused by the constructor, before a load could reach it.
    EXPECT_EQ(sspjplayer::test::messageOf<engine::ArgumentError>(
                  [&] { ClothedAvatarProject(nullptr, 1, nullptr, options, context); }),
              "project is null");
}

} // namespace
} // namespace vesk::common
