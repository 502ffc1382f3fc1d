/*
 * Keeps the installed panels in one file-local raw pointer, which Install replaces without
 * deleting the previous object.
 */
#include "Game/Map/DistrictHudPanels.h"

namespace Game::Map
{
namespace
{
DistrictHudPanels* s_InstalledDistrictHudPanels = nullptr;
}

DistrictHudPanels* DistrictHudPanels::Installed()
{
    return s_InstalledDistrictHudPanels;
}

void DistrictHudPanels::Install(DistrictHudPanels* panels)
{
    s_InstalledDistrictHudPanels = panels;
}
} // namespace Game::Map
