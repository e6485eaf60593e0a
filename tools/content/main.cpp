// vesk-content: builds the packaged files and the sample resource packs from content/.

#include <cstdio>

int main(int /*argc*/, char** /*argv*/)
{
    std::puts("vesk-content");
    return 0;
}
