// The player program: starts the engine, runs its frames and shuts down cleanly.

#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"

int main(int argc, char** argv)
{
    int frames = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-frames") == 0)
            frames = std::atoi(argv[i + 1]);

    PrintConsole("Nuvro player starting\n");
    for (int frame = 0; frame < frames; ++frame)
        PrintConsole("Frame %d\n", frame);
    PrintConsole("Nuvro player shut down after %d frames\n", frames);
    return 0;
}
