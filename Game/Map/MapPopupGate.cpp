/*
 * Keeps three pop-up flags in one file-local record stamped with the script runtime's generation.
 * The getters and setters reach the record through GateFlags, which first drops flags left from
 * another generation.
 */
#include "Game/Map/MapPopupGate.h"

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"

namespace Game::Map
{
namespace
{
struct PopupGateFlags
{
    bool dialogueShown = false;
    bool controllerBars = false;
    bool pagedPanelOpen = false;
    uint64_t generation = 0;
};
PopupGateFlags s_PopupGateFlags;

PopupGateFlags& GateFlags()
{
    // With the record stamped 3 and the runtime at 4, the flags go back to false and the stamp
    // becomes 4; the next call finds the two equal and keeps what was set since.
    if (s_PopupGateFlags.generation != ScriptRuntime::RuntimeGeneration())
    {
        s_PopupGateFlags = PopupGateFlags();
        // Has to follow the reset, which puts the stamp itself back to 0.
        s_PopupGateFlags.generation = ScriptRuntime::RuntimeGeneration();
    }
    return s_PopupGateFlags;
}
} // namespace

bool MapPopupGate::DialogueShown()
{
    return GateFlags().dialogueShown;
}

void MapPopupGate::SetDialogueShown(bool shown)
{
    GateFlags().dialogueShown = shown;
}

bool MapPopupGate::ControllerBarsPopups()
{
    return GateFlags().controllerBars;
}

void MapPopupGate::SetControllerBarsPopups(bool bars)
{
    GateFlags().controllerBars = bars;
}

bool MapPopupGate::PagedPanelOpen()
{
    return GateFlags().pagedPanelOpen;
}

void MapPopupGate::SetPagedPanelOpen(bool open)
{
    GateFlags().pagedPanelOpen = open;
}

void MapPopupGate::ResetStatics()
{
    s_PopupGateFlags = PopupGateFlags();
    s_PopupGateFlags.generation = ScriptRuntime::RuntimeGeneration();
}
} // namespace Game::Map
