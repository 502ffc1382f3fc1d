/*
 * Holds the one installed map input as a plain pointer that is never deleted here.
 */
#include "Game/Collection/MapInput.h"

namespace Game::Collection
{
namespace
{
MapInput* s_Instance = nullptr;
} // namespace

MapInput* MapInput::Instance()
{
    return s_Instance;
}

void MapInput::SetInstance(MapInput* input)
{
    s_Instance = input;
}
} // namespace Game::Collection
