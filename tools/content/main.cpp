// vesk-content: builds the packaged files and the sample resource packs from content/.

#include "content/amfjson/AmfJsonCommand.hpp"
#include "content/build/BuildCommand.hpp"
#include "content/config/ConfigCommand.hpp"
#include "content/containers/ContainerCommand.hpp"
#include "content/packs/PackCommand.hpp"
#include "content/timeline/BundleCommand.hpp"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    if (const auto code =
            vesk::content::runAmfJsonCommand({argv + 1, static_cast<std::size_t>(argc - 1)}, std::cerr)) {
        return *code;
    }
    if (const auto code =
            vesk::content::runBuildCommand({argv + 1, static_cast<std::size_t>(argc - 1)}, std::cerr)) {
        return *code;
    }
    if (const auto code =
            vesk::content::runBundleCommand({argv + 1, static_cast<std::size_t>(argc - 1)}, std::cerr)) {
        return *code;
    }
    if (const auto code = vesk::content::runConfigCommand({argv + 1, static_cast<std::size_t>(argc - 1)},
                                                          std::cout, std::cerr)) {
        return *code;
    }
    if (const auto code = vesk::content::runContainerCommand({argv + 1, static_cast<std::size_t>(argc - 1)},
                                                             std::cout, std::cerr)) {
        return *code;
    }
    if (const auto code = vesk::content::runPackCommand({argv + 1, static_cast<std::size_t>(argc - 1)},
                                                        std::cout, std::cerr)) {
        return *code;
    }
    std::puts("vesk-content");
    return 0;
}
