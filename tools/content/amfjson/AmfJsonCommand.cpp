/*
 * Converts a file between JSON and AMF for the command line. The entry point picks the direction
 * from the first argument and turns failures into exit codes, while the helpers read the whole
 * input, convert it in memory and write the result.
 */
#include "content/amfjson/AmfJsonCommand.hpp"

#include "content/amfjson/JsonMapping.hpp"

#include "engine/app/Error.hpp"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace vesk::content {
namespace {

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw engine::Error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a late write error; the destructor would drop it silently. A failed
    // open or write also ends up in this check.
    if (!out.flush()) {
        throw engine::Error("cannot write " + path);
    }
}

void json2amf(const std::string& in, const std::string& out)
{
    const auto text = readFile(in);
    const auto bytes = jsonToAmf(Json::parse(text.begin(), text.end()));
    // Opens the output only after parsing and conversion have succeeded, so bad input leaves an
    // existing file untouched.
    writeFile(out, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void amf2json(const std::string& in, const std::string& out)
{
    const auto bytes = readFile(in);
    const auto json = amfToJson({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    writeFile(out, json.dump(2) + "\n");
}

} // namespace

std::optional<int> runAmfJsonCommand(std::span<char* const> args, std::ostream& errors)
{
    if (args.empty()) {
        // Tells the caller that the arguments belong to some other command; nothing is printed.
        return std::nullopt;
    }
    const std::string_view command = args[0];
    if (command != "json2amf" && command != "amf2json") {
        return std::nullopt;
    }
    // The count includes the command itself. Wrong usage returns 2, a failed conversion 1.
    if (args.size() != 3) {
        errors << "usage: vesk-content " << command << " IN OUT\n";
        return 2;
    }
    try {
        if (command == "json2amf") {
            json2amf(args[1], args[2]);
        } else {
            amf2json(args[1], args[2]);
        }
        return 0;
    } catch (const std::exception& error) {
        errors << "vesk-content " << command << ": " << error.what() << "\n";
        return 1;
    }
}

} // namespace vesk::content
