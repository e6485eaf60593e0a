/*
 * Calls the content tool's entry point inside the test process and checks its exit code, output
 * and error text together. The run helper turns plain strings into the argv form that
 * runContentTool takes and gathers both streams into one result. Code 0 goes with the usage on the
 * output stream, code 2 with a refusal on the error stream.
 */
#include "content/cli/ContentTool.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vesk::content {
namespace {

struct Run {
    int code;
    std::string out;
    std::string errors;
};

// Takes the strings by value because the tool wants writable char pointers. argv points into args,
// so args must stay unchanged until runContentTool returns. No program name goes in front: the
// command itself is argv[0].
Run run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    std::ostringstream out;
    std::ostringstream errors;
    const int code = runContentTool(argv, out, errors);
    return {code, out.str(), errors.str()};
}

TEST(ContentToolTest, NoArgumentsOrHelpPrintTheUsageAndUnknownCommandsAreRefused)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--help"}}) {
        const auto result = run(args);
        EXPECT_EQ(result.code, 0) << ::testing::PrintToString(args);
        EXPECT_EQ(result.out, contentToolUsage());
        EXPECT_EQ(result.errors, "");
    }
    const auto unknown = run({"frobnicate", "x"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.errors, "vesk-content: unknown command frobnicate\n" + contentToolUsage());
}

// Each command line of the usage names a command the tool runs: alone, it answers with that
// command's own usage, not as an unknown command.
TEST(ContentToolTest, TheUsageListsTheCommandsWithTheirArguments)
{
    const std::string usage = contentToolUsage();
    const std::vector<std::string> expected{"build CONTENT-DIR OUT-DIR",
                                            "pack OUTDIR RESDIR",
                                            "pack-list FILE",
                                            "bundle DESCRIPTION OUTDIR",
                                            "config-pack XML OUT",
                                            "config-unpack FILE",
                                            "json2amf IN OUT",
                                            "amf2json IN OUT",
                                            "z-pack IN OUT",
                                            "z-unpack IN OUT",
                                            "rqz-encode PNG OUT [--scale S]",
                                            "rqz-decode RQZ PNG"};
    for (const auto& synopsis : expected) {
        // The newline and two spaces pin the synopsis to the start of a usage line, and the
        // closing space ends the last argument, so OUT does not match OUTDIR.
        EXPECT_NE(usage.find("\n  " + synopsis + " "), std::string::npos) << synopsis << " in\n" << usage;
        const std::string command = synopsis.substr(0, synopsis.find(' '));
        const auto alone = run({command});
        EXPECT_EQ(alone.code, 2) << command;
        // An unknown command gives code 2 as well, but its text starts with "vesk-content: ", so
        // the prefix is what tells the two answers apart.
        EXPECT_TRUE(alone.errors.starts_with("usage: vesk-content ") &&
                    alone.errors.find(command) != std::string::npos)
            << command << ": " << alone.errors;
    }
}

} // namespace
} // namespace vesk::content
