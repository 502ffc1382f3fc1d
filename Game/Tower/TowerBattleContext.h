#pragma once
// What the battle knows of a tower battle's director: whether a tower battle runs, and
// the kind of the entry it fights. The
// battle manager clears the flag when it goes; the tower screens set it.

#include <cstdint>

namespace Game::Tower
{
class TowerBattleContext
{
public:
    static bool IsRunning();
    static void SetRunning(bool running);
    // The kind of the tower entry being fought (0 when none is set).
    static int32_t CurrentEntryKind();
    static void SetCurrentEntryKind(int32_t kind);
    // Forgets the flag and the kind (the script runtime's restart).
    static void ResetStatics()
    {
        SetRunning(false);
        SetCurrentEntryKind(0);
    }
};
} // namespace Game::Tower
