/*
 * Finds a number's pair by scanning from the last entry back, which relies on Entries being in
 * rising key order.
 */
#include "Game/Battle/ThresholdTable.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
ThresholdTable::Pair ThresholdTable::Lookup(int32_t x) const
{
    // With keys 0, 5 and 10, x = 7 passes over 10 and stops at 5.
    for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry)
        if (entry->key <= x)
            return *entry;
    return kBelowAll;
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::ThresholdTable, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "ThresholdTable") {}
