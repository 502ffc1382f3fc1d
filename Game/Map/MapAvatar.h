#pragma once
// The player's chosen avatar on the district map, a flag value (1, 2, 4, 8 or 16; 0 for
// none chosen yet). The choice is saved as its decimal text under one key; the map reads
// it back from there. Changed is raised whenever the current avatar takes a new value.

#include <cstddef>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Map
{
class MapAvatar
{
public:
    using ChangedHandler = ScriptRuntime::InterlockedEvent<>::Handler;

    static constexpr const char* kSavedKey = "MapAvatar";

    static int32_t Current();
    // Raises Changed when the value differs from the current one.
    static void SetCurrent(int32_t avatar);
    // The saved choice: 0 when none is saved or the text is not a whole number.
    static int32_t ReadSaved();
    static void add_Changed(const ChangedHandler& handler);
    static void remove_Changed(const ChangedHandler& handler);
    static size_t ChangedHandlerCount();
    // No avatar and no handlers (the script runtime's restart).
    static void ResetStatics();
};
} // namespace Game::Map
