/*
 * Assets are queued under a name, loaded synchronously from a map of paths, and then looked up by
 * name in the store itself and up its chain of parents. Each store has its own queue, asset maps
 * and read counter, while a child shares the file set and the error sink's target with its parent.
 * Lookups climb to the parents, but loading, removal and disposal touch the store's own maps
 * alone. The path resolver has to be set before files are queued, since paths are resolved at that
 * point and not during the load.
 */
#pragma once
// An in-memory IAssets over a set of fake files, for tests of code that takes assets. Loading a
// texture, sound or project file makes a new identity; XML files are parsed; other files are
// byte data. A file that is not in the set fails: the queue still finishes, and the failure is
// handed to the error sink as "File load error: " + the file's base name.

#include "vesk/common/display/IAssets.hpp"
#include "vesk/metrics/TimingMetrics.hpp"
#include "vesk/utils/StringUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"

#include "support/OpaqueToken.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <set>

namespace vesk::testing {

// The fake file tree shared by a store and its children: path to content.
struct FakeFiles {
    std::map<std::string, std::string> files;
    // Adding a path again replaces its content. Empty content is enough for pictures and sounds,
    // whose content is not looked at, but an XML file needs a root element to parse.
    void add(const std::string& path, std::string content = {}) { files[path] = std::move(content); }
};

// A child holds its parent by shared pointer and a parent keeps no list of its children, so
// parents outlive their children and no ownership cycle arises.
class FakeAssets : public common::IAssets, public std::enable_shared_from_this<FakeAssets> {
public:
    using ErrorSink = std::function<void(std::exception_ptr)>;

    FakeAssets(std::shared_ptr<FakeFiles> files, ErrorSink errorSink,
               std::shared_ptr<FakeAssets> parent = nullptr)
        : files_(std::move(files)), errorSink_(std::move(errorSink)), parent_(std::move(parent))
    {
        // The resolver is copied once, so a later setPathResolver on the parent does not reach
        // children that already exist.
        if (parent_) {
            pathResolver_ = parent_->pathResolver_;
        }
    }

    // The store must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr.
    [[nodiscard]] std::shared_ptr<FakeAssets> makeChild()
    {
        return std::make_shared<FakeAssets>(files_, errorSink_, shared_from_this());
    }

    // How many files each load has read, for checks that nothing was loaded twice.
    [[nodiscard]] int filesRead() const { return filesRead_; }
    // The (file, name) pairs waiting for the next loadQueue, in queue order; objects left out.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> queuedFiles() const
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& item : queue_) {
            if (!item.object.has_value()) {
                files.emplace_back(item.file, item.name);
            }
        }
        return files;
    }

    // Returns the name under which the asset can be fetched after loadQueue. The options have no
    // effect here.
    std::string enqueueWithName(Asset asset, const std::optional<std::string>& name,
                                std::shared_ptr<const engine::TextureOptions> /*options*/) override
    {
        if (auto* object = std::get_if<Object>(&asset)) {
            if (!name) {
                throw engine::ArgumentError("an object needs a name");
            }
            // An object whose name is already taken is dropped without an error, and the asset
            // held before stays.
            if (!hasAssetName(*name)) {
                queue_.push_back({*name, {}, *object});
            }
            return *name;
        }
        const std::string path = std::holds_alternative<std::string>(asset)
                                     ? std::get<std::string>(asset)
                                     : std::get<std::filesystem::path>(asset).string();
        // The default name comes from the path as given, before the resolver changes it: "a.xml"
        // becomes "a".
        const std::string used =
            name.value_or(utils::StringUtil::trimSuffix(utils::StringUtil::basename(path)));
        // Only loaded assets count here, not waiting ones. Two files queued under one name before
        // a load are both read, and if they are of one kind the later replaces the earlier.
        if (hasAssetName(used)) {
            return used;
        }
        std::string file = path;
        // The resolver applies to string paths; a std::filesystem::path is used as it is.
        if (pathResolver_ && std::holds_alternative<std::string>(asset)) {
            file = pathResolver_(path).string();
        }
        queue_.push_back({used, file, {}});
        return used;
    }

    // All five kinds share one set of names, so a sound called "a" keeps a texture called "a" from
    // being queued. Projects are not considered.
    [[nodiscard]] bool hasAssetName(const std::string& name) const override
    {
        const bool own = textures_.contains(name) || sounds_.contains(name) || xmls_.contains(name) ||
                         bytes_.contains(name) || objects_.contains(name);
        return own || (parent_ && parent_->hasAssetName(name));
    }

    // Everything is finished when this returns. Four items report 0.25, 0.5, 0.75 and then 1.0; an
    // empty queue reports just 1.0.
    void loadQueue(Progress onProgress) override
    {
        if (timing_) {
            timing_->start();
        }
        // The queue is emptied before the first item loads, so whatever a progress callback
        // enqueues waits for the next loadQueue.
        auto items = std::move(queue_);
        queue_.clear();
        std::vector<std::string> failures;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!loadOne(items[i])) {
                failures.push_back(utils::StringUtil::basename(items[i].file));
            }
            // The last item reports nothing here, which leaves 1.0 to the single call after the
            // timing has stopped.
            if (i + 1 < items.size() && onProgress) {
                onProgress(static_cast<double>(i + 1) / static_cast<double>(items.size()));
            }
        }
        if (timing_) {
            timing_->stopAndSend();
        }
        if (onProgress) {
            onProgress(1.0);
        }
        // Failures are handed over one by one after progress has reached 1.0. Throwing and
        // catching gives the sink a real exception_ptr; without a sink the failures are dropped.
        for (const auto& failure : failures) {
            try {
                throw engine::Error("File load error: " + failure);
            } catch (...) {
                if (errorSink_) {
                    errorSink_(std::current_exception());
                }
            }
        }
    }

    [[nodiscard]] XmlPtr getXml(const std::string& name) const override
    {
        return find(&FakeAssets::xmls_, name);
    }
    [[nodiscard]] TexturePtr getTexture(const std::string& name) const override
    {
        return find(&FakeAssets::textures_, name);
    }
    // Matches are appended to the given result. The parent is asked only when this store has no
    // match and result is empty, so a child's textures hide the parent's set for the same prefix
    // and the two are not mixed.
    [[nodiscard]] std::vector<TexturePtr> getTextures(const std::string& prefix,
                                                      std::vector<TexturePtr> result) const override
    {
        std::vector<std::string> names;
        for (const auto& [name, texture] : textures_) {
            if (name.starts_with(prefix)) {
                names.push_back(name);
            }
        }
        if (names.empty()) {
            return parent_ && result.empty() ? parent_->getTextures(prefix, std::move(result)) : result;
        }
        // The order ignores case and compares character by character, so "f10" comes before "f2".
        // The cast is needed because std::tolower is undefined for negative char values.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) <
                       std::tolower(static_cast<unsigned char>(y));
            });
        });
        for (const auto& name : names) {
            result.push_back(textures_.at(name));
        }
        return result;
    }
    [[nodiscard]] BytesPtr getByteArray(const std::string& name) const override
    {
        return find(&FakeAssets::bytes_, name);
    }
    [[nodiscard]] SoundPtr getSound(const std::string& name) const override
    {
        return find(&FakeAssets::sounds_, name);
    }
    void addObject(const std::string& name, Object object) override { objects_[name] = std::move(object); }
    // Holds a texture made by the test (for drawing tests) under a name.
    void putTexture(const std::string& name, TexturePtr texture) { textures_[name] = std::move(texture); }
    // Holds a sound made by the test under a name.
    void putSound(const std::string& name, SoundPtr sound) { sounds_[name] = std::move(sound); }
    // An empty Object means that neither this store nor a parent has the name.
    [[nodiscard]] Object getObject(const std::string& name) const override
    {
        if (const auto it = objects_.find(name); it != objects_.end()) {
            return it->second;
        }
        return parent_ ? parent_->getObject(name) : Object{};
    }

    // Removes the first match in the order texture, sound, XML, object, bytes, from this store
    // alone. A parent's asset of the same name stays and is found again by later lookups.
    RemovedAsset removeAsset(const std::string& name, bool /*dispose*/) override
    {
        if (auto v = take(textures_, name)) {
            return v;
        }
        if (auto v = take(sounds_, name)) {
            return v;
        }
        if (auto v = take(xmls_, name)) {
            return v;
        }
        if (const auto it = objects_.find(name); it != objects_.end()) {
            Object object = std::move(it->second);
            objects_.erase(it);
            return object;
        }
        if (auto v = take(bytes_, name)) {
            return v;
        }
        return {};
    }

    [[nodiscard]] PathResolver pathResolver() const override { return pathResolver_; }
    void setPathResolver(PathResolver resolver) override { pathResolver_ = std::move(resolver); }

    // The parent, resolver, file set and read counter are kept, so the store can be filled again
    // afterwards.
    void dispose() override
    {
        textures_.clear();
        sounds_.clear();
        xmls_.clear();
        bytes_.clear();
        objects_.clear();
        projects_.clear();
        queue_.clear();
    }

    // A root is layer 0, its child 1 and a grandchild 2.
    [[nodiscard]] int layerNum() const override { return parent_ ? parent_->layerNum() + 1 : 0; }
    [[nodiscard]] ProjectMap getAllProjects() const override
    {
        // The parents' projects go in first, so that this store's entry wins when an id occurs in
        // both.
        ProjectMap all = parent_ ? parent_->getAllProjects() : ProjectMap{};
        for (const auto& [id, project] : projects_) {
            all.insert_or_assign(id, project);
        }
        return all;
    }
    void addAllProject(const ProjectMap& projects) override
    {
        for (const auto& [id, project] : projects) {
            projects_.insert_or_assign(id, project);
        }
    }
    [[nodiscard]] ProjectPtr getProject(const std::string& id) const override
    {
        if (const auto it = projects_.find(id); it != projects_.end()) {
            return it->second;
        }
        return parent_ ? parent_->getProject(id) : nullptr;
    }
    // Looks in this store only and returns null for an id held just by a parent.
    ProjectPtr removeProject(const std::string& id) override
    {
        const auto it = projects_.find(id);
        if (it == projects_.end()) {
            return nullptr;
        }
        ProjectPtr project = it->second;
        projects_.erase(it);
        return project;
    }
    void setTimingMetrics(std::shared_ptr<metrics::TimingMetrics> metrics) override
    {
        timing_ = std::move(metrics);
    }

private:
    // An entry with a filled object is stored as it is and has an empty file; otherwise file is
    // the resolved path to read.
    struct Queued {
        std::string name;
        std::string file;
        Object object;
    };

    template <typename Ptr>
    using Store = std::map<std::string, Ptr>;

    // The map is chosen by a pointer to member, so the same lookup can be repeated on the parent's
    // map of that kind. The end of the chain gives null.
    template <typename Ptr>
    [[nodiscard]] Ptr find(Store<Ptr> FakeAssets::*store, const std::string& name) const
    {
        const auto& own = this->*store;
        if (const auto it = own.find(name); it != own.end()) {
            return it->second;
        }
        return parent_ ? parent_->find(store, name) : nullptr;
    }

    template <typename Ptr>
    static Ptr take(Store<Ptr>& store, const std::string& name)
    {
        const auto it = store.find(name);
        if (it == store.end()) {
            return nullptr;
        }
        Ptr value = std::move(it->second);
        store.erase(it);
        return value;
    }

    // Returns false for a path that is not in the set and for XML that does not parse; loadQueue
    // turns both into the same error text.
    bool loadOne(const Queued& item)
    {
        if (item.object.has_value()) {
            objects_[item.name] = item.object;
            return true;
        }
        const auto it = files_->files.find(item.file);
        if (it == files_->files.end()) {
            return false;
        }
        // Counted before the content is parsed, so broken XML counts as read, while objects and
        // missing files do not.
        ++filesRead_;
        const std::string& file = item.file;
        // The suffix decides the kind and is compared with case, so "a.PNG" would be kept as
        // bytes.
        if (file.ends_with(".png") || file.ends_with(".rqz") || file.ends_with(".jpg")) {
            textures_[item.name] = makeOpaqueToken<engine::Texture>();
        } else if (file.ends_with(".mp3") || file.ends_with(".ogg") || file.ends_with(".wav")) {
            sounds_[item.name] = makeOpaqueToken<engine::Sound>();
        } else if (file.ends_with(".xml") || file.ends_with(".xmlz")) {
            // The text is parsed directly for both suffixes, so a fake .xmlz file holds plain XML.
            auto doc = std::make_shared<pugi::xml_document>();
            if (!doc->load_string(it->second.c_str())) {
                return false;
            }
            xmls_[item.name] = std::move(doc);
        } else {
            bytes_[item.name] =
                std::make_shared<std::vector<std::uint8_t>>(it->second.begin(), it->second.end());
        }
        return true;
    }

    std::shared_ptr<FakeFiles> files_;
    ErrorSink errorSink_;
    std::shared_ptr<FakeAssets> parent_;
    PathResolver pathResolver_;
    std::shared_ptr<metrics::TimingMetrics> timing_;
    std::vector<Queued> queue_;
    Store<TexturePtr> textures_;
    Store<SoundPtr> sounds_;
    Store<XmlPtr> xmls_;
    Store<BytesPtr> bytes_;
    std::map<std::string, Object> objects_;
    ProjectMap projects_;
    int filesRead_ = 0;
};

} // namespace vesk::testing
