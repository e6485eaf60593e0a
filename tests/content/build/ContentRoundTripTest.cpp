// The real content/ tree built twice gives the same bytes, and every file it writes loads
// through the client's own readers by its kind.

#include "content/build/ContentBuilder.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TextureAtlas.hpp"
#include "engine/display/text/BitmapFont.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/particles/ParticleConfig.hpp"
#include "engine/particles/ParticleEmitter.hpp"
#include "engine/sound/SoundDecoder.hpp"
#include "engine/timeline/BundleConfig.hpp"
#include "vesk/adventure/scenario/ScenarioReader.hpp"
#include "vesk/quest/data/AreaMapData.hpp"
#include "vesk/quest/data/hex/HexMapData.hpp"
#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/util/SpriteShot.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "native/nativeutil/JpegDecoder.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "support/BgraPixels.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace vesk::content {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(VESK_SOURCE_DIR) / "content";
// Built ".xmlz" files below this folder are scenarios; the others are texture atlases.
const std::string kScenarioDir = "adv/scenario/";
// Those below this one are area maps.
const std::string kAreaMapDir = "quest/a_map_xml/";

bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string plainText(const FileBytes& z)
{
    native::Bytes plain;
    EXPECT_EQ(native::ZContainer::read(z, plain), native::NativeError::None);
    return {plain.begin(), plain.end()};
}

native::BgraImage picture(const FileBytes& file)
{
    native::BgraImage image;
    EXPECT_EQ(native::RqzContainer::read(file, image), native::NativeError::None);
    return image;
}

std::string sibling(const std::string& name, const std::string& extension)
{
    return name.substr(0, name.rfind('.')) + extension;
}

// The resource directory that a built tree's scenarios read from, as the client names it.
const std::string kResDir = "/res";

// A built scenario of a tree whose resource directory is `root` (what comes before
// "adv/scenario/"), read as the client reads it from the resource directory.
adventure::scenario::Scenario::Ptr readBuiltScenario(const std::string& root, const std::string& name,
                                                     const FileBytes& bytes)
{
    std::string xml = plainText(bytes);
    return adventure::scenario::ScenarioReader::readBuffer(
        xml.data(), xml.size(), kResDir + "/" + name.substr(root.size(), name.size() - root.size() - 1),
        kResDir);
}

// The tree name of the scenario file that a jump names, relative to the scenario it is in.
std::optional<std::string> jumpedFile(const std::string& root, const adventure::scenario::Scenario& scenario,
                                      const adventure::scenario::JumpNode& jump)
{
    if (!jump.hasScenarioId()) {
        return std::nullopt;
    }
    const auto file = scenario.resolvePath(*jump.scenarioId + adventure::scenario::Scenario::SUFFIX);
    return file ? std::optional(root + file->substr(kResDir.size() + 1) + "z") : std::nullopt;
}

// Every jump target of the scenario's scenes: the options of a select, else the jump.
std::vector<adventure::scenario::JumpNode> jumpsOf(const adventure::scenario::Scenario& scenario)
{
    std::vector<adventure::scenario::JumpNode> targets;
    for (const auto& scene : scenario.scenes) {
        if (scene.hasSelectOptions()) {
            targets.insert(targets.end(), scene.select->options.begin(), scene.select->options.end());
        } else if (scene.jump && !scene.select) {
            targets.push_back(*scene.jump);
        }
    }
    return targets;
}

// Reads every file of a built tree the way the client reads its kind; a failure names the file.
class TreeReader {
public:
    explicit TreeReader(const FileTree& tree) : tree_(tree) {}

    void readAll()
    {
        for (const auto& [name, bytes] : tree_) {
            SCOPED_TRACE(name);
            read(name, bytes);
        }
        checkJumps();
    }

private:
    void read(const std::string& name, const FileBytes& bytes)
    {
        if (endsWith(name, ".jpg")) {
            native::BgraImage image;
            EXPECT_EQ(native::JpegDecoder::decode(bytes, image), native::NativeError::None);
        } else if (endsWith(name, ".rqz")) {
            static_cast<void>(picture(bytes));
        } else if (endsWith(name, ".ssaez")) {
            readPack(name, plainText(bytes));
        } else if (endsWith(name, ".sscez")) {
            EXPECT_TRUE(cellMap(name, plainText(bytes)));
        } else if (endsWith(name, ".fntz")) {
            const native::BgraImage page = picture(tree_.at(sibling(name, ".rqz")));
            const auto font = engine::BitmapFont::parse(plainText(bytes), static_cast<int>(page.width),
                                                        static_cast<int>(page.height));
            EXPECT_GT(font.charCount(), 0U);
        } else if (endsWith(name, ".xmlz") && name.find(kScenarioDir) != std::string::npos) {
            readScenario(name, bytes);
        } else if (endsWith(name, ".xmlz") &&
                   plainText(bytes).find("<particleEmitterConfig") != std::string::npos) {
            EXPECT_GT(engine::ParticleConfig::parse(plainText(bytes)).maxParticles, 0);
        } else if (endsWith(name, ".xmlz") && name.find("quest/q_map_xml/") != std::string::npos) {
            pugi::xml_document document;
            ASSERT_TRUE(document.load_string(plainText(bytes).c_str()));
            EXPECT_GE(quest::HexMapData::loadFromXml(document).maxPageNum(), 1) << name;
        } else if (endsWith(name, ".xmlz") && name.find(kAreaMapDir) != std::string::npos) {
            pugi::xml_document document;
            ASSERT_TRUE(document.load_string(plainText(bytes).c_str()));
            EXPECT_GT(quest::AreaMapData::loadFromXml(document.document_element(), name).maxIconId(), 0);
        } else if (endsWith(name, ".xmlz")) {
            const native::BgraImage image = picture(tree_.at(sibling(name, ".rqz")));
            const engine::TextureAtlas atlas(
                engine::Texture::fromBgra(*gl_.renderer, image.pixels, static_cast<int>(image.width),
                                          static_cast<int>(image.height), image.scale),
                plainText(bytes));
            EXPECT_FALSE(atlas.names().empty());
        } else if (endsWith(name, ".pexz")) {
            EXPECT_GT(engine::ParticleConfig::parse(plainText(bytes)).maxParticles, 0);
        } else if (endsWith(name, ".txtz")) {
            EXPECT_FALSE(plainText(bytes).empty());
        } else if (endsWith(name, ".mp3")) {
            EXPECT_GT(sounds_.decode(bytes, name)->length(), 0);
        } else if (endsWith(name, ".tlb")) {
            EXPECT_NO_THROW(
                static_cast<void>(engine::BundleConfig::parse(std::string(bytes.begin(), bytes.end()))));
        } else if (endsWith(name, ".json")) {
            EXPECT_FALSE(nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false).is_discarded());
        } else {
            ADD_FAILURE() << "no reader for " << name;
        }
    }

    // The scenario reads, every "src" names a built file of the same tree, and every cast and
    // animation is played by some step.
    void readScenario(const std::string& name, const FileBytes& bytes)
    {
        // The tree's folder that stands for the resource directory: what comes before "adv/scenario/".
        const std::string root = name.substr(0, name.find(kScenarioDir));
        adventure::scenario::Scenario::Ptr scenario;
        try {
            scenario = readBuiltScenario(root, name, bytes);
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
            return;
        }
        const auto built = [&](const std::string& src) {
            const auto file = scenario->resolvePath(src);
            if (!file) {
                return false;
            }
            const std::string inTree = root + file->substr(kResDir.size() + 1);
            return tree_.contains(inTree) || tree_.contains(inTree + "z") ||
                   tree_.contains(utils::AssetUtil::rewriteExtension(inTree));
        };
        for (const auto& node : scenario->resources) {
            EXPECT_TRUE(node->src.empty() || built(node->src)) << name << ": no built file for " << node->src;
            if (node->kind() == adventure::scenario::ResourceNode::Kind::Effect) {
                for (const auto& child :
                     static_cast<const adventure::scenario::EffectNode&>(*node).children) {
                    EXPECT_TRUE(child->src.empty() || built(child->src))
                        << name << ": no built file for " << child->src;
                }
            }
        }
        for (const auto& animation : scenario->getAnimations()) {
            EXPECT_TRUE(scenario->usedAnimesByCastId.contains(animation->id))
                << name << ": no step plays " << animation->id;
        }
        collectJumps(name, root, *scenario);
    }

    // Remembers the scenario's scenes and where its jumps and options lead, in tree names.
    void collectJumps(const std::string& name, const std::string& root,
                      const adventure::scenario::Scenario& scenario)
    {
        auto& ids = scenes_[name];
        for (const auto& scene : scenario.scenes) {
            ids.insert(scene.id);
        }
        if (!scenario.scenes.empty()) {
            firstScenes_[name] = scenario.scenes.front().id;
        }
        for (const auto& jump : jumpsOf(scenario)) {
            if (jump.sceneId != adventure::scenario::JumpNode::END) {
                jumps_.push_back({name,
                                  jump.hasScenarioId()
                                      ? jumpedFile(root, scenario, jump).value_or(*jump.scenarioId)
                                      : name,
                                  jump.sceneId});
            }
        }
    }

    // Every jump of a sample scenario lands on a scene of a built scenario; one into another file
    // names that file's first scene, where the player starts it.
    void checkJumps() const
    {
        for (const Jump& jump : jumps_) {
            const auto file = scenes_.find(jump.file);
            EXPECT_TRUE(file != scenes_.end() && file->second.contains(jump.sceneId))
                << jump.from << ": no scene " << jump.sceneId << " in " << jump.file;
            if (jump.file != jump.from && firstScenes_.contains(jump.file)) {
                EXPECT_EQ(jump.sceneId, firstScenes_.at(jump.file))
                    << jump.from << " jumps into " << jump.file;
            }
        }
    }

    std::shared_ptr<sspjplayer::CellMap> cellMap(const std::string& name, const std::string& xml)
    {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(xml.c_str())) << name;
        return sspjplayer::CellMap::loadXml(document.document_element());
    }

    // The pack parses, and every cell its animes show is in the map of that id beside it.
    void readPack(const std::string& name, const std::string& xml)
    {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml.c_str()));
        const auto pack = sspjplayer::AnimePack::loadXml(document.document_element());
        ASSERT_TRUE(pack);
        const std::string folder = name.substr(0, name.rfind('/') + 1);
        std::vector<std::shared_ptr<sspjplayer::CellMap>> maps;
        for (const std::string& map : pack->cellmapNames()) {
            maps.push_back(cellMap(map, plainText(tree_.at(folder + map + ".sscez"))));
        }
        for (const auto& anime : pack->getAllAnimes()) {
            ASSERT_TRUE(anime);
            for (const auto& [part, partAnime] : anime->partAnimeMap()) {
                if (const auto cell = partAnime->getCellRef(0)) {
                    ASSERT_LT(static_cast<std::size_t>(cell->mapId()), maps.size()) << part;
                    EXPECT_TRUE(maps[static_cast<std::size_t>(cell->mapId())]->getCell(cell->name(), false))
                        << part;
                }
            }
        }
    }

    struct Jump {
        std::string from;
        std::string file;
        std::string sceneId;
    };

    const FileTree& tree_;
    std::map<std::string, std::set<std::string>> scenes_;
    std::map<std::string, std::string> firstScenes_;
    std::vector<Jump> jumps_;
    engine::testing::GlTestContext gl_{64, 64};
    engine::SoundDecoder sounds_;
};

FileTree readBack(const fs::path& folder)
{
    FileTree tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            tree[fs::relative(entry.path(), folder).generic_string()] =
                FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return tree;
}

class ContentRoundTripTest : public ::testing::Test {
protected:
    // One build of the sample tree for the whole suite.
    static void SetUpTestSuite()
    {
        built_ = std::make_unique<BuiltContent>(ContentBuilder().build(kContent));
    }
    static void TearDownTestSuite() { built_.reset(); }

    static std::unique_ptr<BuiltContent> built_;
};

std::unique_ptr<BuiltContent> ContentRoundTripTest::built_;

TEST_F(ContentRoundTripTest, TheSampleTreeBuildsTheSameBytesTwiceAndEveryFileLoads)
{
    const vesk::testing::TempDirectory out{"content-out"};
    ContentBuilder().write(kContent, out.path());
    const FileTree a = readBack(out.path());
    FileTree expected;
    for (const auto& [name, bytes] : built_->pkg) {
        expected["pkg/" + name] = bytes;
    }
    for (const ResourceVersion& v : built_->res) {
        for (const auto& [name, bytes] : v.tree) {
            expected["res/" + std::to_string(v.id) + "/" + name] = bytes;
        }
    }
    expected["res/versions.json"] = a.at("res/versions.json");
    ASSERT_EQ(a, expected);

    for (const char* needed :
         {"pkg/ui/start/image/mervane_logo.jpg", "pkg/ui/start/image/start_caution.jpg",
          "pkg/loading/loading.tlb", "pkg/loading/loading@1x.rqz", "pkg/sound/music/title/m_015.mp3",
          "pkg/sound/voice/title/v_t_ch05_01_a.mp3", "res/1/all/popup/popup.ssaez",
          "res/3/font/powerFont.fntz", "res/3/ui/top/image/top.jpg", "res/1/common/image/popup_btn.rqz",
          "res/1/text/home/acceptable_use_policy.txtz", "res/1/text/home/acceptable_use_policy_ios.txtz",
          "res/1/quest/common/particle/particle.pexz", "res/1/quest/common/particle/texture.rqz",
          "res/1/sound/music/common/m_002_fade.mp3"}) {
        EXPECT_TRUE(a.contains(needed)) << needed;
    }
    TreeReader(a).readAll();
}

// The animes, labels, parts and cells that the client's screens name are in the projects it loads.
TEST_F(ContentRoundTripTest, TheProjectsHoldWhatTheScreensName)
{
    struct Wanted {
        const char* pack;
        const char* anime;
        int minFrames;
        std::vector<std::string> labels;
        std::vector<std::string> parts;
        // The first frame a label may stand on.
        int labelsFrom = 0;
        // The labels stand on rising frames in the order listed, so that each range plays forward.
        bool labelsInOrder = false;
    };
    const Wanted wanted[] = {
        {"all/start/start", "start_btn", 1, {}, {"s_data", "s_inquiry"}},
        {"all/start/start", "start_loop", 2, {}, {"s_tap"}},
        // Sign-up pop-ups: a 7-frame opening, then room for a closing segment.
        {"all/popup/popup", "popup_name_input", 9, {}, {"popup_ok_btn"}},
        {"all/popup/popup", "popup_confirmation", 9, {}, {"popup_yes_btn", "popup_no_btn"}},
        {"all/popup/popup", "popup_ok", 8, {}, {"popup_ok_btn"}},
        {"all/common/common_6", "common_foundation", 1, {}, {}},
        {"all/common/common_6", "common_foundation_2", 1, {}, {"common_ok_btn"}},
        // The title bar's opening is 14 frames from "_start"; the closing label comes after it.
        {"all/common/common_4", "common_title_rule", 15, {}, {"common_back_btn"}},
        {"all/common/common_4", "common_title_tutorial", 16, {"t_tutorial_end"}, {"common_back_btn"}, 15},
        {"all/sample/toggle", "toggle", 1, {}, {"toggle_btn_1", "toggle_btn_2", "toggle_btn_3"}},
        // The story's casts, effects and avatar faces.
        {"adv/cast/cast_ch01", "normal", 21, {"a", "b", "c"}, {"body", "face"}},
        {"adv/cast/cast_ch01", "talk", 21, {"a", "b", "c"}, {"body", "face"}},
        {"adv/cast/cast_ch02", "normal", 21, {"a", "b", "c"}, {"body", "face"}},
        {"adv/cast/cast_ch02", "talk", 21, {"a", "b", "c"}, {"body", "face"}},
        {"adv/effect/eff_sparkle", "sparkle", 2, {}, {"star1"}},
        {"adv/effect/eff_burst", "burst", 2, {}, {"ring"}},
        {"avatar/animation/avatar_effect",
         "avatar_effect_story",
         5,
         {"avatar_eff_surpris_start", "avatar_eff_despair_start", "avatar_eff_anger_start",
          "avatar_eff_impatience_start", "avatar_eff_love_start"},
         {"flash"}},
        {"avatar/animation/avatar_party",
         "wait",
         21,
         {"surprise", "despair", "anger", "impatience", "love", "smile"},
         {"body"}},
        // The story player's HUD and its mark.
        {"all/adventure/adventure",
         "adventure",
         20,
         {"start", "adventure_normal", "menu_open", "menu_close", "menu_closed", "adventure_select_open",
          "adventure_select_close"},
         {"adventure_menu", "adventure_close", "adventure_skip", "adventure_volume", "adventure_history",
          "adventure_automatic", "adventure_home", "adventure_volume_off", "adventure_volume_on",
          "adventure_dialogue", "adventure_select", "adventure_select_1", "adventure_select_2",
          "adventure_select_3", "adventure_select_4", "adventure_select_5"},
         0,
         true},
        {"all/adventure/adventure", "adventure_mark", 2, {}, {"adventure_mark_icon"}},
        // The story menu: its ranges play forward, so its labels rise in this order.
        {"all/story/story",
         "story",
         16,
         {"story_start", "story_normal", "story_button_end", "character_cos_start", "character_cos_normal",
          "character_cos_end", "card_start", "card_normal", "card_end", "spstory_start", "spstory_normal",
          "spstory_end", "main_start", "main_normal", "main_close"},
         {"story_main_btn_1", "story_SP_btn", "story_costume_btn", "story_card_btn", "back_btn_1",
          "back_btn_2", "back_btn_3", "back_btn_4", "story_ch01_btn", "story_ch02_btn", "story_ch03_btn",
          "story_ch04_btn", "story_ch05_btn", "story_other_btn"},
         0,
         true},
    };
    const FileTree& res = built_->res.front().tree;
    for (const Wanted& w : wanted) {
        SCOPED_TRACE(std::string(w.pack) + " " + w.anime);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(plainText(res.at(std::string(w.pack) + ".ssaez")).c_str()));
        const auto pack = sspjplayer::AnimePack::loadXml(document.document_element());
        ASSERT_TRUE(pack);
        const auto found = pack->animeMap().find(w.anime);
        ASSERT_NE(found, pack->animeMap().end());
        const auto& anime = *found->second;
        EXPECT_GE(anime.frameCount(), w.minFrames);
        int previous = -1;
        for (const std::string& label : w.labels) {
            ASSERT_TRUE(anime.labels().contains(label)) << label;
            EXPECT_GE(anime.labels().at(label), w.labelsFrom) << label;
            if (w.labelsInOrder) {
                EXPECT_GT(anime.labels().at(label), previous) << label;
                previous = anime.labels().at(label);
            }
        }
        for (const std::string& part : w.parts) {
            const auto partAnime = anime.partAnime(part);
            ASSERT_TRUE(partAnime) << part;
            EXPECT_TRUE(partAnime->getCellRef(0)) << part;
        }
    }
    // The chapter list's pictures: chapters 0 to 13 and the epilogue of each main character.
    std::vector<std::string> chapters;
    for (int n = 0; n <= 13; ++n) {
        chapters.push_back("story_main_" + std::to_string(n));
    }
    for (int c = 1; c <= 6; ++c) {
        chapters.push_back("story_main_ch0" + std::to_string(c));
    }
    const std::pair<const char*, std::vector<std::string>> cells[] = {
        {"all/common/common_6.sscez", {"common_issue_btn"}},
        {"all/adventure/adventure.sscez",
         {"adventure_volume_on", "adventure_select", "adventure_select_ch01", "adventure_select_ch02",
          "adventure_select_ch03", "adventure_select_ch04", "adventure_select_ch05",
          "adventure_select_ch06"}},
        {"all/story/story.sscez", chapters},
        {"all/new/new.sscez", {"new"}},
        {"all/common/parts.sscez", {"common_select_btn"}},
    };
    for (const auto& [map, names] : cells) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(plainText(res.at(map)).c_str())) << map;
        const auto cellMap = sspjplayer::CellMap::loadXml(document.document_element());
        for (const std::string& name : names) {
            EXPECT_TRUE(cellMap->getCell(name, false)) << map << " " << name;
        }
    }
}

// Every scenario of the devserver's game data has its built file, so that each row of the story
// menu plays; the scene ids listed for it are those of that file and of every file its jumps and
// options lead into, since the server marks them read at the end.
TEST_F(ContentRoundTripTest, EveryGameDataScenarioHasItsFileAndListsItsScenes)
{
    const FileTree& res = built_->res.back().tree;
    std::ifstream in(kContent / "devserver" / "game_data.json");
    const auto gameData = nlohmann::json::parse(in);
    for (const auto& row : gameData.at("scenarios")) {
        const std::string id = row.at("id").get<std::string>();
        SCOPED_TRACE(id);
        const std::string first = kScenarioDir + id + ".xmlz";
        if (!res.contains(first)) {
            ADD_FAILURE() << "no scenario file " << first;
            continue;
        }
        std::set<std::string> reached;
        std::vector<std::string> files{first};
        std::set<std::string> seen{first};
        while (!files.empty()) {
            const std::string file = files.back();
            files.pop_back();
            ASSERT_TRUE(res.contains(file)) << file;
            const auto scenario = readBuiltScenario("", file, res.at(file));
            for (const auto& scene : scenario->scenes) {
                reached.insert(scene.id);
            }
            for (const auto& jump : jumpsOf(*scenario)) {
                const auto next = jumpedFile("", *scenario, jump);
                if (next && seen.insert(*next).second) {
                    files.push_back(*next);
                }
            }
        }
        const auto listed = row.value("scenes", std::vector<std::string>{});
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), reached);
        EXPECT_EQ(listed.size(), reached.size()) << "a scene listed twice";
    }
}

// The story player waits for a paragraph's voice as long as it lasts: the sample voices last three
// seconds, and at most two MP3 frames more (the encoder's delay and its padded last frame).
TEST_F(ContentRoundTripTest, TheStoryVoicesLastThreeSeconds)
{
    const FileTree& res = built_->res.back().tree;
    const engine::SoundDecoder sounds;
    for (const char* name : {"sound/voice/adv/v_adv_ch01_001.mp3", "sound/voice/adv/v_adv_ch01_002.mp3",
                             "sound/voice/adv/v_adv_ch02_001.mp3", "sound/voice/adv/v_adv_ch02_002.mp3"}) {
        const double ms = sounds.decode(res.at(name), name)->length();
        EXPECT_GE(ms, 3000) << name;
        EXPECT_LT(ms, 3000 + 2 * 1152 * 1000.0 / 44100) << name;
    }
}

// Both terms texts, laid out as the title's viewer shows them (545 points wide, size 12, leading
// -5), are taller than its 580-point window, so the player scrolls through them.
TEST_F(ContentRoundTripTest, TheTermsTextsScrollInTheViewer)
{
    const FileTree& res = built_->res.front().tree;
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = 12;
    format.leading = -5;
    format.horizontalAlign = engine::HAlign::Left;
    format.verticalAlign = engine::VAlign::Top;
    std::string previous;
    for (const char* name :
         {"text/home/acceptable_use_policy.txtz", "text/home/acceptable_use_policy_ios.txtz"}) {
        SCOPED_TRACE(name);
        const std::string text = plainText(res.at(name));
        engine::TextField field(545, 0, text, format);
        field.setAutoSize(engine::AutoSize::Vertical);
        EXPECT_GT(field.textBounds().height, 580);
        EXPECT_NE(text, previous);
        previous = text;
    }
}

// The sample effect, its configuration and texture as built, runs in the engine's emitter and
// draws a cloud of particles around the emitter, none of them at the far edge.
TEST_F(ContentRoundTripTest, TheSampleParticleEffectPlays)
{
    const FileTree& res = built_->res.front().tree;
    engine::testing::GlTestContext gl{200, 200};
    const native::BgraImage sheet = picture(res.at("quest/common/particle/texture.rqz"));
    auto effect = std::make_shared<engine::ParticleEmitter>(
        engine::ParticleConfig::parse(plainText(res.at("quest/common/particle/particle.pexz"))),
        engine::Texture::fromBgra(*gl.renderer, sheet.pixels, static_cast<int>(sheet.width),
                                  static_cast<int>(sheet.height), sheet.scale));
    auto stage = std::make_shared<engine::Stage>(200, 200);
    stage->addChild(effect);
    effect->setEmitterLocation(100, 120);
    effect->start();
    for (int i = 0; i < 30; ++i) {
        effect->advanceTime(1.0 / 60);
    }
    EXPECT_GT(effect->numParticles(), 10U);
    const engine::Pixels shot = gl.renderer->snapshotStage(*stage);
    int lit = 0;
    int edge = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
            if (shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2] > 120) {
                ++lit;
                edge += x < 4 || y < 4 || x >= shot.width - 4 || y >= shot.height - 4 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(edge, 0);
}

// A pack of the built tree as the client's player draws it in its plain mode, which reads the same
// files unpacked, with PNG pictures.
class PlainPack {
public:
    PlainPack(const FileTree& res, const std::string& pack)
        : dir_("content-" + pack.substr(pack.rfind('/') + 1))
    {
        fs::create_directories(dir_.path());
        const std::string stem = pack.substr(pack.rfind('/') + 1);
        put(stem + ".ssae", plainText(res.at(pack + ".ssaez")));
        put(stem + ".ssce", plainText(res.at(pack + ".sscez")));
        engine::PngFile::write((dir_.path() / (stem + ".png")).string(),
                               vesk::testing::rgbaPixels(picture(res.at(pack + ".rqz"))));
        ssae_ = (dir_.path() / (stem + ".ssae")).string();
    }

    [[nodiscard]] engine::Pixels shot(const std::string& anime, int frame) const
    {
        const std::string file = (dir_.path() / (anime + std::to_string(frame) + ".png")).string();
        sspjplayer::SpriteShot::write({ssae_, "", anime, frame, file});
        return engine::PngFile::read(file);
    }

    [[nodiscard]] static std::array<int, 3> at(const engine::Pixels& p, int x, int y)
    {
        const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
        return std::array<int, 3>{p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
    }

private:
    void put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
    }

    vesk::testing::TempDirectory dir_;
    std::string ssae_;
};

int brightness(const std::array<int, 3>& rgb)
{
    return rgb[0] + rgb[1] + rgb[2];
}

// The POPUP project drawn by the client's own player: the OK pop-up has faded in by the end of its
// six opening frames, with its frame and its OK button where the dialog's text and tap expect them.
TEST_F(ContentRoundTripTest, ThePopupProjectPlaysInTheClientsPlayer)
{
    const PlainPack popup(built_->res.back().tree, "all/popup/popup");
    const engine::Pixels opened = popup.shot("popup_ok", 5);
    const auto ok = PlainPack::at(opened, 260, 720);
    EXPECT_GT(ok[1], ok[0] + 40) << "the OK button is green";
    const auto frame = PlainPack::at(opened, 320, 500);
    EXPECT_GT(frame[2], frame[0] + 20) << "the dialog frame is blue";
    EXPECT_LT(brightness(PlainPack::at(opened, 10, 100)), 30) << "nothing outside the dialog";
    const auto closed = PlainPack::at(popup.shot("popup_ok", 0), 260, 720);
    EXPECT_LT(closed[1], ok[1] / 2) << "the first frame is still transparent";
}

// The story player's HUD drawn by the client's own player: at rest the dialogue frame lies under
// the text box (604 x 144 at (8, 892)) with the speaker plate above it and the menu hidden; at the
// end of its opening the menu shows its buttons, the home button among them; before the opening
// nothing shows.
TEST_F(ContentRoundTripTest, TheStoryPlayersHudLiesWhereItsTextAndTapsExpectIt)
{
    const PlainPack adv(built_->res.back().tree, "all/adventure/adventure");
    const engine::Pixels resting = adv.shot("adventure", 10);
    for (const auto& [x, y] : {std::pair{12, 896}, std::pair{608, 1032}, std::pair{320, 960}}) {
        const auto box = PlainPack::at(resting, x, y);
        EXPECT_GT(box[2], box[0] + 20) << "the dialogue frame is dark blue at " << x << ", " << y;
    }
    EXPECT_GT(brightness(PlainPack::at(resting, 100, 860)), 600) << "the speaker plate is light";
    EXPECT_GT(brightness(PlainPack::at(resting, 568, 52)), 90) << "the menu button shows";
    EXPECT_LT(brightness(PlainPack::at(resting, 488, 520)), 30) << "the menu is closed";
    const auto home = PlainPack::at(adv.shot("adventure", 19), 488, 520);
    EXPECT_GT(home[0], home[2] + 40) << "the open menu's home button is red";
    EXPECT_LT(brightness(PlainPack::at(adv.shot("adventure", 0), 320, 960)), 30)
        << "the opening starts empty";
}

// The choice of the story player drawn by the client's own player: "menu_close" ends on a frame of
// the closed HUD without plates; the six plates stand one above the other once "adventure_select_open"
// has played, rose under the buttons' white labels, with the HUD's own parts hidden, and fade out by
// the end of "adventure_select_close". Of the list's plates, the plain one is light under a free
// option's black text, each character's dark under a locked option's white text, and no two alike.
TEST_F(ContentRoundTripTest, TheChoicePlatesOpenAndCloseOverAHiddenHud)
{
    const FileTree& res = built_->res.back().tree;
    const PlainPack adv(res, "all/adventure/adventure");
    const int plateY[] = {228, 344, 460, 576, 692, 808};
    const engine::Pixels closedHud = adv.shot("adventure", 27);
    EXPECT_GT(brightness(PlainPack::at(closedHud, 568, 52)), 90) << "the menu button shows";
    EXPECT_LT(brightness(PlainPack::at(closedHud, 200, plateY[0])), 30) << "no plate yet";
    const engine::Pixels opened = adv.shot("adventure", 36);
    for (const int y : plateY) {
        const auto plate = PlainPack::at(opened, 200, y);
        EXPECT_GT(plate[0], plate[2] + 40) << "a rose button at y " << y;
        EXPECT_LT(brightness(PlainPack::at(opened, 200, y + 58)), 30) << "a gap below the plate at y " << y;
    }
    EXPECT_LT(brightness(PlainPack::at(opened, 568, 52)), 30) << "the menu button is hidden";
    EXPECT_LT(brightness(PlainPack::at(opened, 320, 960)), 30) << "the dialogue frame is hidden";
    const engine::Pixels closed = adv.shot("adventure", 44);
    EXPECT_LT(brightness(PlainPack::at(closed, 200, plateY[2])), 30) << "the plates are gone";

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(plainText(res.at("all/adventure/adventure.sscez")).c_str()));
    const auto cellMap = sspjplayer::CellMap::loadXml(document.document_element());
    const engine::Pixels sheet = vesk::testing::rgbaPixels(picture(res.at("all/adventure/adventure.rqz")));
    std::set<std::array<int, 3>> colours;
    for (int id = 0; id <= 6; ++id) {
        const std::string name = id == 0 ? "adventure_select" : "adventure_select_ch0" + std::to_string(id);
        const auto cell = cellMap->getCell(name, false);
        ASSERT_TRUE(cell) << name;
        EXPECT_EQ(std::pair(cell->region().width, cell->region().height), std::pair(630.0, 91.0)) << name;
        const auto rgb = PlainPack::at(sheet, static_cast<int>(cell->region().x) + 200,
                                       static_cast<int>(cell->region().y) + 60);
        if (id == 0) {
            EXPECT_GT(brightness(rgb), 600) << name;
        } else {
            EXPECT_LT(brightness(rgb), 450) << name;
        }
        colours.insert(rgb);
    }
    EXPECT_EQ(colours.size(), 7U);
}

// The story menu's views drawn by the client's own player at their resting labels: the top view's
// four category buttons, then in a character view the character buttons in their place, and the
// chapter view with only its back button and title; after "main_close" nothing shows.
TEST_F(ContentRoundTripTest, TheStoryMenusViewsShowTheirButtonsAtTheirLabels)
{
    const FileTree& res = built_->res.back().tree;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(plainText(res.at("all/story/story.ssaez")).c_str()));
    const auto pack = sspjplayer::AnimePack::loadXml(document.document_element());
    const auto& labels = pack->animeMap().at("story")->labels();
    const PlainPack story(res, "all/story/story");

    const engine::Pixels top = story.shot("story", labels.at("story_normal"));
    for (const int y : {290, 470, 650, 830}) {
        EXPECT_GT(brightness(PlainPack::at(top, 320, y + 60)), 150) << "a category button at y " << y;
    }
    const engine::Pixels characters = story.shot("story", labels.at("character_cos_normal"));
    EXPECT_GT(brightness(PlainPack::at(characters, 80, 160)), 300) << "the back button";
    for (const auto& [x, y] : {std::pair{190, 420}, std::pair{450, 650}, std::pair{60, 940}}) {
        EXPECT_GT(brightness(PlainPack::at(characters, x, y)), 60)
            << "a character button at " << x << ", " << y;
    }
    EXPECT_LT(brightness(PlainPack::at(characters, 320, 300)), 30) << "no category button";
    const engine::Pixels chapters = story.shot("story", labels.at("main_normal"));
    EXPECT_GT(brightness(PlainPack::at(chapters, 80, 160)), 300) << "the back button";
    EXPECT_LT(brightness(PlainPack::at(chapters, 190, 420)), 30) << "the chapter list's place is free";
    EXPECT_LT(brightness(PlainPack::at(story.shot("story", labels.at("main_close")), 80, 160)), 30);
}

} // namespace
} // namespace vesk::content
