#include "Game/Core/Helpers/ListExtensions.h"

#include <random>

namespace Game::Core
{
namespace
{
std::mt19937& ShuffleGenerator()
{
    static std::mt19937 generator(ListExtensions::kDefaultShuffleSeed);
    return generator;
}
} // namespace

void ListExtensions::ResetShuffleGenerator(uint32_t seed)
{
    ShuffleGenerator().seed(seed);
}

int32_t ListExtensions::NextShuffleIndex(int32_t bound)
{
    std::uniform_int_distribution<int32_t> pick(0, bound - 1);
    return pick(ShuffleGenerator());
}
} // namespace Game::Core
