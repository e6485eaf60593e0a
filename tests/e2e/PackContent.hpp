#pragma once
// Runs the content tool's pack command in process: the packs of the resource trees that a build
// wrote under resDir go to outDir. Throws with the tool's output when it fails.

#include "content/packs/PackCommand.hpp"

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk::e2e {

inline void packContent(const std::filesystem::path& outDir, const std::filesystem::path& resDir)
{
    std::vector<std::string> args{"pack", outDir.string(), resDir.string()};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    std::ostringstream out;
    if (content::runPackCommand(argv, out, out) != 0) {
        throw std::runtime_error("vesk-content pack failed: " + out.str());
    }
}

} // namespace vesk::e2e
