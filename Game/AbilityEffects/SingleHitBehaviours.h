#pragma once
// Single-hit behaviours that do more than hit: the shift of the aimed side's action meter
// that the user pays for with its own health, the hit with a prop drawn by weight from
// the ability's list, and the hit whose damage is partly given back to the user.

#include <cstdint>

#include "Game/Abilities/PropChoice.h"
#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
class MeterShiftBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kDefaultState = "Attack";

    ScriptRuntime::IEnumerator Run() override;
    // "Hit": the aimed meter moves by the shift over intParameter / 60 s, kept within 0
    // and 1, and the user takes the ability's share amount.
    void OnAnimationEvent(EventRef animationEvent) override;
};

// The pooled holder a drawn prop hangs from, and the prop with the strength of the shake
// its hit gives.
class AbilityPropHolder : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<NuvroEngine::Transform> AttachPoint;
};

class AbilityProp : public NuvroEngine::NovaBehaviour
{
public:
    float ShakeStrength;
};

class RandomPropBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kDefaultState = "Attack";
    static constexpr const char* kExtraEvent = "PropExtra";
    static constexpr const char* kHolderPath = "Effects/PropHolder";

    // The entry of the list: the only one without a draw, else one draw weighted by the
    // entries' weights. None for an empty list.
    static ScriptRuntime::Ref<Game::Abilities::PropChoice> Choose(const Game::Abilities::AbilityDefinition& definition);

    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;
    void Finish() override;

    ScriptRuntime::Ref<AbilityPropHolder> PropHolder;
    ScriptRuntime::Ref<Game::Abilities::PropChoice> PropChoice;
    ScriptRuntime::Ref<AbilityProp> Prop;
};

class DrainBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kDefaultState = "Attack";
    static constexpr const char* kDrainEvent = "Drain";
    static constexpr const char* kDrainEvents[3] = {"Drain1", "Drain2", "Drain3"};

    ScriptRuntime::IEnumerator Run() override;
    // "Hit" notes the health taken and resolves; "Drain" gives the single target's share
    // back, "Drain1" to "Drain3" those of a team hit by place.
    void OnAnimationEvent(EventRef animationEvent) override;

    int32_t DrainTotal;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> DrainAmounts;
    int32_t DrainMinimum;
    float DrainFraction;

private:
    int32_t GivenBack(int32_t before, int32_t after) const;
    void HealUser(int32_t amount);
};
} // namespace Game::AbilityEffects
