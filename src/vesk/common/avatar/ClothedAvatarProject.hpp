#pragma once
// A dressed avatar: the base avatar project with the head and body of one character and the
// items of an outfit swapped into their cell maps. Everything else (packs, parts, the other maps
// and their textures) stays shared with the base project; only the swapped images are read, and
// the composed project owns only the textures its own loads made.

#include "vesk/model/data/CharClothes.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/LoaderOptions.hpp"

#include "engine/display/EventDispatcher.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::sspjplayer {
class CellMap;
class JobManager;
class Project;
} // namespace vesk::sspjplayer

namespace vesk::common {

class ClothedAvatarProject : public std::enable_shared_from_this<ClothedAvatarProject> {
public:
    // The failed job's name, or none on success.
    using Handler =
        std::function<void(ClothedAvatarProject& avatar, const std::optional<std::string>& failedJob)>;

    static constexpr int CHAR_ID_NONE = -1;
    static constexpr const char* HEAD_MAP = "avatar_head";
    static constexpr const char* BODY_MAP = "avatar_body";
    // The cell map of each outfit slot, slot 0 (up) to 7 (arm).
    static constexpr std::array<const char*, model::CharClothes::LIST_LENGTH> SLOT_MAPS{
        "cl_blank_up",           "cl_blank_under",       "cl_blank_head_item",  "cl_blank_face_item",
        "cl_blank_glasses_item", "cl_blank_pierce_item", "cl_blank_mouth_item", "cl_blank_arm_item"};

    // Keeps the outfit by reference (an empty one when null) and a private copy of the options.
    ClothedAvatarProject(const std::shared_ptr<sspjplayer::Project>& baseProject, int charId,
                         std::shared_ptr<model::CharClothes> clothes,
                         const std::shared_ptr<const sspjplayer::LoaderOptions>& loaderOptions,
                         sspjplayer::LoaderContextPtr context);
    ~ClothedAvatarProject();
    ClothedAvatarProject(const ClothedAvatarProject&) = delete;
    ClothedAvatarProject& operator=(const ClothedAvatarProject&) = delete;

    // "blank" for -1, "ch0N" below 10, "chNN" otherwise.
    [[nodiscard]] static std::string charCode(int charId);

    // Composes and loads. The handler runs once on success, or once per failed job; a success
    // without images to read runs it before load returns, failures never do before the cell maps
    // are walked. A later load replaces the handler of a running one.
    void load(Handler handler);
    // Puts a piece or set on the outfit; seen at the next load.
    void changeClothes(const std::shared_ptr<model::ClothesSku>& item);
    // Empties the outfit; seen at the next load.
    void takeOffAll();
    // A new avatar over a copy of the composed project, the same character, a copy of the outfit
    // and the same options (with this avatar's last replacement table); flags at their defaults.
    [[nodiscard]] std::shared_ptr<ClothedAvatarProject> clone() const;
    // Releases the textures this avatar's loads made and forgets the project.
    void dispose();
    // "no clothes", or "up: a, under: b, ..." for the occupied slots.
    [[nodiscard]] std::string describeClothes() const;

    [[nodiscard]] const std::shared_ptr<sspjplayer::Project>& project() const { return project_; }
    [[nodiscard]] int charId() const { return charId_; }
    void setCharId(int charId) { charId_ = charId; }
    [[nodiscard]] const std::shared_ptr<model::CharClothes>& clothes() const { return clothes_; }
    [[nodiscard]] const std::shared_ptr<sspjplayer::LoaderOptions>& loaderOptions() const
    {
        return loaderOptions_;
    }
    [[nodiscard]] bool isLoaded() const { return isLoaded_; }
    [[nodiscard]] bool useBlankBody() const { return useBlankBody_; }
    void setUseBlankBody(bool blank) { useBlankBody_ = blank; }
    // 0 blank, any other value the black silhouette.
    [[nodiscard]] std::uint32_t blankBodyType() const { return blankBodyType_; }
    void setBlankBodyType(std::uint32_t type) { blankBodyType_ = type; }
    [[nodiscard]] bool isAssist() const { return isAssist_; }
    void setIsAssist(bool assist) { isAssist_ = assist; }

private:
    using CellMapList = std::vector<std::shared_ptr<sspjplayer::CellMap>>;

    [[nodiscard]] sspjplayer::LoaderOptions::ReplaceTable buildTable() const;
    void walk(const sspjplayer::LoaderOptions::ReplaceTable& table);
    void succeed(unsigned generation);
    void fail(unsigned generation, const std::string& job);
    void deliver(unsigned generation, const std::optional<std::string>& failedJob);

    std::shared_ptr<sspjplayer::Project> project_;
    // The base project's maps, which every composing load starts from.
    std::shared_ptr<const CellMapList> baseCellMaps_;
    int charId_;
    std::shared_ptr<model::CharClothes> clothes_;
    std::shared_ptr<sspjplayer::LoaderOptions> loaderOptions_;
    sspjplayer::LoaderContextPtr context_;
    bool isLoaded_ = false;
    bool useBlankBody_ = false;
    std::uint32_t blankBodyType_ = 0;
    bool isAssist_ = false;

    Handler handler_;
    std::shared_ptr<sspjplayer::JobManager> jobs_;
    engine::ListenerGroup jobListeners_;
    // Counts loads; events of an earlier load, or of a disposed avatar, are dropped.
    unsigned generation_ = 0;
    bool walking_ = false;
    bool completedInWalk_ = false;
    std::vector<std::string> failedInWalk_;
};

} // namespace vesk::common
