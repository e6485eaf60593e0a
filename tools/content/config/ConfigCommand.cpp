/*
 * Converts between a configuration's XML and its packed body, one direction per command. The
 * dispatcher at the end picks the command and checks the argument count, then pack or unpack does
 * the file work and returns the exit status: 1 for a failure, 2 for wrong usage. Messages go to
 * the error stream, so the output stream carries nothing but the XML.
 */
#include "content/config/ConfigCommand.hpp"

#include "vesk/net/ConfigBody.hpp"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vesk::content {
namespace {

// The client's message for a body it refuses.
constexpr const char* REFUSED = "ダウンロードデータが正しくありません。";

// Nothing means the file couldn't be opened; an empty file gives an empty vector, and the callers
// treat the two differently.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

int pack(const std::string& xmlPath, const std::string& outPath, std::ostream& err)
{
    const auto xml = readFile(xmlPath);
    if (!xml) {
        err << "config-pack: cannot read " << xmlPath << "\n";
        return 1;
    }
    const auto body = net::ConfigBody::pack(std::string(xml->begin(), xml->end()));
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    // A failed open leaves the stream in a failed state and the write then does nothing, so this
    // one test covers the open as well.
    if (!out) {
        err << "config-pack: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}

int unpack(const std::string& path, std::ostream& out, std::ostream& err)
{
    const auto body = readFile(path);
    if (!body) {
        err << "config-unpack: cannot read " << path << "\n";
        return 1;
    }
    if (!net::ConfigBody::checksumMatches(*body)) {
        err << REFUSED << "\n";
        return 1;
    }
    try {
        // The checksum is tested over the whole body first; decompress then gets what follows the
        // first four bytes. subspan requires the body to have at least that many.
        out << net::ConfigBody::decompress(std::span(*body).subspan(4));
    } catch (const net::ConfigBodyError&) {
        // A body that passes the checksum can still fail to decompress; both cases give the same
        // message and status.
        err << REFUSED << "\n";
        return 1;
    }
    return 0;
}

} // namespace

std::optional<int> runConfigCommand(std::span<char*> args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        return std::nullopt;
    }
    const std::string command = args[0];
    if (command == "config-pack") {
        // The count includes the command's own name, so 3 means the two operands.
        if (args.size() != 3) {
            err << "usage: vesk-content config-pack XML OUT\n";
            return 2;
        }
        return pack(args[1], args[2], err);
    }
    if (command == "config-unpack") {
        if (args.size() != 2) {
            err << "usage: vesk-content config-unpack FILE\n";
            return 2;
        }
        return unpack(args[1], out, err);
    }
    return std::nullopt;
}

} // namespace vesk::content
