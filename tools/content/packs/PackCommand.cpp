/*
 * Handles two commands: one lists the contents of a pack, the other writes the packs for a built
 * resource folder. Listing streams the file in blocks through PackReader, which calls back into
 * ListingSink for each part it meets. Packing reads the version list, clears earlier packs from
 * the output folder, then lets PackBuilder write the diffs and finally the full pack. Exit code 2
 * means wrong usage and 1 a failure.
 */
#include "content/packs/PackCommand.hpp"

#include "content/packs/PackBuilder.hpp"

#include "native/nativeutil/resunpack/PackError.hpp"
#include "native/nativeutil/resunpack/PackReader.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk::content {
namespace {

namespace fs = std::filesystem;
using namespace native::resunpack;

// Prints as the reader calls it and stores nothing, so lines appear before the rest of the pack
// has been read. The output stream is held by reference and must outlive the sink.
class ListingSink final : public IPackSink {
public:
    explicit ListingSink(std::ostream& out) : out_(out) {}

    void onHeader(const PackHeader& header) override
    {
        out_ << (header.kind == PackKind::Full ? "full" : "diff") << " version " << header.version << ", "
             << header.entryCount << " entries, " << header.totalPlain << " plain bytes, "
             << header.packLength << " bytes\n";
    }
    void onPutBegin(const EntryRecord& record) override
    {
        char hash[16];
        std::snprintf(hash, sizeof hash, "%08x", record.contentHash);
        out_ << "put " << record.name << " " << record.plainSize << " " << record.storedSize << " "
             << (record.method == PutMethod::Lz4 ? "lz4" : "stored") << " " << hash << "\n";
    }
    // A listing needs only the entry's record, so the unpacked content is dropped.
    void onPutData(std::span<const std::uint8_t> /*plain*/) override {}
    void onPutEnd() override {}
    void onDelete(const std::string& name) override { out_ << "delete " << name << "\n"; }

private:
    std::ostream& out_;
};

int listPack(const std::string& path, std::ostream& out, std::ostream& errors)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors << "Can't load file: " << path << "\n";
        return 1;
    }
    ListingSink sink(out);
    PackReader reader(sink);
    std::vector<char> buffer(64 * 1024);
    try {
        // The last block is usually short, which makes read() report failure although bytes
        // arrived; gcount() keeps that tail. A file of 100,000 bytes is fed as 65,536 and then
        // 34,464, and the next read yields 0 and ends the loop.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
            reader.feed({reinterpret_cast<const std::uint8_t*>(buffer.data()),
                         static_cast<std::size_t>(in.gcount())});
        }
        reader.finish();
    } catch (const PackError& error) {
        // Entries listed before the error stay printed; the error text goes to the other stream.
        errors << path << ": " << error.what() << " (" << error.code() << " " << error.level() << ")\n";
        return 1;
    }
    return 0;
}

// The version ids of a built resource folder ("versions.json" of vesk-content build).
std::vector<std::uint32_t> readVersions(const fs::path& file)
{
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("Can't load file: " + file.string());
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object. That
    // test must stay first, because value() throws on anything but an object.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object() || json.value("format", "") != "vesk-content-res" ||
        json.value("version", 0) != 1 || !json.contains("versions") || !json["versions"].is_array() ||
        json["versions"].empty()) {
        throw std::runtime_error(file.string() + ": not a resource version list");
    }
    std::vector<std::uint32_t> ids;
    for (const auto& id : json["versions"]) {
        // The limit is checked on the 64-bit value, before narrowing to 32 bits could wrap it. Ids
        // must rise by exactly one, because writeDiff takes the target version to be fromVersion +
        // 1: 7, 8, 9 passes and 7, 9 is refused.
        if (!id.is_number_unsigned() || id.get<std::uint64_t>() > 999'999'999 ||
            (!ids.empty() && id.get<std::uint32_t>() != ids.back() + 1)) {
            throw std::runtime_error(file.string() +
                                     ": versions must be whole numbers, each one above the last");
        }
        ids.push_back(id.get<std::uint32_t>());
    }
    return ids;
}

int writePacks(std::span<char* const> args, std::ostream& out, std::ostream& errors)
{
    if (args.size() != 2) {
        errors << "usage: vesk-content pack OUTDIR RESDIR\n";
        return 2;
    }
    const fs::path outDir = args[0];
    const fs::path resDir = args[1];
    // Read before anything is removed, so a bad version list leaves the earlier packs in place.
    const auto ids = readVersions(resDir / "versions.json");
    fs::create_directories(outDir);
    // Matches six digits or more, since fileName pads short numbers but does not cut long ones.
    // Other files in the folder are kept.
    static const std::regex packName("[0-9]{6,}\\.(pack|diff)");
    for (const auto& entry : fs::directory_iterator(outDir)) {
        if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), packName)) {
            fs::remove(entry.path());
        }
    }
    const auto tree = [&](std::uint32_t id) { return resDir / std::to_string(id); };
    // Versions 7, 8, 9 give 000007.diff, 000008.diff and then 000009.pack. A diff's file is named
    // after the version it starts from, while its header holds the version it leads to. A single
    // version gives no diff.
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        const auto name = PackBuilder::fileName(ids[i], true);
        out << name << " " << PackBuilder::writeDiff(tree(ids[i]), tree(ids[i + 1]), ids[i], outDir / name)
            << "\n";
    }
    // back() is valid here because readVersions refuses an empty list.
    const auto name = PackBuilder::fileName(ids.back(), false);
    out << name << " " << PackBuilder::writeFull(tree(ids.back()), ids.back(), outDir / name) << "\n";
    return 0;
}

} // namespace

std::optional<int> runPackCommand(std::span<char* const> args, std::ostream& out, std::ostream& errors)
{
    if (args.empty()) {
        return std::nullopt;
    }
    const std::string command = args[0];
    try {
        if (command == "pack-list") {
            if (args.size() != 2) {
                errors << "usage: vesk-content pack-list FILE\n";
                return 2;
            }
            return listPack(args[1], out, errors);
        }
        if (command == "pack") {
            return writePacks(args.subspan(1), out, errors);
        }
    } catch (const std::exception& error) {
        errors << "vesk-content " << command << ": " << error.what() << "\n";
        return 1;
    }
    // Neither command matched, so the caller may try other commands.
    return std::nullopt;
}

} // namespace vesk::content
