// vesk-devserver: serves the client configuration, the resource packs and the game protocol.

#include <cstdio>

int main(int /*argc*/, char** /*argv*/)
{
    std::puts("vesk-devserver");
    return 0;
}
