/*
 * Holds the one installed progress source in a file-local pointer that Install replaces and
 * Installed returns unchecked.
 */
#include "Game/Map/MapPlayerProgress.h"

namespace Game::Map
{
namespace
{
MapPlayerProgress* s_InstalledMapPlayerProgress = nullptr;
}

MapPlayerProgress* MapPlayerProgress::Installed()
{
    return s_InstalledMapPlayerProgress;
}

void MapPlayerProgress::Install(MapPlayerProgress* source)
{
    s_InstalledMapPlayerProgress = source;
}
} // namespace Game::Map
