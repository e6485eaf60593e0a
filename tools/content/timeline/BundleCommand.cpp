/*
 * Reads a bundle description whole, parses it and passes it to BundleWriter with a painter for art
 * that holds pictures. Parsing and writing share one try block, so an engine::Error from either is
 * reported with the description's path and gives exit code 1.
 */
#include "content/timeline/BundleCommand.hpp"

#include "content/timeline/BundleWriter.hpp"

#include "engine/app/Error.hpp"

#include <fstream>
#include <sstream>
#include <string_view>

namespace vesk::content {

std::optional<int> runBundleCommand(std::span<char* const> args, std::ostream& errors)
{
    if (args.empty() || std::string_view(args[0]) != "bundle") {
        return std::nullopt;
    }
    if (args.size() != 3) {
        errors << "usage: vesk-content bundle DESCRIPTION OUTDIR\n";
        return 2;
    }
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        errors << "cannot read " << args[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        // The painter is built from the fonts, so they are declared first and destroyed last.
        const TextPainter fonts;
        const PicturePainter painter(fonts);
        BundleWriter::write(BundleDescription::parse(text.str()), args[2], &painter);
    } catch (const engine::Error& e) {
        errors << args[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace vesk::content
