/*
 * Packs and unpacks "z" containers and converts pictures between PNG and RQZ. The entry point
 * claims its four commands, checks the operands and calls run, which reads the input whole,
 * converts it in memory and writes the result. Failures travel as CommandError, whose text is
 * printed with exit status 1; errors from the codecs are turned into it on the way.
 */
#include "content/containers/ContainerCommand.hpp"

#include "content/writers/ImageFiles.hpp"
#include "engine/app/Error.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::content {
namespace {

// A refusal or failure with the message to print; exit status 1.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw CommandError("Can't load file: " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw CommandError("Can't write file: " + path);
    }
}

// Only CommandError is caught at the top, so a decoding error is translated here. One from
// readFile is a different type and passes through with its own message.
native::BgraImage readPng(const std::string& path)
{
    try {
        return decodePng(readFile(path));
    } catch (const engine::Error& e) {
        throw CommandError("Invalid file format: " + path + " (" + e.what() + ")");
    }
}

void writePng(const std::string& path, const native::BgraImage& picture)
{
    // libpng's simplified interface expects the structure zeroed, with the version set, before
    // use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_BGRA;
    // The 0 after the pixels is the row stride, which tells libpng that the rows follow each other
    // without padding. The function returns 0 on failure.
    if (png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) == 0) {
        throw CommandError("Can't write file: " + path);
    }
}

std::string refusal(const std::string& path, native::NativeError error)
{
    return "Invalid file format: " + path + " (error " + std::to_string(native::toInt(error)) + ")";
}

float parseScale(std::string_view text)
{
    float scale = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    // from_chars stops at the first character it can't use, so "2x" would read as 2; comparing the
    // end refuses such leftovers. The negated test refuses NaN along with zero and negative
    // values.
    if (error != std::errc{} || end != text.data() + text.size() || !(scale > 0)) {
        throw CommandError("Invalid scale: " + std::string(text));
    }
    return scale;
}

// Indexes the operands without checking, so validOperands must have passed. The last branch takes
// any name not tested before it and means rqz-decode; a new command needs a branch of its own
// ahead of it.
int run(std::string_view command, const std::vector<std::string>& operands, std::ostream& out)
{
    if (command == "z-pack") {
        writeFile(operands[1], native::ZContainer::write(readFile(operands[0])));
    } else if (command == "z-unpack") {
        native::Bytes plain;
        // The reader reports failure by its return value. It is tested before anything is written,
        // so a refused input leaves an existing output file as it was.
        if (const auto error = native::ZContainer::read(readFile(operands[0]), plain);
            error != native::NativeError::None) {
            throw CommandError(refusal(operands[0], error));
        }
        writeFile(operands[1], plain);
    } else if (command == "rqz-encode") {
        const float scale = operands.size() == 4 ? parseScale(operands[3]) : 1.0F;
        const auto picture = readPng(operands[0]);
        try {
            // Only the encoder's invalid_argument is translated here. A CommandError from
            // writeFile is a runtime_error, so it doesn't match this catch and keeps its own
            // message.
            writeFile(operands[1],
                      native::RqzContainer::write(picture.pixels, picture.width, picture.height, scale));
        } catch (const std::invalid_argument& e) {
            throw CommandError(operands[0] + ": " + e.what());
        }
    } else {
        native::BgraImage picture;
        if (const auto error = native::RqzContainer::read(readFile(operands[0]), picture);
            error != native::NativeError::None) {
            throw CommandError(refusal(operands[0], error));
        }
        writePng(operands[1], picture);
        // Printed only after the PNG is written, so a line on the output means the file was handed
        // over. The scale is shown here because writePng doesn't store it.
        out << picture.width << " " << picture.height << " " << picture.scale << "\n";
    }
    return 0;
}

bool validOperands(std::string_view command, const std::vector<std::string>& operands)
{
    if (command == "rqz-encode") {
        // The option is accepted only after both paths; run then finds its value at index 3.
        return operands.size() == 2 || (operands.size() == 4 && operands[2] == "--scale");
    }
    return operands.size() == 2;
}

} // namespace

std::optional<int> runContainerCommand(std::span<char* const> args, std::ostream& out, std::ostream& errors)
{
    static constexpr std::string_view kCommands[] = {"z-pack", "z-unpack", "rqz-encode", "rqz-decode"};
    // The empty test must come first, as find reads args[0]. The names are string_views, so the
    // comparison is by content and not by pointer.
    if (args.empty() ||
        std::find(std::begin(kCommands), std::end(kCommands), args[0]) == std::end(kCommands)) {
        return std::nullopt;
    }
    const std::string_view command = args[0];
    // Leaves the command's name out, so operand 0 is the input and operand 1 the output.
    const std::vector<std::string> operands(args.begin() + 1, args.end());
    if (!validOperands(command, operands)) {
        errors << "usage: vesk-content z-pack IN OUT | z-unpack IN OUT | rqz-encode PNG OUT [--scale S] | "
                  "rqz-decode RQZ PNG\n";
        return 2;
    }
    try {
        return run(command, operands, out);
    } catch (const CommandError& e) {
        errors << e.what() << "\n";
        return 1;
    }
}

} // namespace vesk::content
