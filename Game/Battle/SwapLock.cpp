#include "Game/Battle/SwapLock.h"

namespace Game::Battle
{
namespace
{
SwapLock::StatusTest s_SwapLockTest = nullptr;
SwapLock::AmountReader s_SwapLockAmount = nullptr;
} // namespace

void SwapLock::Install(StatusTest test, AmountReader amount)
{
    s_SwapLockTest = test;
    s_SwapLockAmount = amount;
}

ScriptRuntime::Ref<Game::Abilities::StatusEffect> SwapLock::Find(const Game::Figures::FigureStats& record)
{
    if (s_SwapLockTest == nullptr || record.StatusEffects() == nullptr)
        return nullptr;
    for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& status : *record.StatusEffects().Get())
        if (status != nullptr && s_SwapLockTest(*status.Get()))
            return status;
    return nullptr;
}

bool SwapLock::IsLocked(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record)
{
    return record != nullptr && Find(*record.Get()) != nullptr;
}

float SwapLock::Amount(const Game::Abilities::StatusEffect& status)
{
    return s_SwapLockAmount != nullptr ? s_SwapLockAmount(status) : 0.0f;
}
} // namespace Game::Battle
