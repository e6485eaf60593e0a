#pragma once
// One story as read from its scenario file: the files it needs, its scenes and, per animation
// id, the animes its steps play. Built once by the reader, then only read.
//
// Names in the file ("src", the scenario part of a jump) resolve against the file's folder. They
// may use "." and "..", but never lead out of the resource directory (out of the file's own
// folder when the file lies elsewhere): such a name resolves to none and loads as missing.

#include "vesk/adventure/scenario/AvatarNode.hpp"
#include "vesk/adventure/scenario/EffectNode.hpp"
#include "vesk/adventure/scenario/ResourceNode.hpp"
#include "vesk/adventure/scenario/SceneNode.hpp"
#include "vesk/adventure/scenario/detail/ScenarioLocation.hpp"
#include "vesk/common/display/IPathResolver.hpp"

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::adventure::scenario {

class Scenario final : public common::IPathResolver {
public:
    static constexpr const char* SUFFIX = ".xml";
    using Ptr = std::shared_ptr<const Scenario>;
    using Resources = std::vector<std::shared_ptr<const ResourceNode>>;
    using AnimeLists = std::map<std::string, std::vector<std::string>>;

    // url is the file's ".xml" form; its names stay inside resourceRoot when the file lies in it.
    Scenario(const std::string& url, const std::string& resourceRoot);

    // From a parsed document's root element, confined to the resource directory.
    [[nodiscard]] static Ptr loadFromXML(const pugi::xml_node& root, const std::string& url);
    [[nodiscard]] static Ptr loadFromXML(const pugi::xml_node& root, const std::string& url,
                                         const std::string& resourceRoot);
    // Blocking reads of one file; a file that cannot be read is "Scenario file not found: " + path.
    [[nodiscard]] static Ptr loadPlainFromFile(const std::filesystem::path& file);
    // A "z" container that is not sound is "Invalid file format: " + path. The model's URL is the
    // ".xml" form, so both forms give the same id.
    [[nodiscard]] static Ptr loadCompressedFromFile(const std::filesystem::path& file);
    // scenarioId (a path without suffix) next to baseDir: its ".xmlz" form when present, else its
    // ".xml" form; neither, or a refused path, is "Scenario file not found: " + the ".xml" URL.
    [[nodiscard]] static Ptr loadRelativePath(const std::string& baseDir, const std::string& scenarioId);

    // Null when the scenario has no scenes.
    [[nodiscard]] const SceneNode* firstScene() const;
    [[nodiscard]] const SceneNode* findSceneById(const std::string& sceneId) const;
    // The first top-level declaration of that kind and id; children of effects are not searched.
    [[nodiscard]] std::shared_ptr<const CastNode> findCastById(const std::string& castId) const;
    [[nodiscard]] std::shared_ptr<const AvatarNode> findAvatarById(const std::string& avatarId) const;
    [[nodiscard]] std::shared_ptr<const EffectNode> findEffectById(const std::string& effectId) const;
    // Animations and casts in declaration order, an effect's own at the effect's place.
    [[nodiscard]] std::vector<std::shared_ptr<const AnimationNode>> getAnimations() const;
    [[nodiscard]] std::vector<std::shared_ptr<const AvatarNode>> getAvatars() const;

    // The file a name of this scenario stands for, or none when it would leave the confinement.
    [[nodiscard]] std::optional<std::string> resolvePath(const std::string& path) const override;
    // Queues casts, sounds, animations and backgrounds, and the casts, sounds and animations of
    // effects, each under its id in declaration order; avatars and refused names queue nothing.
    void enqueueAssets(utils::IAssetManager& assets) const;

    // "Scenario{id:a,title:b,version:1}".
    [[nodiscard]] std::string toString() const;

    // The file's base name without its first ".xml".
    std::string id;
    std::string title;
    std::string comment;
    std::int32_t version = 0;
    // The URL up to and including its last "/".
    std::string baseDir;
    Resources resources;
    std::vector<SceneNode> scenes;
    // Per cast or animation id, the animes that steps play, in order of first use.
    AnimeLists usedAnimesByCastId;

private:
    template <typename Node>
    [[nodiscard]] std::shared_ptr<const Node> findTopLevel(ResourceNode::Kind kind,
                                                           const std::string& id) const;
    void enqueue(utils::IAssetManager& assets, const ResourceNode& node) const;

    detail::ScenarioLocation location_;
};

} // namespace vesk::adventure::scenario
