/*
 * Answers the swap's questions about a figure's statuses through function pointers kept in
 * file-wide variables. Both roles share one search over the record's status list and differ only
 * in the test they pass to it. Until Install has run the pointers are null, so searches find
 * nothing, amounts read 0 and finishing does nothing.
 */
#include "Game/Battle/SwapLock.h"

namespace Game::Battle
{
namespace
{
SwapLock::StatusTest s_SwapLockTest = nullptr;
SwapLock::AmountReader s_SwapLockAmount = nullptr;
LingeringStatus::StatusTest s_LingeringTest = nullptr;
LingeringStatus::Finisher s_LingeringFinish = nullptr;

// The first match in list order wins, and null entries are skipped. A missing test or list gives
// null, just as no match does.
ScriptRuntime::Ref<Game::Abilities::StatusEffect> FindFirst(const Game::Figures::FigureStats& record, SwapLock::StatusTest test)
{
    if (test == nullptr || record.StatusEffects() == nullptr)
        return nullptr;
    for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& status : *record.StatusEffects().Get())
        if (status != nullptr && test(*status.Get()))
            return status;
    return nullptr;
}
} // namespace

void SwapLock::Install(StatusTest test, AmountReader amount)
{
    s_SwapLockTest = test;
    s_SwapLockAmount = amount;
}

ScriptRuntime::Ref<Game::Abilities::StatusEffect> SwapLock::Find(const Game::Figures::FigureStats& record)
{
    return FindFirst(record, s_SwapLockTest);
}

bool SwapLock::IsLocked(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record)
{
    // A null record counts as unlocked here; CanEnter tests for null itself.
    return record != nullptr && Find(*record.Get()) != nullptr;
}

float SwapLock::Amount(const Game::Abilities::StatusEffect& status)
{
    return s_SwapLockAmount != nullptr ? s_SwapLockAmount(status) : 0.0f;
}

void LingeringStatus::Install(StatusTest test, Finisher finish)
{
    s_LingeringTest = test;
    s_LingeringFinish = finish;
}

ScriptRuntime::Ref<Game::Abilities::StatusEffect> LingeringStatus::Find(const Game::Figures::FigureStats& record)
{
    return FindFirst(record, s_LingeringTest);
}

void LingeringStatus::Finish(Game::Abilities::StatusEffect& status)
{
    if (s_LingeringFinish != nullptr)
        s_LingeringFinish(status);
}
} // namespace Game::Battle
