/*
 * Declares a store whose state belongs to one layer, apart from the shared pointer that keeps the
 * parent alive. A layer may get a resolver, projects and timing after construction, is filled by
 * enqueueWithName() followed by loadQueue(), and ends with dispose(). Its parent and depth are
 * fixed by the constructor.
 */
#pragma once
// The layered asset store: one asset manager per layer, lookups falling back to the parent
// chain, changes kept in the own layer, default names from the unresolved path, the project
// table and the optional timing sample.

#include "vesk/common/display/AssetServices.hpp"
#include "vesk/common/display/CustomAssetManager.hpp"
#include "vesk/common/display/IAssets.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::common {

class LayeredAssets : public IAssets {
public:
    // A child takes the parent's services and, when the parent is a LayeredAssets, its resolver.
    explicit LayeredAssets(std::shared_ptr<IAssets> parent);
    // For a root, or for a child with services of its own; the resolver is still taken from a
    // LayeredAssets parent.
    LayeredAssets(std::shared_ptr<IAssets> parent, AssetServices services);
    ~LayeredAssets() override;

    // Added to the trace line of dispose() when set.
    std::optional<std::string> debugName;

    std::string enqueueWithName(Asset asset, const std::optional<std::string>& name = std::nullopt,
                                std::shared_ptr<const engine::TextureOptions> options = nullptr) override;
    [[nodiscard]] bool hasAssetName(const std::string& name) const override;
    void loadQueue(Progress onProgress) override;

    [[nodiscard]] XmlPtr getXml(const std::string& name) const override;
    [[nodiscard]] TexturePtr getTexture(const std::string& name) const override;
    [[nodiscard]] std::vector<TexturePtr> getTextures(const std::string& prefix = {},
                                                      std::vector<TexturePtr> result = {}) const override;
    [[nodiscard]] BytesPtr getByteArray(const std::string& name) const override;
    [[nodiscard]] SoundPtr getSound(const std::string& name) const override;
    void addObject(const std::string& name, Object object) override;
    [[nodiscard]] Object getObject(const std::string& name) const override;
    RemovedAsset removeAsset(const std::string& name, bool dispose) override;

    [[nodiscard]] PathResolver pathResolver() const override { return pathResolver_; }
    // Affects this layer and children created later; existing children keep the copy they took.
    void setPathResolver(PathResolver resolver) override { pathResolver_ = std::move(resolver); }
    void dispose() override;

    [[nodiscard]] int layerNum() const override { return layerNum_; }
    [[nodiscard]] ProjectMap getAllProjects() const override;
    void addAllProject(const ProjectMap& projects) override;
    // Replaces an entry with the same id; the replaced project is released but not disposed here.
    void addProject(const std::string& id, ProjectPtr project);
    [[nodiscard]] ProjectPtr getProject(const std::string& id) const override;
    ProjectPtr removeProject(const std::string& id) override;
    // Null turns the timing off again; a load already running keeps the timing it started with.
    void setTimingMetrics(std::shared_ptr<metrics::TimingMetrics> metrics) override
    {
        timing_ = std::move(metrics);
    }
    [[nodiscard]] const std::shared_ptr<metrics::TimingMetrics>& timingMetrics() const { return timing_; }

    // Gives the own manager directly, so lookups through it don't fall back to the parent.
    [[nodiscard]] CustomAssetManager& assetManager() { return *manager_; }
    [[nodiscard]] const AssetServices& services() const { return services_; }

private:
    // True when an asset of any kind in the own manager has the name; the parent isn't asked.
    [[nodiscard]] bool ownHas(const std::string& name) const;

    std::shared_ptr<IAssets> parent_;
    int layerNum_;
    AssetServices services_;
    std::shared_ptr<CustomAssetManager> manager_;
    PathResolver pathResolver_;
    std::shared_ptr<metrics::TimingMetrics> timing_;
    ProjectMap projects_;
    // Makes dispose() do its work once.
    bool disposed_ = false;
};

} // namespace vesk::common
