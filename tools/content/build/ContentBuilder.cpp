/*
 * Builds a content folder into trees of named bytes in memory, then writes them out. Files are
 * listed in sorted order and each is dispatched by its suffix: descriptions go to a builder
 * function, and other files are converted or copied. The package is a single tree, while each
 * resource version starts from the tree before it and applies its deletions and its own folder.
 * Errors gain the path of the source file or manifest on their way up.
 */
#include "content/build/ContentBuilder.hpp"

#include "content/build/Source.hpp"
#include "engine/app/Error.hpp"
#include "content/writers/ImageFiles.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace vesk::content {
namespace {

namespace fs = std::filesystem;

using Builder = void (*)(const Source&, FileTree&);

// Pairs a file name ending with the function that builds such a description; the name without the
// ending becomes the stem of the outputs.
struct Kind {
    const char* suffix;
    Builder build;
};

// No suffix here is the tail of another, so the order of the rows does not affect the match. A
// .json file that matches none of them is treated as an ordinary file.
constexpr Kind kKinds[] = {
    {".jpg.json", buildJpeg},     {".png.json", buildPng},     {".rqz.json", buildRqz},
    {".tlb.json", buildBundle},   {".atlas.json", buildAtlas}, {".ssae.json", buildPack},
    {".ssce.json", buildCellMap}, {".font.json", buildFont},   {".mp3.json", buildSound},
    {".pex.json", buildParticle},
};

FileBytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw engine::Error("Can't load file: " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The JSON text, or an error with the parser's place and reason.
Json parseJson(const FileBytes& bytes)
{
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::parse_error& e) {
        failDescription(std::string("not JSON: ") + e.what());
    }
}

bool endsWith(const std::string& text, std::string_view suffix)
{
    // The text must be longer than the suffix, so a match always leaves a stem that is not empty.
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Relative names of every file below root, "/"-separated and sorted; "." names are skipped.
std::vector<std::string> listFiles(const fs::path& root)
{
    std::vector<std::string> names;
    // A missing folder counts as empty, so callers that need it to exist must check for
    // themselves.
    if (!fs::is_directory(root)) {
        return names;
    }
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename().string().starts_with(".")) {
            if (it->is_directory()) {
                // Skipping the entry alone would still descend into the hidden folder.
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_regular_file()) {
            names.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the build repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// One row of the manifest. The deletions are output names, not source names: a text file added as
// a.txt is deleted as a.txtz.
struct VersionEntry {
    int id = 0;
    std::string dir;
    std::vector<std::string> deletions;
};

std::vector<VersionEntry> readVersions(const fs::path& file)
{
    std::vector<VersionEntry> versions;
    // Without a manifest there are no resource versions, which is not an error.
    if (!fs::exists(file)) {
        return versions;
    }
    const Json root = parseJson(readFile(file));
    if (!root.is_object() || !root.contains("versions") || !root["versions"].is_array()) {
        failDescription("expected {\"versions\": [...]}");
    }
    for (const Json& v : root["versions"]) {
        VersionEntry entry;
        entry.id = required<int>(v, "id");
        entry.dir = required<std::string>(v, "dir");
        entry.deletions = member(v, "delete", std::vector<std::string>{});
        // Ids must rise strictly, because each version builds on the previous row and its id names
        // an output folder, where a duplicate would collide.
        if (entry.id < 0 || (!versions.empty() && entry.id <= versions.back().id)) {
            failDescription("version ids must be 0 or more and rising (" + std::to_string(entry.id) + ")");
        }
        // Refusing separators and a leading dot also rules out "..", so the folder stays directly
        // below res.
        if (entry.dir.empty() || entry.dir.find_first_of("/\\") != std::string::npos ||
            entry.dir.starts_with(".")) {
            failDescription("version folder \"" + entry.dir + "\" is not a plain folder name");
        }
        versions.push_back(std::move(entry));
    }
    return versions;
}

FileBytes versionsIndex(const std::vector<ResourceVersion>& versions)
{
    Json ids = Json::array();
    for (const ResourceVersion& v : versions) {
        ids.push_back(v.id);
    }
    const Json index = {{"format", "vesk-content-res"}, {"version", 1}, {"versions", ids}};
    const std::string text = index.dump() + "\n";
    return {text.begin(), text.end()};
}

} // namespace

FileBytes zOf(const std::string& text)
{
    return native::ZContainer::write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// painter_ keeps a reference to text_, so text_ has to live as long as it does; here both are
// members of the same builder.
ContentBuilder::ContentBuilder() : painter_(text_) {}

void ContentBuilder::buildFile(const fs::path& file, const std::string& relative, bool resources,
                               FileTree& tree) const
{
    // For "a/b/logo.png.json" the folder is "a/b/", the name "logo.png.json" and the stem passed
    // on "logo". The folder keeps its slash so that outputs can be named by plain joining.
    const std::size_t slash = relative.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : relative.substr(0, slash + 1);
    const std::string name = relative.substr(folder.size());
    for (const Kind& kind : kKinds) {
        if (endsWith(name, kind.suffix)) {
            const auto bytes = readFile(file);
            Source source{file, folder, name.substr(0, name.size() - std::string_view(kind.suffix).size()),
                          parseJson(bytes), &painter_};
            if (!source.description.is_object()) {
                failDescription("not a JSON object");
            }
            kind.build(source, tree);
            // Returning here keeps the description itself out of the output.
            return;
        }
    }
    FileBytes bytes = readFile(file);
    // Only resource trees convert plain files: a.txt becomes a.txtz and logo.png becomes logo.rqz.
    // In the package tree both are copied unchanged.
    if (resources && (endsWith(name, ".txt") || endsWith(name, ".xml"))) {
        addOutput(tree, relative + "z", native::ZContainer::write(bytes));
    } else if (resources && endsWith(name, ".png")) {
        const native::BgraImage image = decodePng(bytes);
        addOutput(tree, relative.substr(0, relative.size() - 4) + ".rqz",
                  native::RqzContainer::write(image.pixels, image.width, image.height, 1.0F));
    } else {
        addOutput(tree, relative, std::move(bytes));
    }
}

FileTree ContentBuilder::buildTree(const fs::path& root, bool resources) const
{
    FileTree tree;
    for (const std::string& relative : listFiles(root)) {
        try {
            buildFile(root / relative, relative, resources, tree);
        } catch (const std::exception& e) {
            // The builders report only what is wrong; the path is added here, once for each file.
            throw engine::Error((root / relative).string() + ": " + e.what());
        }
    }
    return tree;
}

BuiltContent ContentBuilder::build(const fs::path& content) const
{
    BuiltContent built;
    built.pkg = buildTree(content / "pkg", false);
    const fs::path manifest = content / "res" / "versions.json";
    std::vector<VersionEntry> versions;
    try {
        versions = readVersions(manifest);
    } catch (const std::exception& e) {
        throw engine::Error(manifest.string() + ": " + e.what());
    }
    for (const VersionEntry& entry : versions) {
        // Each version holds a full copy of the one before. If version 1 has a and b, and version
        // 2 deletes a and adds c, version 2 ends up with b and c.
        FileTree tree = built.res.empty() ? FileTree{} : built.res.back().tree;
        for (const std::string& gone : entry.deletions) {
            // Deletions come before the version's own files, so a name can be deleted and added
            // again in one version. A name the previous tree lacks is refused, which catches
            // misspellings.
            if (tree.erase(gone) == 0) {
                throw engine::Error(manifest.string() + ": version " + std::to_string(entry.id) +
                                    " deletes " + gone + ", which version " +
                                    std::to_string(built.res.empty() ? 0 : built.res.back().id) +
                                    " does not have");
            }
        }
        // buildTree would return an empty tree for a missing folder, and the version would
        // silently add nothing.
        if (!fs::is_directory(content / "res" / entry.dir)) {
            throw engine::Error(manifest.string() + ": the folder " + entry.dir + " of version " +
                                std::to_string(entry.id) + " is missing");
        }
        for (auto& [name, bytes] : buildTree(content / "res" / entry.dir, true)) {
            // Plain assignment lets a version replace an inherited file; addOutput would refuse
            // different bytes under the same name.
            tree[name] = std::move(bytes);
        }
        built.res.push_back({entry.id, std::move(tree)});
    }
    return built;
}

void ContentBuilder::write(const fs::path& content, const fs::path& out) const
{
    // Everything is built before the first write, so bad input leaves the previous output
    // untouched.
    const BuiltContent built = build(content);
    writeTree(built.pkg, out / "pkg");
    FileTree index;
    addOutput(index, "versions.json", versionsIndex(built.res));
    // writeTree empties the folder first, so the index must be written before the version folders
    // inside res. This also removes the folders of versions no longer listed.
    writeTree(index, out / "res");
    for (const ResourceVersion& v : built.res) {
        writeTree(v.tree, out / "res" / std::to_string(v.id));
    }
}

} // namespace vesk::content
