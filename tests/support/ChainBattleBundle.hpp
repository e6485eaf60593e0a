/*
 * Small JSON builders are combined by description() into the bundle's text, and atlasPixels()
 * paints the picture that the text's regions point into. ChainBattleBundle writes both side by
 * side, runs the converter over them and keeps the converted bundle. The region rectangles and the
 * fill calls are two copies of one layout, as are the 400 by 64 size and the picture's file name,
 * so a change to one copy needs the same change in the other. Frame numbers count from 1.
 */
#pragma once
// A small "chain_battle" timeline bundle with every linkage, child clip, label, sequence and
// region that the battle's widgets use, written to a temporary folder with a plain atlas and
// converted on a test GL context. Digit clips are 10 frames labelled "number0" to "number9";
// one-shot sequences ("total", "in", "out", "tap", "N_in", ...) last a few frames at 30 fps. The
// sphere clips hold a nested clip that runs on its own; the trail's brush is 8 units long.

#include "engine/display/Pixels.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/timeline/BundleConverter.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vesk::testing {

namespace battlebundle {

using Json = nlohmann::json;

// The matrix is the identity with the offset in its last two places: key(1, 20, 0) gives {1, 0, 0,
// 1, 20, 0}.
inline Json key(int frame, double x = 0, double y = 0)
{
    return {{"frame", frame}, {"matrix", {1, 0, 0, 1, x, y}}};
}
inline Json image(const std::string& name, const std::string& region, double x = 0, double y = 0)
{
    return {{"name", name}, {"image", region}, {"keys", Json::array({key(1, x, y)})}};
}
// The linkage refers to another entry of the clips table by its key, so renaming a clip means
// changing each nested() call that names it.
inline Json nested(const std::string& name, const std::string& linkage, double x = 0, double y = 0,
                   bool playing = false)
{
    return {{"name", name}, {"clip", linkage}, {"playing", playing}, {"keys", Json::array({key(1, x, y)})}};
}
// Both ends belong to the sequence: sequence(6, 8) covers three frames and sequence(15, 15) a
// single one.
inline Json sequence(int start, int end, bool loop = false)
{
    return {{"start", start}, {"end", end}, {"loop", loop}};
}
// The defaults are empty objects because a default-constructed Json would be written as null.
inline Json clip(int frames, Json children, Json sequences = Json::object(), Json labels = Json::object())
{
    return {{"frames", frames}, {"labels", labels}, {"sequences", sequences}, {"children", children}};
}
// Places digit1_mc (units, rightmost) to digitN_mc, 20 units apart.
inline Json places(int count, Json extra = Json::array())
{
    // With count 4, digit1_mc lands at x 60 and digit4_mc at x 0. The digits are appended after
    // the children already in extra, so a clip passed in stays ahead of them in the list.
    for (int place = 1; place <= count; ++place) {
        extra.push_back(nested("digit" + std::to_string(place) + "_mc", "Digit", 20.0 * (count - place)));
    }
    return extra;
}
// The range ends at frame 6, so a clip that takes it needs at least six frames.
inline Json total()
{
    return {{"total", sequence(1, 6)}};
}
// Needs a clip of at least eight frames. The caller can rename the closing sequence on frames 6 to
// 8, as the buttons and special spheres do with "tap".
inline Json inLoopOut(const char* last = "out")
{
    return {{"in", sequence(1, 3)}, {"loop", sequence(4, 5, true)}, {last, sequence(6, 8)}};
}

// Fills the clips table, then the regions, and wraps both into one timeline. Json objects sort
// their keys, so the order in which clips are added here does not show in the text.
inline std::string description()
{
    Json clips;
    Json digitLabels;
    for (int d = 0; d <= 9; ++d) {
        // Digit d sits on frame d + 1, so "number0" is frame 1 and "number9" is frame 10.
        digitLabels["number" + std::to_string(d)] = d + 1;
    }
    // One image with one key serves all ten frames, so digits differ by frame and label and not by
    // picture.
    clips["Digit"] = clip(10, {image("face", "digit")}, Json::object(), digitLabels);
    clips["NormalNumber"] = clips["Digit"];
    clips["TimerBg"] = clip(4, {image("back", "block"), nested("glow_mc", "Digit", 0, 0, true)},
                            Json::object(), {{"base", 1}, {"limit", 2}, {"fever", 3}, {"point", 4}});
    clips["TimerMC"] = clip(13, {nested("bg_mc", "TimerBg")});
    clips["TimePlusMain"] = clip(1, {nested("number_mc", "Digit")});
    clips["TimePlus"] = clip(6, {nested("main_mc", "TimePlusMain")}, total());
    clips["HpBars"] = clip(1, {image("heal_mc", "bar"), image("hp_mc", "bar")});
    clips["HpGauge"] = clip(1, {nested("gauge_mc", "HpBars", 0, 40)});
    clips["AttackBars"] = clip(1, {image("attack_mc", "bar"), image("point_mc", "bar")});
    clips["AttackGauge"] = clip(1, {nested("gauge_mc", "AttackBars", 0, 60)});
    clips["Gold9"] = clip(1, places(9));
    clips["Box2"] = clip(1, places(2));
    clips["TreasureBox"] = clip(1, {nested("gold_mc", "Gold9"), nested("c_box_mc", "Box2", 0, 30),
                                    nested("r_box_mc", "Box2", 60, 30), nested("hr_box_mc", "Box2", 120, 30),
                                    nested("sr_box_mc", "Box2", 180, 30)});
    const char* colours[] = {"red", "blue", "yellow", "pink", "purple", "green"};
    Json bloodLabels;
    // The labels follow the array's order: "red" is frame 1 and "green" is frame 6.
    for (int c = 0; c < 6; ++c) {
        bloodLabels[colours[c]] = c + 1;
    }
    clips["Blood"] = clip(6, {image("splash", "block")}, Json::object(), bloodLabels);
    // The colour starts a linkage here, as in "RedNumber", and is therefore capitalised, unlike
    // the lower-case frame labels of Blood.
    for (const char* colour : {"Red", "Blue", "Yellow", "Pink", "Purple", "Green"}) {
        clips[std::string(colour) + "Number"] = clip(6, places(4), total());
    }
    clips["ComboNumber"] = clip(6, places(1, {nested("blood_mc", "Blood")}), total());
    clips["ComboNumber2"] = clip(6, places(2, {nested("blood_mc", "Blood")}), total());
    for (const char* base : {"Kez", "Bre", "Ulv", "Pem", "Oza", "Mev"}) {
        for (int n = 1; n <= 3; ++n) {
            clips[std::string(base) + "CutIn" + std::to_string(n)] =
                clip(6, {image("figure", "block")}, total());
        }
    }
    clips["HealNumber"] = clip(6, places(4), total());
    for (const char* name : {"TouchStart", "TouchStartBattle", "FeverBack", "FeverFront"}) {
        clips[name] = clip(8, {image("face", "block")}, inLoopOut());
    }
    clips["BattleTurn"] = clip(6, {nested("turn_mc", "Digit"), nested("max_turn_mc", "Digit", 40)}, total());
    for (const char* name : {"BossAlert", "BattleWin", "SkillBom", "DropCBox", "DropRBox", "DropHRBox",
                             "DropSRBox", "DropGold", "DropFriend"}) {
        clips[name] = clip(6, {image("face", "block")}, total());
    }
    for (const char* name : {"DamageCritical", "DamageNormal"}) {
        // A braced list whose items are all pairs starting with a string becomes a Json object, so
        // this gives two named sequences and not an array.
        clips[name] = clip(8, places(4), {{"in", sequence(1, 4)}, {"out", sequence(5, 8)}});
    }
    Json skillSequences;
    // Each level takes four frames, two for "in" and two for the loop. Level 1 has 1 to 2 and 3 to
    // 4, level 3 has 9 to 10 and 11 to 12, which leaves 13 to 15 for the two sequences below.
    for (int n = 1; n <= 3; ++n) {
        skillSequences[std::to_string(n) + "_in"] = sequence(n * 4 - 3, n * 4 - 2);
        skillSequences[std::to_string(n) + "_loop"] = sequence(n * 4 - 1, n * 4, true);
    }
    skillSequences["3_out"] = sequence(13, 14);
    skillSequences["off"] = sequence(15, 15);
    clips["SkillPoint"] = clip(15, {image("face", "block")}, skillSequences);
    clips["SkillButton"] = clip(8, {image("face", "block")}, inLoopOut("tap"));
    // Spheres: a face and a nested clip that runs on its own.
    clips["SphereShine"] = clip(4, {image("face", "digit")});
    // The block region is 40 by 40, so the offset of -20, -20 centres the face on the sphere's
    // origin.
    const Json sphere = {image("face", "block", -20, -20), nested("shine_mc", "SphereShine", 0, 0, true)};
    for (const char* colour : {"Red", "Blue", "Yellow", "Pink", "Purple", "Green"}) {
        // The five sequences cover the 12 frames without gaps or overlaps; a longer one has to
        // push the later ranges and the frame count along.
        clips[std::string(colour) + "Sphere"] = clip(12, sphere,
                                                     {{"in", sequence(1, 3)},
                                                      {"loop", sequence(4, 5, true)},
                                                      {"chain", sequence(6, 7)},
                                                      {"chain_loop", sequence(8, 9, true)},
                                                      {"combo", sequence(10, 12)}});
    }
    for (const char* kind : {"Change", "Fever", "Heal", "Time"}) {
        clips[std::string(kind) + "Sphere"] = clip(8, sphere, inLoopOut("tap"));
    }
    // Figures' badges and the enemy's attack counter, whose digit shows a one-frame sequence.
    for (const char* colour : {"Red", "Blue", "Yellow", "Pink", "Purple", "Green"}) {
        clips[std::string("Leader") + colour] = clip(1, {image("face", "digit")});
        clips[std::string("Chara") + colour] = clip(1, {image("face", "digit")});
    }
    // The counter digit carries each name twice, as a label and as a sequence: "number7" is a
    // label on frame 8 and a sequence from 8 to 8.
    Json countSequences;
    for (int d = 0; d <= 9; ++d) {
        countSequences["number" + std::to_string(d)] = sequence(d + 1, d + 1);
    }
    clips["AttackCountNumber"] = clip(10, {image("face", "digit")}, countSequences, digitLabels);
    clips["AttackCount"] = clip(1, {nested("number_mc", "AttackCountNumber")});
    // The puzzle's large countdown digit: "none", then "number1" to "number5".
    Json countdownLabels = {{"none", 1}};
    // Frame 1 is taken by "none", so "number1" is frame 2 and "number5" is frame 6, the clip's
    // last.
    for (int d = 1; d <= 5; ++d) {
        countdownLabels["number" + std::to_string(d)] = d + 1;
    }
    clips["LastCount"] = clip(6, {image("face", "digit")}, Json::object(), countdownLabels);

    Json regions = {{"bar", {{"x", 0}, {"y", 0}, {"w", 384}, {"h", 16}}},
                    {"block", {{"x", 0}, {"y", 16}, {"w", 40}, {"h", 40}}},
                    {"digit", {{"x", 40}, {"y", 16}, {"w", 16}, {"h", 20}}},
                    {"Color0xFF000000", {{"x", 64}, {"y", 16}, {"w", 4}, {"h", 4}}},
                    {"NormalSlashTex", {{"x", 68}, {"y", 16}, {"w", 8}, {"h", 20}}},
                    {"ChainElementTex", {{"x", 76}, {"y", 16}, {"w", 8}, {"h", 4}}},
                    {"BgPuzzleTex", {{"x", 84}, {"y", 16}, {"w", 32}, {"h", 32}}}};
    // These regions are named in the timeline's own list; "bar", "block" and "digit" are used
    // through the clips' images and are left out.
    Json listed = {"Color0xFF000000", "NormalSlashTex", "ChainElementTex", "BgPuzzleTex"};
    std::vector<std::string> sparks = {"battle_sphere_eff_white01_tex", "battle_sphere_eff_white02_tex"};
    for (const char* colour : {"Red", "Blue", "Yellow", "Pink", "Purple", "Green"}) {
        sparks.push_back(std::string(colour) + "AttackTex");
    }
    // All sparks share one 8 by 8 rectangle, with the pivot at 4, 4 in its middle.
    for (const auto& spark : sparks) {
        regions[spark] = {{"x", 56}, {"y", 16}, {"w", 8}, {"h", 8}, {"pivotX", 4}, {"pivotY", 4}};
        listed.push_back(spark);
    }
    // The image name has to match the PNG file that ChainBattleBundle writes next to the
    // description.
    Json atlas = {{"image", "chain_battle.png"},
                  {"scale", 1},
                  {"contentScaleFactor", 1},
                  {"width", 400},
                  {"height", 64},
                  {"regions", regions}};
    Json bundle = {{"format", "vesk-timeline-bundle"},
                   {"version", 1},
                   {"frameRate", 30},
                   {"atlases", Json::array({atlas})},
                   {"timelines", {{"chain_battle", {{"regions", listed}, {"clips", clips}}}}}};
    return bundle.dump();
}

// Red bar, white block, grey digit face, white spark, black swatch, yellow slash, blue brush,
// dark blue puzzle background.
inline engine::Pixels atlasPixels()
{
    // The buffer starts as zeros, so areas that no fill covers stay fully transparent.
    engine::Pixels atlas{400, 64, std::vector<std::uint8_t>(400 * 64 * 4, 0)};
    // Colours are written as 0xRRGGBBAA. Nothing is clipped, so a rectangle has to lie inside the
    // 400 by 64 picture. The pixel at 40, 16 starts at byte (16 * 400 + 40) * 4 = 25760.
    const auto fill = [&](int x0, int y0, int w, int h, std::uint32_t rgba) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                auto* p = &atlas.rgba[static_cast<std::size_t>((y * 400 + x) * 4)];
                p[0] = static_cast<std::uint8_t>(rgba >> 24);
                p[1] = static_cast<std::uint8_t>(rgba >> 16);
                p[2] = static_cast<std::uint8_t>(rgba >> 8);
                p[3] = static_cast<std::uint8_t>(rgba);
            }
        }
    };
    // The rectangles do not overlap, so the order of the fills does not matter.
    fill(0, 0, 384, 16, 0xE03030FF);
    fill(0, 16, 40, 40, 0xFFFFFFFF);
    fill(40, 16, 16, 20, 0x909090FF);
    fill(56, 16, 8, 8, 0xFFFFFFFF);
    fill(64, 16, 4, 4, 0x000000FF);
    fill(68, 16, 8, 20, 0xF0D020FF);
    fill(76, 16, 8, 4, 0x40C0FFFF);
    fill(84, 16, 32, 32, 0x203060FF);
    return atlas;
}

} // namespace battlebundle

// Writes the bundle (or another description on the same atlas) under a fresh temporary folder,
// removed again with the object.
class ChainBattleBundle {
public:
    // The folder name joins the process id and this object's address, which keeps parallel test
    // processes and objects alive at the same time apart.
    explicit ChainBattleBundle(engine::Renderer& renderer,
                               const std::string& description = battlebundle::description())
        : dir_(std::filesystem::temp_directory_path() /
               ("vesk-battle-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this))))
    {
        std::filesystem::create_directories(dir_);
        // The temporary stream is closed at the end of this statement, so the text is complete on
        // disk before the converter opens it.
        std::ofstream(dir_ / "chain_battle.tlb") << description;
        engine::PngFile::write(dir_ / "chain_battle.png", battlebundle::atlasPixels());
        engine::BundleConverter converter(engine::BundleConverter::defaultLookup(renderer));
        converter.convert(dir_ / "chain_battle.tlb");
        // The result may take some frames to appear, so the converter is advanced by at most four
        // steps of 1/30 second. If there is still no bundle, bundle_ stays empty and nothing is
        // raised here.
        for (int frame = 0; frame < 4 && !converter.bundle(); ++frame) {
            converter.advanceTime(1.0 / 30);
        }
        bundle_ = converter.bundle();
    }
    ~ChainBattleBundle() { std::filesystem::remove_all(dir_); }
    // A copy would name the same folder, and the first of the two to be destroyed would delete it
    // for both.
    ChainBattleBundle(const ChainBattleBundle&) = delete;
    ChainBattleBundle& operator=(const ChainBattleBundle&) = delete;

    // The reference is valid as long as this object; copy the pointer to keep the bundle longer.
    [[nodiscard]] const std::shared_ptr<engine::TimelineBundle>& bundle() const { return bundle_; }

private:
    std::filesystem::path dir_;
    std::shared_ptr<engine::TimelineBundle> bundle_;
};

} // namespace vesk::testing
