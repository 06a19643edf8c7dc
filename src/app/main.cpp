// The lumarbo program. Until the application shell exists, it says so.
#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("Lumarbo 6.0: the editor window is not built yet.\n");
    for (int i = 1; i < argc; ++i)
        std::printf("  would open: %s\n", argv[i]);
    return 0;
}
