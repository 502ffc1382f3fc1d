/*
 * Keeps the installed story link in a file-local pointer; Installed returns null until Install
 * sets one.
 */
#include "Game/Map/MapStoryLink.h"

namespace Game::Map
{
namespace
{
MapStoryLink* s_InstalledMapStoryLink = nullptr;
}

MapStoryLink* MapStoryLink::Installed()
{
    return s_InstalledMapStoryLink;
}

void MapStoryLink::Install(MapStoryLink* link)
{
    s_InstalledMapStoryLink = link;
}
} // namespace Game::Map
