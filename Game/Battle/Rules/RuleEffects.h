#pragma once
// What the battle rules ask of the status effects: the statuses a rule places (the hazard's
// periodic damage, the ability curse, the charged guard, the mark of a used ability and
// the advantage lock's status) and which held statuses a rule looks for. The status
// effects' library installs the source when it loads; without one no status is made and
// none is recognised.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Battle
{
class RuleEffects
{
public:
    using EffectRef = ScriptRuntime::Ref<Game::Abilities::StatusEffect>;

    virtual ~RuleEffects() = default;

    // The hazard's damage on the side (status kind 3), with the spawned hazard (or none).
    virtual EffectRef CreateHazard(ScriptRuntime::Ref<NuvroEngine::GameObject> hazard, ScriptRuntime::Ref<ActionManager> side, int32_t count,
                                   float valueA, float valueB);
    // The curse that seals one of the side's abilities for good (status kind 11).
    virtual EffectRef CreateCurse(ScriptRuntime::Ref<ActionManager> side);
    // The guard with charges, for good (status kind 2 in its whole form).
    virtual EffectRef CreateGuard(ScriptRuntime::Ref<ActionManager> side, int32_t charges);
    // The mark of the ability the user just used, for the seconds.
    virtual EffectRef CreateMark(ScriptRuntime::Ref<Game::Figures::FigureStats> user, ScriptRuntime::Ref<ActionManager> side,
                                 ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, float duration);
    // The advantaged figure's status while the lock runs (status kind 18).
    virtual EffectRef CreateLockStatus(ScriptRuntime::Ref<Game::Figures::FigureStats> holder, ScriptRuntime::Ref<ActionManager> side, float duration);

    // Whether the effect is of the guard's class, the debuff ward's or the buff block's.
    virtual bool IsGuard(const Game::Abilities::StatusEffect& effect);
    virtual bool IsDebuffWard(const Game::Abilities::StatusEffect& effect);
    virtual bool IsBuffBlock(const Game::Abilities::StatusEffect& effect);

    // The installed source, or one that makes and recognises nothing.
    static RuleEffects& Current();
    // Installs the source (none uninstalls it); the caller keeps ownership.
    static void Install(RuleEffects* source);
    static RuleEffects* Installed();
};
} // namespace Game::Battle
