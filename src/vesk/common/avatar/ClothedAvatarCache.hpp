#pragma once
// The composed avatar projects of the six characters (keys 1 to 6) and of the current assist
// friend (key 100), so that the party screens load each dressed avatar once. The cache owns what
// it stores: a project is disposed when its entry is replaced or cleared.

#include <map>
#include <memory>

namespace vesk::sspjplayer {
class Project;
}

namespace vesk::common {

class ClothedAvatarProject;

class ClothedAvatarCache {
public:
    static constexpr int ASSIST_KEY = 100;

    // The process's cache, made on first use.
    static ClothedAvatarCache& instance();

    ClothedAvatarCache() = default;
    ClothedAvatarCache(const ClothedAvatarCache&) = delete;
    ClothedAvatarCache& operator=(const ClothedAvatarCache&) = delete;

    // Every call with a key throws ArgumentError "charId is out of range: " + key for keys other
    // than 1 to 6 and 100.
    [[nodiscard]] std::shared_ptr<sspjplayer::Project> getProject(int charId) const;
    [[nodiscard]] bool hasKey(int charId) const;
    // Disposes the project it replaces, never the one stored.
    void updateProject(int charId, const std::shared_ptr<sspjplayer::Project>& project);
    // Stores a loaded avatar's project under its character; ArgumentError "not loaded project"
    // for one that is not loaded.
    void update(const ClothedAvatarProject& avatar);
    void clear(int charId);
    // The assist first, then 1 to 6.
    void clearAll();

private:
    static void checkKey(int charId);

    std::map<int, std::shared_ptr<sspjplayer::Project>> projects_;
};

} // namespace vesk::common
