/*
 * Builds a small figure out of one table of ten parts, whose order ties everything together: it
 * gives the part indices and map ids in the pack's XML and the order of the project's cell maps.
 * buildBase parses that XML and makes one flat texture per part through the backend it is given,
 * while writePictures puts the pictures to swap in on disk. A picture's colour follows from its
 * file name alone, so a rendered pixel tells which picture is on show. The counting backend can be
 * passed to buildBase to see which textures outlive their use.
 */
#pragma once
// The sample avatar scene shared by the avatar tests and benchmarks: the AVATAR pack (one anime
// "wait" with the labels wait_start 0, smile_start 5, walk_start 10 and walk_loop 20, and ten
// swappable cell maps; the story's face labels surprise 21, despair 22, anger 23, impatience 24
// and love 25 on request), the flat one-colour pictures of the six characters and of the sample
// clothes written as RQZ files, the base project built in memory with character 1's head and body,
// and a texture backend that counts the textures still alive.

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/ITextureBackend.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Texture.hpp"
#include "native/nativeutil/RqzContainer.hpp"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk::testing::avatar {

// One swappable part of the figure: its cell map, where it sits and how big its picture is.
struct Part {
    // The part's name in the pack; the cell map below is the key by which pictures find their
    // size.
    const char* part;
    const char* map;
    // Left, top, width and height, with y growing downwards from the top of the head; the head
    // item starts at -6, above it.
    int x, y, w, h;
};

// Drawing order: body, clothes, arm, head and the head's items on top.
inline const std::vector<Part>& parts()
{
    // A part's position here is its mapId, and one more than that is its arrayIndex, because the
    // root part takes 0. Built once and kept for the whole run, so references into it stay valid.
    static const std::vector<Part> all{
        {"body", "avatar_body", 0, 32, 32, 64},
        {"under", "cl_blank_under", 0, 64, 32, 24},
        {"up", "cl_blank_up", 0, 36, 32, 30},
        {"arm", "cl_blank_arm_item", 26, 40, 10, 28},
        {"head", "avatar_head", 0, 0, 32, 32},
        {"face", "cl_blank_face_item", 8, 14, 16, 8},
        {"mouth", "cl_blank_mouth_item", 12, 24, 8, 4},
        {"glasses", "cl_blank_glasses_item", 4, 10, 24, 6},
        {"pierce", "cl_blank_pierce_item", 0, 18, 4, 6},
        {"headItem", "cl_blank_head_item", 0, -6, 32, 10},
    };
    return all;
}

inline const Part& partOf(const std::string& map)
{
    // Compares text, not pointers, because map is a std::string. Each map name occurs once in the
    // table, so the first match is the only one.
    for (const auto& part : parts()) {
        if (map == part.map) {
            return part;
        }
    }
    // The unknown name becomes the exception's message, so a misspelt map shows up in the test
    // output.
    throw std::out_of_range(map);
}

// The items by slot, as pictures under "common/image/clothes/".
inline constexpr std::array<const char*, 8> ITEM_FILES{"up_01",      "under_01",  "head_01",  "face_01",
                                                       "glasses_01", "pierce_01", "mouth_01", "arm_01"};

inline std::string packXml(bool storyFaces = false)
{
    std::ostringstream xml;
    // The root is index 0 with parent -1 and has no picture. The other parts name it as their
    // parent, so moving the root moves the whole figure.
    xml << "<SpriteAnimePack><name>avatar_party</name><Model><partList>"
        << "<value><name>root</name><arrayIndex>0</arrayIndex><parentIndex>-1</parentIndex><type>null</type>"
           "<show>1</show><alphaBlendType>mix</alphaBlendType></value>";
    int index = 1;
    for (const auto& part : parts()) {
        xml << "<value><name>" << part.part << "</name><arrayIndex>" << index++
            << "</arrayIndex><parentIndex>0</parentIndex><type>normal</type><show>1</show>"
               "<alphaBlendType>mix</alphaBlendType></value>";
    }
    xml << "</partList></Model><animeList><anime><name>wait</name><settings><fps>30</fps><frameCount>30"
           "</frameCount><sortMode>prio</sortMode><canvasSize>64 128</canvasSize><pivot>0 "
           "0</pivot></settings>"
           "<labels><value><name>wait_start</name><time>0</time></value><value><name>smile_start</name>"
           "<time>5</time></value><value><name>walk_start</name><time>10</time></value><value><name>walk_loop"
           "</name><time>20</time></value>";
    if (storyFaces) {
        // Starts right behind walk_loop at 20, so the five labels take frames 21 to 25, within the
        // 30 frames of the anime.
        int frame = 21;
        for (const char* face : {"surprise", "despair", "anger", "impatience", "love"}) {
            xml << "<value><name>" << face << "</name><time>" << frame++ << "</time></value>";
        }
    }
    // Only the root is animated: it stays at 0 up to frame 10, reaches -4 at frame 15 and is back
    // at 0 at frame 20, so the movement lies between walk_start and walk_loop.
    xml << "</labels><partAnimes>"
        << "<partAnime><partName>root</partName><attributes><attribute tag=\"POSY\"><key time=\"0\"><value>0"
           "</value></key><key time=\"10\"><value>0</value></key><key time=\"15\"><value>-4</value></key>"
           "<key time=\"20\"><value>0</value></key></attribute></attributes></partAnime>";
    // Counts from 0, unlike arrayIndex above, because it is a position in the cellmapNames list
    // written at the end.
    int mapId = 0;
    // The table gives the top left corner with y downwards, the pack wants the centre with y
    // upwards. The arm at 26, 40 with size 10 by 28 gets POSX 26 + 5 = 31 and POSY -(40 + 14) =
    // -54. Dividing by 2.0 keeps the half of an odd size.
    for (const auto& part : parts()) {
        // Cell pivots are fractions around the centre: place the centre of the picture.
        xml << "<partAnime><partName>" << part.part << "</partName><attributes>"
            << "<attribute tag=\"CELL\"><key time=\"0\"><value><mapId>" << mapId++ << "</mapId><name>"
            << part.map << "</name></value></key></attribute>"
            << "<attribute tag=\"POSX\"><key time=\"0\"><value>" << part.x + part.w / 2.0
            << "</value></key></attribute>"
            << "<attribute tag=\"POSY\"><key time=\"0\"><value>" << -(part.y + part.h / 2.0)
            << "</value></key></attribute>"
            << "<attribute tag=\"HIDE\"><key time=\"0\"><value>0</value></key></attribute>"
            << "</attributes></partAnime>";
    }
    xml << "</partAnimes></anime></animeList><cellmapNames>";
    // Has to run in the same order as the mapId loop: body is mapId 0 and so comes first here.
    for (const auto& part : parts()) {
        xml << "<value>" << part.map << ".ssce</value>";
    }
    xml << "</cellmapNames></SpriteAnimePack>";
    return xml.str();
}

// 0xAARRGGBB of each picture by file base name; heads and bodies differ by character, items by
// slot, and the base project's blank items are transparent.
inline std::uint32_t pictureColor(const std::string& file)
{
    static const std::map<std::string, std::uint32_t> colors{{"avatar_head_ch01", 0xFFF0C8A0},
                                                             {"avatar_body_ch01", 0xFF4060C0},
                                                             {"avatar_head_ch02", 0xFFE0B090},
                                                             {"avatar_body_ch02", 0xFF40A060},
                                                             {"avatar_head_ch03", 0xFFD0A080},
                                                             {"avatar_body_ch03", 0xFFA04040},
                                                             {"avatar_head_ch04", 0xFFC09070},
                                                             {"avatar_body_ch04", 0xFF8040A0},
                                                             {"avatar_head_ch05", 0xFFB08060},
                                                             {"avatar_body_ch05", 0xFF40A0A0},
                                                             {"avatar_head_ch06", 0xFFA07050},
                                                             {"avatar_body_ch06", 0xFFA0A040},
                                                             {"avatar_head_blank", 0xFFFFFFFF},
                                                             {"avatar_body_blank", 0xFFF0F0F0},
                                                             {"avatar_body_black_ch00", 0xFF000000},
                                                             {"up_01", 0xFFFF2020},
                                                             {"under_01", 0xFF2020FF},
                                                             {"head_01", 0xFFFFD700},
                                                             {"face_01", 0xFFFF80C0},
                                                             {"glasses_01", 0xFF202020},
                                                             {"pierce_01", 0xFF00FFFF},
                                                             {"mouth_01", 0xFFC00000},
                                                             {"arm_01", 0xFF00C000},
                                                             {"set_01_up", 0xFFFF8000},
                                                             {"set_01_under", 0xFF804000}};
    const auto found = colors.find(file);
    if (found != colors.end()) {
        return found->second;
    }
    // A name outside the table raises no error: black heads share one dark grey whatever their
    // number, and anything else is fully transparent. The blank items rely on this, but a new
    // picture without an entry will be invisible too.
    return file.starts_with("avatar_head_black_") ? 0xFF101010 : 0x00000000;
}

// BGRA bytes of a picture of the map's cell size in one colour.
inline std::vector<std::uint8_t> flatBgra(const Part& part, std::uint32_t argb)
{
    // Four bytes per pixel, so the 32 by 64 body takes 8192 bytes.
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(part.w * part.h * 4));
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        // The casts keep the lowest eight bits, so the colour is taken apart from blue up to
        // alpha: 0xFFF0C8A0 is stored as A0 C8 F0 FF.
        bgra[i] = static_cast<std::uint8_t>(argb);
        bgra[i + 1] = static_cast<std::uint8_t>(argb >> 8);
        bgra[i + 2] = static_cast<std::uint8_t>(argb >> 16);
        bgra[i + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
    return bgra;
}

// The picture for a map as an RQZ file at `relative` under the resource directory.
inline void writePicture(const std::filesystem::path& res, const std::string& relative,
                         const std::string& map)
{
    // Looked up first, so an unknown map throws before any folder or file is made.
    const Part& part = partOf(map);
    // The stem drops the folders and the extension: "common/image/clothes/up_01.rqz" is coloured
    // as "up_01".
    const auto bgra = flatBgra(part, pictureColor(std::filesystem::path(relative).stem().string()));
    const auto rqz = native::RqzContainer::write(bgra, static_cast<std::uint32_t>(part.w),
                                                 static_cast<std::uint32_t>(part.h), 1.0F);
    const auto path = res / relative;
    // Does nothing when the folder is already there, so many pictures can go to the same one.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the file can be read
    // as soon as the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(rqz.data()), static_cast<std::streamsize>(rqz.size()));
}

// "blank" for -1, "ch0N" below 10.
inline std::string codeOf(int charId)
{
    // The + binds more tightly than the outer choice, so the number is added only to the "ch"
    // forms: 3 gives "ch03", 12 gives "ch12" and -1 gives plain "blank".
    return charId < 0 ? "blank" : (charId < 10 ? "ch0" : "ch") + std::to_string(charId);
}

// Heads, bodies and black heads of ch01 to ch06, the shared black body, the blank head and body,
// one item per slot and a two-piece set.
inline void writePictures(const std::filesystem::path& res)
{
    for (int id = 1; id <= 6; ++id) {
        const std::string code = codeOf(id);
        writePicture(res, "avatar/image/avatar_head_" + code + ".rqz", "avatar_head");
        writePicture(res, "avatar/image/avatar_body_" + code + ".rqz", "avatar_body");
        // Uses the ordinary head map, so a black head has the same 32 by 32 size and can take the
        // head's place.
        writePicture(res, "avatar/image/avatar_head_black_" + code + ".rqz", "avatar_head");
    }
    writePicture(res, "avatar/image/avatar_body_black_ch00.rqz", "avatar_body");
    writePicture(res, "avatar/image/avatar_head_blank.rqz", "avatar_head");
    writePicture(res, "avatar/image/avatar_body_blank.rqz", "avatar_body");
    // Matched to ITEM_FILES by position, not by the order of parts(): slot 2 pairs head_01 with
    // cl_blank_head_item. A change to one list has to be made in the other.
    static constexpr std::array<const char*, 8> slotMaps{
        "cl_blank_up",           "cl_blank_under",       "cl_blank_head_item",  "cl_blank_face_item",
        "cl_blank_glasses_item", "cl_blank_pierce_item", "cl_blank_mouth_item", "cl_blank_arm_item"};
    for (std::size_t slot = 0; slot < ITEM_FILES.size(); ++slot) {
        writePicture(res, std::string("common/image/clothes/") + ITEM_FILES[slot] + ".rqz", slotMaps[slot]);
    }
    // The set's pieces use the maps of the single up and under items, so they fit the same two
    // slots.
    writePicture(res, "common/image/clothes/set_01_up.rqz", "cl_blank_up");
    writePicture(res, "common/image/clothes/set_01_under.rqz", "cl_blank_under");
}

// The renderer's textures, with every root texture made remembered to count the live ones.
class CountingTextures final : public sspjplayer::ITextureBackend {
public:
    explicit CountingTextures(engine::Renderer& renderer) : real_(renderer) {}

    // The code under test is never told of a lost context here, although restore actions are still
    // passed on to the real backend.
    [[nodiscard]] bool contextLost() const override { return false; }
    [[nodiscard]] int maxTextureSize() const override { return real_.maxTextureSize(); }
    std::shared_ptr<engine::Texture> createTexture(int w, int h, double scale,
                                                   const engine::TextureOptions& options) override
    {
        auto texture = real_.createTexture(w, h, scale, options);
        // Remembers the root and not the returned texture, since the root can be held by others
        // after that one is gone. The sizes are widened before they are multiplied, so a large
        // texture does not overflow int; scale plays no part in the byte count.
        made_.push_back({texture->rootPtr(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4});
        return texture;
    }
    void upload(engine::Texture& texture, std::span<const std::uint8_t> bgra) override
    {
        real_.upload(texture, bgra);
    }
    void uploadAsync(engine::Texture& texture, std::span<const std::uint8_t> bgra,
                     std::function<void(int)> done) override
    {
        real_.uploadAsync(texture, bgra, std::move(done));
    }
    void clear(engine::Texture& texture) override { real_.clear(texture); }
    void setRestoreAction(engine::Texture& texture, std::function<void()> action) override
    {
        real_.setRestoreAction(texture, std::move(action));
    }

    [[nodiscard]] int alive() const
    {
        int count = 0;
        for (const auto& made : made_) {
            // An entry expires when the last owner lets go of the root. A texture that is no
            // longer drawn but still referenced somewhere therefore counts as alive, which is how
            // a leak shows.
            count += made.root.expired() ? 0 : 1;
        }
        return count;
    }
    // The pixel bytes of the live textures.
    [[nodiscard]] std::size_t aliveBytes() const
    {
        std::size_t bytes = 0;
        for (const auto& made : made_) {
            // Entries of released textures stay in the list and add nothing: with a 32 by 64 and a
            // 32 by 32 texture made and the first released, the sum is 4096.
            bytes += made.root.expired() ? 0 : made.bytes;
        }
        return bytes;
    }

private:
    struct Made {
        // Weak, because an owning pointer here would keep each texture alive and the count could
        // never fall.
        std::weak_ptr<engine::ConcreteTexture> root;
        std::size_t bytes;
    };
    sspjplayer::RendererTextureBackend real_;
    // Grows by one with each createTexture call and is never trimmed, so its size is the number
    // made, not the number alive.
    std::vector<Made> made_;
};

// Character 1's head and body and the blank (transparent) items, each with its texture.
inline std::shared_ptr<sspjplayer::Project> buildBase(sspjplayer::ITextureBackend& textures,
                                                      bool storyFaces = false)
{
    auto project = std::make_shared<sspjplayer::Project>("avatar/animation/avatar_party.ssae");
    const std::string xml = packXml(storyFaces);
    pugi::xml_document pack;
    // Trimming strips white space around the text of the elements, so names and numbers are read
    // without it.
    pack.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_trim_pcdata);
    project->animePacks().push_back(sspjplayer::AnimePack::loadXml(pack.document_element()));
    // Adds the cell maps in table order, so that a map's index in the project equals the mapId
    // written by packXml.
    for (const auto& part : parts()) {
        const std::string map = part.map;
        // Only head and body get a coloured picture. The other maps keep their own name, which has
        // no entry in the colour table, so their textures start out transparent.
        const std::string file = map == "avatar_head"   ? "avatar_head_ch01"
                                 : map == "avatar_body" ? "avatar_body_ch01"
                                                        : map;
        auto texture = textures.createTexture(part.w, part.h, 1, engine::TextureOptions{});
        textures.upload(*texture, flatBgra(part, pictureColor(file)));
        // One cell covers the whole texture and bears the map's name, because the CELL keys in the
        // pack ask for it by that name. The two zeros leave the pivot at the centre, matching the
        // centre positions that packXml writes.
        auto cells = std::vector{std::make_shared<sspjplayer::Cell>(
            map, sspjplayer::Rect{0, 0, double(part.w), double(part.h)}, 0.0, 0.0)};
        // The .png path serves only as a name here, as the pixels were uploaded above. The cells
        // are moved, but the texture is passed as it is because the next step needs it again.
        project->cellMaps().push_back(std::make_shared<sspjplayer::CellMap>(
            map, "/avatar/image/" + file + ".png", std::move(cells), texture));
        // Registered with the project as well as with its cell map, so the project knows each
        // texture it has to dispose of.
        project->addDisposable(texture);
    }
    return project;
}

} // namespace vesk::testing::avatar
