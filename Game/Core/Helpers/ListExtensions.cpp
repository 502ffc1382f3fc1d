#include "Game/Core/Helpers/ListExtensions.h"

#include <chrono>
#include <optional>
#include <random>

#include "Platform/ScriptRuntime/InternalCalls.h"

namespace Game::Core
{
namespace
{
// The generator with the run of the script runtime it was seeded for; a later run
// seeds it afresh.
struct ShuffleGeneratorState
{
    std::mt19937 generator;
    uint64_t generation = 0;
};
ShuffleGeneratorState s_ShuffleGenerator;
std::optional<uint32_t> s_RunSeed;

// Milliseconds since the system started, wrapped to 32 bits.
uint32_t SystemTickCount()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

std::mt19937& ShuffleGenerator()
{
    if (s_ShuffleGenerator.generation != ScriptRuntime::RuntimeGeneration())
        ListExtensions::ResetShuffleGenerator(s_RunSeed.has_value() ? *s_RunSeed : SystemTickCount());
    return s_ShuffleGenerator.generator;
}
} // namespace

void ListExtensions::ResetShuffleGenerator(uint32_t seed)
{
    s_ShuffleGenerator.generator.seed(seed);
    s_ShuffleGenerator.generation = ScriptRuntime::RuntimeGeneration();
}

void ListExtensions::SetRunSeed(uint32_t seed)
{
    s_RunSeed = seed;
}

void ListExtensions::ClearRunSeed()
{
    s_RunSeed.reset();
}

int32_t ListExtensions::NextShuffleIndex(int32_t bound)
{
    std::uniform_int_distribution<int32_t> pick(0, bound - 1);
    return pick(ShuffleGenerator());
}
} // namespace Game::Core
