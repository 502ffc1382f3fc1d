#pragma once
// What the tower's records and run read of the game above them: the name of a figure
// definition and the healing of the player's team. The application layer installs the
// game's link; without one, no figure is known and healing does nothing.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Tower
{
class TowerGameLink
{
public:
    virtual ~TowerGameLink() = default;

    // The name of the figure definition of the id, or none when the game has no such figure.
    virtual ScriptRuntime::Ref<System::String> FigureName(int32_t figureId) = 0;
    // Heals every figure of the player's team to full.
    virtual void HealTeam() = 0;

    // The installed link, or none.
    static TowerGameLink* Installed();
    // Installs the link (none uninstalls it); it must outlive its use.
    static void Install(TowerGameLink* link);
};
} // namespace Game::Tower
