// The vesk client.

#include <cstdio>

int main(int /*argc*/, char** /*argv*/)
{
    std::puts("vesk");
    return 0;
}
