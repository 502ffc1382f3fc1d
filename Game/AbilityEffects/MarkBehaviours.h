#pragma once
// The charge mark and its detonation. The mark's ability puts a charge-up on the aimed side
// and shows the follow-up ability in its own slot while the mark lasts; the follow-up
// detonates the mark with a damage that has grown from the ability's normal to its
// alternative amount over the charge time the mark was on.

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/ChargeUpEffect.h"

namespace Game::AbilityEffects
{
class PlaceMarkBehaviour : public AbilityBehaviour
{
public:
    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;
    // The mark at the hit moment: the charge-up on the aimed side, given the slot that shows
    // the follow-up ability; no mark (the status refused) leaves the slot as it is.
    void PlaceMark();
};

class DetonateMarkBehaviour : public AbilityBehaviour
{
public:
    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;
    // The detonation at the hit moment: the grown damage on the target and the mark's end.
    // Without a mark of the user's nothing has grown: the normal amount lands, with no
    // effect at a mark.
    void Detonate();
    // The amount after the elapsed time of the charge time: the normal one at the start,
    // the alternative one from the whole charge time on (at once for a charge time of 0 or
    // less, without a division).
    static int32_t GrownAmount(int32_t low, int32_t high, float elapsed, float chargeTime);
};

// The user's charge-up among the side's effects: the first whose user is the figure.
ScriptRuntime::Ref<ChargeUpEffect> FindMark(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side, const Game::Figures::FigureStats* user);
} // namespace Game::AbilityEffects
