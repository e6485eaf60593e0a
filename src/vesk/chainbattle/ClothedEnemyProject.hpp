#pragma once
// The project of one enemy figure id (32 to 37): a copy of the base enemy project sharing its
// animations and unchanged cell maps, with the map "avatar_enemy" read from the id's own texture.
// The copy owns only the textures its own load made.

#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/LoaderOptions.hpp"

#include "engine/display/EventDispatcher.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vesk::sspjplayer {
class JobManager;
class Project;
} // namespace vesk::sspjplayer

namespace vesk::chainbattle {

class ClothedEnemyProject : public std::enable_shared_from_this<ClothedEnemyProject> {
public:
    // The failed job's name, or none on success.
    using Handler = std::function<void(const std::optional<std::string>& failedJob)>;

    // Shows the base project's own texture.
    static constexpr std::int32_t DEFAULT_FACE_ID = 32;
    static constexpr const char* ENEMY_MAP = "avatar_enemy";

    // "/avatar/image/avatar_texture_ch16.rqz" for 33 ... "..._ch12.rqz" for 37; none otherwise.
    [[nodiscard]] static std::optional<std::string> textureOf(std::int32_t enemyId);

    // Throws ArgumentError "project is null" without a base.
    ClothedEnemyProject(const std::shared_ptr<sspjplayer::Project>& baseProject, std::int32_t enemyId,
                        const std::shared_ptr<const sspjplayer::LoaderOptions>& loaderOptions,
                        sspjplayer::LoaderContextPtr context);
    ~ClothedEnemyProject();
    ClothedEnemyProject(const ClothedEnemyProject&) = delete;
    ClothedEnemyProject& operator=(const ClothedEnemyProject&) = delete;

    // Reads the id's texture into the copy. The handler runs once: at once for an id without a
    // texture of its own or a base without the map, else when the job manager reports.
    void load(Handler handler);
    void onLoadComplete();
    void onLoadFailed(const std::string& job);
    // Releases the copy's own textures and drops what is still to come; the base is untouched.
    void dispose();

    [[nodiscard]] const std::shared_ptr<sspjplayer::Project>& project() const { return project_; }
    [[nodiscard]] std::int32_t enemyId() const { return enemyId_; }
    [[nodiscard]] const std::shared_ptr<sspjplayer::LoaderOptions>& loaderOptions() const
    {
        return loaderOptions_;
    }

private:
    void walk(const sspjplayer::LoaderOptions::ReplaceTable& table);
    void deliver(const std::optional<std::string>& failedJob);

    std::shared_ptr<sspjplayer::Project> project_;
    std::int32_t enemyId_;
    std::shared_ptr<sspjplayer::LoaderOptions> loaderOptions_;
    sspjplayer::LoaderContextPtr context_;
    Handler handler_;
    std::shared_ptr<sspjplayer::JobManager> jobs_;
    engine::ListenerGroup jobListeners_;
    // Reports that come while the maps are walked wait for the walk's end.
    bool walking_ = false;
    bool completedInWalk_ = false;
    std::optional<std::string> failedInWalk_;
};

} // namespace vesk::chainbattle
