#pragma once
// The cleanse: at its hit it ends the harmful effects on the user's side (every one on
// its living figures, the removable ones on the side itself) and the removable beneficial
// ones on the opposing side (an evasive stance stays, without its time limit), shows its
// two effects and resolves the ability. A buff block on the user's side stops it with the
// blocked text alone, whatever the ability says of blocks.

#include "Game/AbilityEffects/AbilityBehaviour.h"

namespace Game::AbilityEffects
{
class CleanseBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kDefaultState = "Attack";
    static constexpr const char* kUserEffectPath = "Effects/Cleanse";
    static constexpr const char* kScreenEffectPath = "Effects/CleanseScreen";
    static constexpr float kUserEffectDepth = -100.0f;
    static constexpr float kScreenEffectDepth = 50.0f;

    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;

    // The cleanse itself, at the hit moment.
    void Cleanse();

    // What every cleanse ends, also an accessory's: on the cleansing side every harmful
    // effect of its living members and the removable harmful ones of the side itself; on the
    // opposing side the removable beneficial effects of its living members (an evasive stance
    // stays, without its time limit) and of the side itself.
    static void EndCleansedEffects(const ScriptRuntime::Ref<TeamList>& ownTeam, const ActionsRef& ownSide,
                                   const ScriptRuntime::Ref<TeamList>& opposingTeam,
                                   const ActionsRef& opposingSide);
    // The cleanse's two effects: one at the given overlay point (at its depth), the other on
    // the overlay camera at the given local position.
    static void SpawnCleanseEffects(NuvroEngine::Vector3 at, NuvroEngine::Vector3 screenLocalPosition);
};
} // namespace Game::AbilityEffects
