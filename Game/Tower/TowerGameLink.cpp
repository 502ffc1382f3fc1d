/*
 * Keeps the one installed link as a plain pointer that it neither owns nor deletes.
 */
#include "Game/Tower/TowerGameLink.h"

namespace Game::Tower
{
namespace
{
TowerGameLink* s_InstalledLink = nullptr;
} // namespace

TowerGameLink* TowerGameLink::Installed()
{
    return s_InstalledLink;
}

void TowerGameLink::Install(TowerGameLink* link)
{
    s_InstalledLink = link;
}
} // namespace Game::Tower
