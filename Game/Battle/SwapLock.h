#pragma once
// The two status roles a swap reads. The swap lock keeps a figure from coming onto the
// field: a swap-locked figure is skipped by the roster's swipes and picks and forced off
// when active. A lingering status is asked to finish when its figure leaves the field,
// and the swap waits until it has ended. Which status kinds play these roles, the amount
// that ranks two locks and how a lingering status finishes belong to the status effects,
// which install them here; until then no status plays either role.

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

class LingeringStatus
{
public:
    using StatusTest = SwapLock::StatusTest;
    using Finisher = void (*)(Game::Abilities::StatusEffect& status);

    // Null for the test leaves no status lingering.
    static void Install(StatusTest test, Finisher finish);

    // The record's first lingering status, or null.
    static ScriptRuntime::Ref<Game::Abilities::StatusEffect> Find(const Game::Figures::FigureStats& record);
    // Marks the status as finishing and starts its ending.
    static void Finish(Game::Abilities::StatusEffect& status);
};
} // namespace Game::Battle
