#pragma once
// The behaviours of abilities whose effect lands at one hit moment of the user's
// animation: the plain hit, the immediate one that needs no animation event, the charge
// animation of the uses before an ability's use limit (which resolves nothing), the hit
// with an effect on a part of the figure, and the hit that adds a bonus drop.

#include "Game/AbilityEffects/AbilityBehaviour.h"

namespace Game::AbilityEffects
{
class HitBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kDefaultState = "Attack";

    ScriptRuntime::IEnumerator Run() override;
    // "Hit" resolves, "Hit:Shake" also shakes the side view; nothing else does anything.
    void OnAnimationEvent(EventRef animationEvent) override;
};

class InstantBehaviour : public AbilityBehaviour
{
public:
    // Without a state it resolves and waits a frame; with one it plays it on the user
    // alone and resolves at once.
    ScriptRuntime::IEnumerator Run() override;
};

class ChargeStateBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kChargeSuffix = "_Charge";

    ScriptRuntime::IEnumerator Run() override;
};

class PartEffectBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kDefaultState = "Attack";
    static constexpr const char* kPartEffectWord = "PartEffect";
    static constexpr const char* kEffectPath = "Effects/PartEffect";
    static constexpr const char* kSound = "PartEffectSound";
    static constexpr float kShakeStrength = 0.4f;

    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;
    // "PartEffect:<child path>": the effect at the part (when it exists), the sound and
    // the shake.
    void OnThirdAnimationEvent(EventRef animationEvent) override;
};

class BonusDropBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kDefaultState = "Attack";

    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;
};

} // namespace Game::AbilityEffects
