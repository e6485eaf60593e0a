#pragma once
// Loads one pack. In native mode it reads only the target animations' split files and the cell
// maps those animations need; in plain mode it loads every cell map of the pack.

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/xml/ProjectLoaderBase.hpp"

#include <vector>

namespace vesk::sspjplayer {

class SsaeLoader : public ProjectLoaderBase {
public:
    // A null counter or project gets its own: a new counter, a new SsaeProject for the URL.
    [[nodiscard]] static std::shared_ptr<SsaeLoader> create(std::string url,
                                                            std::shared_ptr<JobManager> jobs = nullptr,
                                                            std::shared_ptr<Project> project = nullptr,
                                                            LoaderContextPtr context = nullptr);

    void start() override;
    void startWithXml(XmlPtr xml) override;
    // Starts the pack's job and fails it at once: its name was refused.
    void refuse();

    // The pack's local file in native mode, once known.
    [[nodiscard]] const std::string& localFile() const { return localFile_; }

protected:
    using ProjectLoaderBase::ProjectLoaderBase;

private:
    void onFile(std::string_view bytes, int job);
    // Builds the pack and starts what it needs; false when its job failed.
    bool handlePack(const pugi::xml_document& xml, int job);
    void loadSplit(const std::shared_ptr<AnimePack>& pack, const AnimeCellMap& entry);
    void checkAllTargets(const std::shared_ptr<AnimePack>& pack);
    void loadRequiredCellMaps(const AnimePack& pack);
    void loadCellMap(const std::string& name);

    std::string localFile_;
    std::vector<std::string> targets_;
    bool cellMapsStarted_ = false;
};

} // namespace vesk::sspjplayer
