#pragma once
// The status that keeps a figure from coming onto the field: a swap-locked figure is
// skipped by the roster's swipes and picks and forced off when active. Which status kind
// locks, and the amount that ranks two locks, belong to the status effects, which install
// their test here; until then no status locks.

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::Battle
{
class SwapLock
{
public:
    using StatusTest = bool (*)(const Game::Abilities::StatusEffect& status);
    using AmountReader = float (*)(const Game::Abilities::StatusEffect& status);

    // Null for either leaves no status locking (the test) or every lock at 0 (the amount).
    static void Install(StatusTest test, AmountReader amount);

    // The record's first locking status, or null.
    static ScriptRuntime::Ref<Game::Abilities::StatusEffect> Find(const Game::Figures::FigureStats& record);
    static bool IsLocked(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record);
    static float Amount(const Game::Abilities::StatusEffect& status);
    // Neither defeated nor locked: the record may come onto the field.
    static bool CanEnter(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record)
    {
        return record != nullptr && !record->IsDefeated() && !IsLocked(record);
    }
};
} // namespace Game::Battle
