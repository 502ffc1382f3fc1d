#pragma once
// The player's chosen avatar on the district map, a flag value (1, 2, 4, 8 or 16; 0 for
// none chosen yet). The choice is saved as its decimal text under one key; the map reads
// it back from there.

#include <cstdint>

namespace Game::Map
{
class MapAvatar
{
public:
    static constexpr const char* kSavedKey = "MapAvatar";

    static int32_t Current();
    static void SetCurrent(int32_t avatar);
    // The saved choice: 0 when none is saved or the text is not a whole number.
    static int32_t ReadSaved();
    static void ResetStatics() { SetCurrent(0); }
};
} // namespace Game::Map
