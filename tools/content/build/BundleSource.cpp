/*
 * Builds a bundle description into one serialized config and an .rqz image for each atlas, all
 * added to the same output tree.
 */
#include "content/build/Source.hpp"
#include "content/timeline/BundleWriter.hpp"
#include "content/writers/ImageFiles.hpp"

namespace vesk::content {

void buildBundle(const Source& source, FileTree& tree)
{
    Json d = source.description;
    // The file's stem replaces any name the description gives.
    d["name"] = source.stem;
    const BuiltBundle built = BundleWriter::build(BundleDescription::parse(d.dump()), source.painter);
    const std::string config = built.config.serialize();
    addOutput(tree, source.output(".tlb"), {config.begin(), config.end()});
    // Picture i and config atlas i must describe the same atlas, since the image takes its scale
    // from the config.
    for (std::size_t i = 0; i < built.atlases.size(); ++i) {
        const AtlasPicture& picture = built.atlases[i];
        // The client's atlas lookup takes "<name>.rqz" in place of the named ".png".
        const std::string base = picture.fileName.substr(0, picture.fileName.size() - 4);
        addOutput(tree, source.folder + base + ".rqz",
                  encodeRqz(Canvas::fromRgba(picture.width, picture.height, picture.rgba),
                            built.config.atlases[i].scale));
    }
}

} // namespace vesk::content
