/*
 * Loads a story from a plain or compressed file and answers lookups over what was read. The file
 * loaders bring the bytes into memory and pass them with the story's URL to ScenarioReader, which
 * creates the Scenario and fills it. The constructor derives just the id, the folder and the
 * location from that URL. Names turn into paths through the location, which gives none for a
 * refused name, and the code here then treats the file as missing.
 */
#include "vesk/adventure/scenario/Scenario.hpp"

#include "vesk/adventure/scenario/ScenarioReader.hpp"
#include "vesk/common/utils/NativeFileUtil.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/IAssetManager.hpp"
#include "vesk/utils/StringUtil.hpp"

#include "engine/app/Error.hpp"
#include "native/common/Bytes.hpp"

#include <fstream>
#include <iterator>
#include <optional>

namespace vesk::adventure::scenario {
namespace {

using Kind = ResourceNode::Kind;

// Cuts the first ".xml" out of the base name: "ch1.xml" gives "ch1", but "ch1.xmlz" would give
// "ch1z", so compressed files must arrive here without their "z".
std::string scenarioId(const std::string& url)
{
    std::string name = utils::StringUtil::basename(url);
    if (const auto xml = name.find(Scenario::SUFFIX); xml != std::string::npos) {
        name.erase(xml, std::char_traits<char>::length(Scenario::SUFFIX));
    }
    return name;
}

// A file that cannot be opened gives none; an empty one gives an empty buffer, which is not the
// same.
std::optional<native::Bytes> readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    native::Bytes bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

native::Bytes readOrFail(const std::filesystem::path& file)
{
    auto bytes = readFile(file);
    if (!bytes) {
        throw engine::Error("Scenario file not found: " + file.string());
    }
    // The optional's content is not a local variable, so without the move the whole file would be
    // copied.
    return std::move(*bytes);
}

bool isFile(const std::string& path)
{
    // With an error code the test does not throw; a path that cannot be examined counts as no
    // file.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

// location_ is built from baseDir, which works because the class declares baseDir earlier and
// members are initialised in that order.
Scenario::Scenario(const std::string& url, const std::string& resourceRoot)
    : id(scenarioId(url)), baseDir(utils::StringUtil::dirname(url)),
      location_(detail::ScenarioLocation::of(baseDir, resourceRoot))
{
}

Scenario::Ptr Scenario::loadFromXML(const pugi::xml_node& root, const std::string& url)
{
    return ScenarioReader::read(root, url, utils::AssetUtil::resDir());
}

Scenario::Ptr Scenario::loadFromXML(const pugi::xml_node& root, const std::string& url,
                                    const std::string& resourceRoot)
{
    return ScenarioReader::read(root, url, resourceRoot);
}

Scenario::Ptr Scenario::loadPlainFromFile(const std::filesystem::path& file)
{
    // Not const, because readBuffer parses inside this buffer and overwrites it. The model keeps
    // its own strings, so the bytes may go when this returns.
    native::Bytes bytes = readOrFail(file);
    return ScenarioReader::readBuffer(bytes.data(), bytes.size(), file.string(), utils::AssetUtil::resDir());
}

Scenario::Ptr Scenario::loadCompressedFromFile(const std::filesystem::path& file)
{
    const std::string url = file.string();
    native::Bytes plain = common::NativeFileUtil::readZBytes(readOrFail(file), url);
    // "/a/ch1.xmlz" becomes "/a/ch1.xml", from which the constructor gets the id "ch1".
    const std::string plainUrl = url.ends_with('z') ? url.substr(0, url.size() - 1) : url;
    return ScenarioReader::readBuffer(plain.data(), plain.size(), plainUrl, utils::AssetUtil::resDir());
}

Scenario::Ptr Scenario::loadRelativePath(const std::string& baseDir, const std::string& scenarioId)
{
    const auto location = detail::ScenarioLocation::of(baseDir, utils::AssetUtil::resDir());
    const auto plain = location.resolve(scenarioId + SUFFIX);
    // The compressed form is looked for first, so where both exist the plain one is not read. Its
    // path is the resolved plain path plus "z", so the confinement is tested once for both.
    if (plain && isFile(*plain + "z")) {
        return loadCompressedFromFile(*plain + "z");
    }
    if (!plain || !isFile(*plain)) {
        // A refused name has no resolved path, so the message falls back to the plain joined one.
        throw engine::Error("Scenario file not found: " + plain.value_or(baseDir + scenarioId + SUFFIX));
    }
    return loadPlainFromFile(*plain);
}

// The pointer leads into scenes, so it holds only as long as the Scenario lives.
const SceneNode* Scenario::firstScene() const
{
    return scenes.empty() ? nullptr : &scenes.front();
}

const SceneNode* Scenario::findSceneById(const std::string& sceneId) const
{
    // Scene ids are not checked for duplicates; the first in document order is found.
    for (const SceneNode& scene : scenes) {
        if (scene.id == sceneId) {
            return &scene;
        }
    }
    return nullptr;
}

template <typename Node>
std::shared_ptr<const Node> Scenario::findTopLevel(Kind kind, const std::string& nodeId) const
{
    for (const auto& node : resources) {
        // The kind is compared as well as the id, so a cast and an avatar may share an id. It also
        // makes the cast below valid, provided callers pair Node with its own kind.
        if (node->kind() == kind && node->id == nodeId) {
            return std::static_pointer_cast<const Node>(node);
        }
    }
    return nullptr;
}

std::shared_ptr<const CastNode> Scenario::findCastById(const std::string& castId) const
{
    return findTopLevel<CastNode>(Kind::Cast, castId);
}

std::shared_ptr<const AvatarNode> Scenario::findAvatarById(const std::string& avatarId) const
{
    return findTopLevel<AvatarNode>(Kind::Avatar, avatarId);
}

std::shared_ptr<const EffectNode> Scenario::findEffectById(const std::string& effectId) const
{
    return findTopLevel<EffectNode>(Kind::Effect, effectId);
}

std::vector<std::shared_ptr<const AnimationNode>> Scenario::getAnimations() const
{
    std::vector<std::shared_ptr<const AnimationNode>> animations;
    const auto take = [&animations](const std::shared_ptr<const ResourceNode>& node) {
        if (node->isAnimation()) {
            animations.push_back(std::static_pointer_cast<const AnimationNode>(node));
        }
    };
    for (const auto& node : resources) {
        if (node->kind() == Kind::Effect) {
            // Goes one level down: an effect inside an effect is no animation, so take drops it
            // together with its children.
            for (const auto& child : static_cast<const EffectNode&>(*node).children) {
                take(child);
            }
        } else {
            take(node);
        }
    }
    return animations;
}

std::vector<std::shared_ptr<const AvatarNode>> Scenario::getAvatars() const
{
    std::vector<std::shared_ptr<const AvatarNode>> avatars;
    for (const auto& node : resources) {
        if (node->kind() == Kind::Avatar) {
            avatars.push_back(std::static_pointer_cast<const AvatarNode>(node));
        }
    }
    return avatars;
}

std::optional<std::string> Scenario::resolvePath(const std::string& path) const
{
    return location_.resolve(path);
}

void Scenario::enqueue(utils::IAssetManager& assets, const ResourceNode& node) const
{
    if (auto file = resolvePath(node.src)) {
        // The id is the key under which ScenarioProjectPlan::of later asks the store for the XML.
        assets.enqueueWithName(std::move(*file), node.id);
    }
}

void Scenario::enqueueAssets(utils::IAssetManager& assets) const
{
    for (const auto& node : resources) {
        if (node->kind() == Kind::Effect) {
            for (const auto& child : static_cast<const EffectNode&>(*node).children) {
                // A background declared inside an effect is not queued, unlike one at the top
                // level.
                if (child->isAnimation() || child->kind() == Kind::Sound) {
                    enqueue(assets, *child);
                }
            }
        } else if (node->kind() != Kind::Avatar) {
            enqueue(assets, *node);
        }
    }
}

std::string Scenario::toString() const
{
    return "Scenario{id:" + id + ",title:" + title + ",version:" + std::to_string(version) + "}";
}

} // namespace vesk::adventure::scenario
