/*
 * Offers the arguments to each command group in turn until one claims them. A group answers with
 * an exit status if the command is its own and with nothing otherwise, so this code doesn't need
 * to know the command names. The usage text comes from a separate table, which has to be kept in
 * step with the groups by hand.
 */
#include "content/cli/ContentTool.hpp"

#include "content/amfjson/AmfJsonCommand.hpp"
#include "content/build/BuildCommand.hpp"
#include "content/config/ConfigCommand.hpp"
#include "content/containers/ContainerCommand.hpp"
#include "content/packs/PackCommand.hpp"
#include "content/timeline/BundleCommand.hpp"

#include <string_view>

namespace vesk::content {
namespace {

// A row with an empty synopsis carries on the summary of the row above it.
struct CommandLine {
    std::string_view synopsis;
    std::string_view summary;
};

constexpr CommandLine kCommands[] = {
    {"build CONTENT-DIR OUT-DIR", "the packaged files (OUT-DIR/pkg) and the sample resource trees"},
    {"", "(OUT-DIR/res) from a content tree"},
    {"pack OUTDIR RESDIR", "the full pack of the latest resource version and a diff from each"},
    {"", "earlier one, from the trees that build wrote to RESDIR"},
    {"pack-list FILE", "print a pack's header and entries"},
    {"bundle DESCRIPTION OUTDIR", "a timeline bundle and its atlas pictures from a bundle description"},
    {"config-pack XML OUT", "a configuration body from its XML"},
    {"config-unpack FILE", "check a configuration body and print its XML"},
    {"json2amf IN OUT", "JSON to AMF"},
    {"amf2json IN OUT", "AMF to JSON"},
    {"z-pack IN OUT", "a file into the \"z\" container"},
    {"z-unpack IN OUT", "the file out of a \"z\" container"},
    {"rqz-encode PNG OUT [--scale S]", "a PNG picture as RQZ, at scale S (default 1)"},
    {"rqz-decode RQZ PNG", "an RQZ picture as PNG; prints its width, height and scale"},
};

} // namespace

std::string contentToolUsage()
{
    constexpr std::size_t kColumn = 34;
    std::string text = "usage: vesk-content COMMAND ARGUMENTS...\n       vesk-content --help\ncommands:\n";
    for (const auto& [synopsis, summary] : kCommands) {
        std::string line = "  " + std::string(synopsis);
        // Pads the synopsis so that the summaries line up, but would also cut a longer one short.
        // The longest now is "rqz-encode PNG OUT [--scale S]", 30 characters plus the indent of 2,
        // which leaves two spaces; a longer one needs a wider column.
        line.resize(kColumn, ' ');
        text += line + std::string(summary) + "\n";
    }
    return text;
}

int runContentTool(std::span<char*> args, std::ostream& out, std::ostream& errors)
{
    // The test for no arguments must come first, since the others read args[0].
    if (args.empty() || std::string_view(args[0]) == "--help" || std::string_view(args[0]) == "-h") {
        out << contentToolUsage();
        return 0;
    }
    // The condition asks whether there is a status, not whether it is non-zero, so a command that
    // succeeds with 0 also ends the search.
    if (const auto code = runAmfJsonCommand(args, errors)) {
        return *code;
    }
    if (const auto code = runBuildCommand(args, errors)) {
        return *code;
    }
    if (const auto code = runBundleCommand(args, errors)) {
        return *code;
    }
    if (const auto code = runConfigCommand(args, out, errors)) {
        return *code;
    }
    if (const auto code = runContainerCommand(args, out, errors)) {
        return *code;
    }
    if (const auto code = runPackCommand(args, out, errors)) {
        return *code;
    }
    errors << "vesk-content: unknown command " << args[0] << "\n" << contentToolUsage();
    return 2;
}

} // namespace vesk::content
