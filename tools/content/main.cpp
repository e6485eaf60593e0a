// vesk-content: builds the packaged files and the sample resource packs from content/.

#include "content/cli/ContentTool.hpp"

#include <iostream>

int main(int argc, char** argv)
{
    return vesk::content::runContentTool({argv + 1, static_cast<std::size_t>(argc - 1)}, std::cout,
                                         std::cerr);
}
