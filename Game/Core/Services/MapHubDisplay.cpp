/*
 * Hands out the installed hub display, or a static instance of the base class itself when none is
 * installed.
 */
#include "Game/Core/Services/MapHubDisplay.h"

namespace Game::Core
{
namespace
{
IMapHubDisplay s_NoHub;
IMapHubDisplay* s_Installed = nullptr;
} // namespace

IMapHubDisplay& IMapHubDisplay::Current()
{
    return s_Installed != nullptr ? *s_Installed : s_NoHub;
}

void IMapHubDisplay::Install(IMapHubDisplay* display)
{
    s_Installed = display;
}
} // namespace Game::Core
