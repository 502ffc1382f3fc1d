#pragma once
// The lock of one ability of one figure for a while of battle time, held by the figure.
// While the figure is the one its side's hub shows, the hub's bar of that ability cannot be
// used, shows the locked look in the lock's tint and carries a pooled lock marker; when the
// hub shows another figure the bar and the marker are given back, and they return with the
// figure. A bar another lock still holds stays unusable when this one lets it go (and keeps
// its locked look while that other lock is one of an ability), and a bar that something
// made usable again is shut again on the next frame.
// The time runs while the battle is not paused. Online only the host ends a lock, once the
// other side has agreed (the end then runs with the agreed seed); when no agreement can be
// asked any more (the connection or its shared state is gone), the host ends it as it
// would offline, and the other side keeps waiting for the host.

#include <cstdint>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class AbilityLockEffect : public Game::Abilities::StatusEffect
{
public:
    using BarRef = ScriptRuntime::Ref<Game::Abilities::AbilityBar>;

    static constexpr NuvroEngine::Color LockTint{0.0f, 178.0f / 255.0f, 1.0f, 1.0f};
    static constexpr const char* kMarkerPath = "UI/AbilityLockMarker";
    static constexpr float kMarkerDepth = -10.0f;

    void ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> target, ScriptRuntime::Ref<Game::Battle::ActionManager> hub,
              ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override { RestartTimer(); }
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    void RestartTimer() { Remaining = Duration; }
    // Locks the bar of the ability while the target is the hub's figure, and lets it go
    // otherwise; run again whenever the hub is given another figure.
    void RefreshMarker();
    // Whether the bar shows the locked ability (the same id).
    bool ShowsLockedAbility(const BarRef& bar) const;
    // Whether a lock other than this one, of a figure or of the side, still holds the bar.
    bool HeldByAnotherLock(const BarRef& bar) const;
    bool HeldByAnotherAbilityLock(const BarRef& bar) const;

    ScriptRuntime::Ref<Game::Figures::FigureStats> Target;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Hub;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> Ability;
    float Duration;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    BarRef LockedBar;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Marker;
    float Remaining;
    RoutineHandle SyncRoutine;
    // Whether this side hosted the shared state when the lock started.
    bool StartedOnHost;

private:
    // Gives the locked bar back its look and its use (unless another lock holds it) and
    // forgets it.
    void ReleaseBar();
    void ReleaseMarker();
};
} // namespace Game::AbilityEffects
