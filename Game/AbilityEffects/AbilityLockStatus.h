#pragma once
// The lock of one of a side's ability slots for a while, as the jam, the traits and the
// ability table (status kind 11) apply it: the seal of a bar with its look's style and its
// duration, so that locks and seals share one choice of bar (a free one at random, else the
// one of the lock or seal with the least time left) and keep the bar they hold from use. A
// lock that finds no bar on its side holds none and still runs its time. A duration of 0
// or less never ends by time. Several locks may be held at once.
// Online, the side hosting the battle's shared state agrees the end with the other side.
// When no agreement can be asked any more (the connection or its shared state is gone), a
// lock the host started ends on the host as it would offline, so that no lock outlives the
// connection; the other side keeps waiting for the host.

#include <cstdint>

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/Battle/ActionManager.h"

namespace Game::AbilityEffects
{
class AbilityLockStatus : public AbilitySealEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t style, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;

    // Whether this side hosts the online battle's shared state now.
    static bool HostsSharedState();
    // The host's end of a lock whose agreement can no longer be asked: true (and the effect
    // expired) when the time has run out online, no agreement runs, and the host that
    // started the effect is no longer the host.
    static bool ExpireWithoutAgreement(Game::Abilities::StatusEffect& effect, float duration, float remaining, const RoutineHandle& routine,
                                       bool startedOnHost);

    // Whether this side hosted the shared state when the lock started.
    bool StartedOnHost;

protected:
    void OnNoBar() override {}
};
} // namespace Game::AbilityEffects
