#pragma once
// The start of every 3D physics benchmark program: an object model with the physics
// classes and manager, the console silenced while the benchmarks run (the scenes' set-up
// and refusals would drown the table), and the program's pairs printed after the table.

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

struct PhysicsBenchmarkPair
{
    const char* ours;
    const char* theirs;
};

// A program whose scenes need another module gives its class registration and the
// module's start and stop, run once the physics manager is there and before it goes.
struct PhysicsBenchmarkModules
{
    void (*registerClasses)() = &RegisterPhysicsClasses;
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
};

inline int RunPhysicsBenchmarks(int argc, char** argv, std::initializer_list<PhysicsBenchmarkPair> pairs,
                                const PhysicsBenchmarkModules& modules = PhysicsBenchmarkModules())
{
    BenchmarkObjectModel objectModel(modules.registerClasses);
    objectModel.AddManager<PhysicsManager>(kPhysicsManager);
    if (modules.start != nullptr)
        modules.start();

    const ConsolePrintHook previousHook = GetConsolePrintHook();
    SetConsolePrintHook([](LogType, const char*, va_list) { return true; });
    const std::vector<PhysicsBenchmarkPair> printed(pairs);
    const int status = RunBenchmarks(argc, argv, [&printed](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per iteration; ratio = ours / theirs)\n");
        for (const PhysicsBenchmarkPair& pair : printed)
            reporter.PrintPair(pair.ours, pair.theirs);
    });
    SetConsolePrintHook(previousHook);
    if (modules.stop != nullptr)
        modules.stop();
    return status;
}
