#pragma once
// Loads one cell map: its file, then the image it names, which becomes one texture whose regions
// the cells take. In native mode the image is an RQZ file decoded by the native loader and is
// read again after a lost GPU context; in plain mode it is read and decoded by URL.

#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/xml/ProjectLoaderBase.hpp"

#include "native/common/Bytes.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::sspjplayer {

class SsceLoader : public ProjectLoaderBase {
public:
    // The restore error: its text is this prefix and the file's path.
    static constexpr const char* RESTORE_FAILED = "SSCE Texture restoration loading failed for: ";

    // A loader for a cell-map file named inside the project, counting in `jobs`. Throws an
    // ArgumentError without text for a null counter or project.
    [[nodiscard]] static std::shared_ptr<SsceLoader> forProject(const std::string& filename,
                                                                std::shared_ptr<JobManager> jobs,
                                                                std::shared_ptr<Project> project,
                                                                LoaderContextPtr context = nullptr);
    // A lone cell map with its own counter and an SsaeProject for the URL.
    [[nodiscard]] static std::shared_ptr<SsceLoader> forSsceOnly(const std::string& url,
                                                                 LoaderContextPtr context = nullptr);

    void start() override;
    void startWithXml(XmlPtr xml) override;

    // Applies the replacement image path, starts the image job and appends the map to the project
    // at once; the textures come when the job is done. A missing image fails before it returns.
    void loadImage(const std::shared_ptr<CellMap>& cellMap);

protected:
    using ProjectLoaderBase::ProjectLoaderBase;

private:
    struct Image;

    void onFile(std::string_view bytes, int job);
    void loadNativeImage(const std::shared_ptr<CellMap>& cellMap);
    void loadPlainImage(const std::shared_ptr<CellMap>& cellMap);
    // Runs `step` now, or 1 ms later (again and again) while the GPU context is lost.
    void whenContextReady(std::function<void()> step) const;
    void onNativeImage(const std::shared_ptr<Image>& image);
    void finishImage(const std::shared_ptr<Image>& image);
    void failImage(const std::shared_ptr<Image>& image, const std::string& reason);

    // The name this loader was made for inside a project, when it was.
    std::optional<std::string> filename_;
};

} // namespace vesk::sspjplayer
