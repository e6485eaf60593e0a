#pragma once
// Loads a project file: it lists the project's packs, each of which is then loaded by a pack
// loader sharing this loader's counter and project. Its completion may be held back by the
// network delay emulation.

#include "vesk/sspjplayer/xml/ProjectLoaderBase.hpp"

#include <string_view>

namespace vesk::sspjplayer {

class SspjLoader : public ProjectLoaderBase {
public:
    [[nodiscard]] static std::shared_ptr<SspjLoader> create(std::string url,
                                                            LoaderContextPtr context = nullptr);

    void start() override;
    void startWithXml(XmlPtr xml) override;

    // Parses text or the bytes of a native read; throws Error for malformed XML. Element texts
    // are trimmed.
    [[nodiscard]] static XmlPtr loadXML(std::string_view data, const LoaderOptions* options = nullptr);
    // The URL with "z" appended in native mode, unless it already ends in "z".
    [[nodiscard]] static std::string makeCompressedFileUrl(const std::string& url,
                                                           const LoaderOptions* options);
    [[nodiscard]] static bool checkNativeAlgorithm(const LoaderOptions* options);

protected:
    using ProjectLoaderBase::ProjectLoaderBase;
    void reportComplete() override;

private:
    void buildProject(const pugi::xml_document& xml);
    void onFile(std::string_view bytes, int job);
};

} // namespace vesk::sspjplayer
