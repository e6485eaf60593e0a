/*
 * Chains layers over separate asset managers, so that a child can use what its parents loaded and
 * be disposed without touching them. Adding, queueing and removing act on the own manager or
 * project table; reading tries the own layer first and then calls the same method of the parent,
 * which repeats this up to the root. The owner has to call dispose(), as the destructor doesn't.
 */
#include "vesk/common/display/LayeredAssets.hpp"

#include "vesk/common/display/DummyAssetManager.hpp"
#include "vesk/metrics/TimingMetrics.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/display/TextureAtlas.hpp"

namespace vesk::common {
namespace {

AssetServices servicesOf(const std::shared_ptr<IAssets>& parent)
{
    // A parent of another kind, or none, gives default services.
    if (const auto* layered = dynamic_cast<const LayeredAssets*>(parent.get())) {
        return layered->services();
    }
    return {};
}

} // namespace

// The parent is copied, not moved, because servicesOf() reads it in the same call and the order of
// arguments is not fixed.
LayeredAssets::LayeredAssets(std::shared_ptr<IAssets> parent) : LayeredAssets(parent, servicesOf(parent)) {}

// The depth is read from the member, as the parameter has been moved from by then.
LayeredAssets::LayeredAssets(std::shared_ptr<IAssets> parent, AssetServices services)
    : parent_(std::move(parent)), layerNum_(parent_ ? parent_->layerNum() + 1 : 0),
      services_(std::move(services)), manager_(std::make_shared<CustomAssetManager>(services_))
{
    manager_->verbose = true;
    if (const auto* layered = dynamic_cast<const LayeredAssets*>(parent_.get())) {
        pathResolver_ = layered->pathResolver_;
    }
}

LayeredAssets::~LayeredAssets() = default;

std::string LayeredAssets::enqueueWithName(Asset asset, const std::optional<std::string>& name,
                                           std::shared_ptr<const engine::TextureOptions> /*options*/)
{
    // The name comes from the path as the caller wrote it, before the resolver changes it. A name
    // already present in this layer or a parent is returned without queueing anything.
    const std::string used = name ? *name : DummyAssetManager::shared().getName4Object(asset);
    if (hasAssetName(used)) {
        return used;
    }
    if (const auto* text = std::get_if<std::string>(&asset); text && pathResolver_) {
        asset = pathResolver_(*text);
    }
    return manager_->enqueueWithName(std::move(asset), used);
}

bool LayeredAssets::ownHas(const std::string& name) const
{
    return manager_->getTexture(name) || manager_->getSound(name) || manager_->getTextureAtlas(name) ||
           manager_->getXml(name) || manager_->hasObject(name) || manager_->getByteArray(name);
}

bool LayeredAssets::hasAssetName(const std::string& name) const
{
    return ownHas(name) || (parent_ && parent_->hasAssetName(name));
}

void LayeredAssets::loadQueue(Progress onProgress)
{
    if (!timing_) {
        manager_->loadQueue(std::move(onProgress));
        return;
    }
    timing_->start();
    manager_->loadQueue([timing = timing_, onProgress = std::move(onProgress)](double ratio) {
        // The timing is sent before the callback runs, so the callback's own work isn't measured.
        // The captured pointer keeps this load's timing even if setTimingMetrics() is called
        // meanwhile.
        if (ratio >= 1.0) {
            timing->stopAndSend();
        }
        if (onProgress) {
            onProgress(ratio);
        }
    });
}

LayeredAssets::XmlPtr LayeredAssets::getXml(const std::string& name) const
{
    auto own = manager_->getXml(name);
    return own || !parent_ ? own : parent_->getXml(name);
}

LayeredAssets::TexturePtr LayeredAssets::getTexture(const std::string& name) const
{
    auto own = manager_->getTexture(name);
    return own || !parent_ ? own : parent_->getTexture(name);
}

std::vector<LayeredAssets::TexturePtr> LayeredAssets::getTextures(const std::string& prefix,
                                                                  std::vector<TexturePtr> result) const
{
    result = manager_->getTextures(prefix, std::move(result));
    // One own match hides all the parent's textures with the prefix; the layers are not merged.
    if (result.empty() && parent_) {
        return parent_->getTextures(prefix, std::move(result));
    }
    return result;
}

LayeredAssets::BytesPtr LayeredAssets::getByteArray(const std::string& name) const
{
    auto own = manager_->getByteArray(name);
    return own || !parent_ ? own : parent_->getByteArray(name);
}

LayeredAssets::SoundPtr LayeredAssets::getSound(const std::string& name) const
{
    auto own = manager_->getSound(name);
    return own || !parent_ ? own : parent_->getSound(name);
}

void LayeredAssets::addObject(const std::string& name, Object object)
{
    manager_->addObject(name, std::move(object));
}

LayeredAssets::Object LayeredAssets::getObject(const std::string& name) const
{
    // Asks for presence, not for the value, so a stored empty object also hides the parent's.
    if (manager_->hasObject(name)) {
        return manager_->getObject(name);
    }
    return parent_ ? parent_->getObject(name) : Object{};
}

// Changes the own layer only. The first kind that matches ends the search: if a texture and a
// sound share a name, the first call removes the texture and a second one the sound. The asset is
// fetched before its removal so that it can be returned; an empty result means that nothing was
// found.
LayeredAssets::RemovedAsset LayeredAssets::removeAsset(const std::string& name, bool dispose)
{
    if (auto texture = manager_->getTexture(name)) {
        manager_->removeTexture(name, dispose);
        return texture;
    }
    if (auto sound = manager_->getSound(name)) {
        manager_->removeSound(name);
        return sound;
    }
    if (auto atlas = manager_->getTextureAtlas(name)) {
        manager_->removeTextureAtlas(name, dispose);
        return atlas;
    }
    if (auto xml = manager_->getXml(name)) {
        manager_->removeXml(name, dispose);
        return xml;
    }
    if (manager_->hasObject(name)) {
        Object object = manager_->getObject(name);
        manager_->removeObject(name);
        return object;
    }
    if (auto bytes = manager_->getByteArray(name)) {
        manager_->removeByteArray(name, dispose);
        return bytes;
    }
    return {};
}

void LayeredAssets::dispose()
{
    if (disposed_) {
        return;
    }
    // Set before the work, so a repeated or nested call does nothing.
    disposed_ = true;
    if (services_.trace) {
        std::string line = "LayeredAssets#dispose(), layerNum: " + std::to_string(layerNum_);
        if (debugName) {
            line += " , debugName: " + *debugName;
        }
        services_.trace(line);
    }
    manager_->purge();
    // Moved out first, so the layer no longer lists the projects while they are being disposed.
    const ProjectMap projects = std::move(projects_);
    projects_.clear();
    sspjplayer::SspjLoaderManager::disposeResult(projects);
}

LayeredAssets::ProjectMap LayeredAssets::getAllProjects() const
{
    if (!parent_) {
        return projects_;
    }
    // Own entries are written over the parent's: parent A, B and own B, C give A from the parent
    // and B, C from here.
    ProjectMap all = parent_->getAllProjects();
    for (const auto& [id, project] : projects_) {
        all.insert_or_assign(id, project);
    }
    return all;
}

void LayeredAssets::addAllProject(const ProjectMap& projects)
{
    for (const auto& [id, project] : projects) {
        addProject(id, project);
    }
}

void LayeredAssets::addProject(const std::string& id, ProjectPtr project)
{
    projects_.insert_or_assign(id, std::move(project));
}

LayeredAssets::ProjectPtr LayeredAssets::getProject(const std::string& id) const
{
    // A null entry counts as missing, and the parent is asked.
    if (const auto it = projects_.find(id); it != projects_.end() && it->second) {
        return it->second;
    }
    return parent_ ? parent_->getProject(id) : nullptr;
}

LayeredAssets::ProjectPtr LayeredAssets::removeProject(const std::string& id)
{
    const auto it = projects_.find(id);
    if (it == projects_.end()) {
        return nullptr;
    }
    ProjectPtr project = std::move(it->second);
    projects_.erase(it);
    return project;
}

} // namespace vesk::common
