#pragma once
// Hits whose user's animation trails particles from parts of the figure: a trail starts
// on a part at one event and stops at another, after which it fades out for a second
// before going back to the pool. The cycling form plays one of three states in turn by
// how often the figure has used the ability in the battle.

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class ParticleTrailBehaviour : public AbilityBehaviour
{
public:
    using TrailMap = System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr const char* kDefaultState = "TrailAttack";
    static constexpr const char* kTrailStartWord = "TrailStart";
    static constexpr const char* kTrailStopWord = "TrailStop";
    static constexpr const char* kTrailPath = "Effects/Trail";
    static constexpr const char* kOpeningEffectPath = "Effects/TrailOpening";
    // How long a stopped trail fades before the pool takes it back.
    static constexpr float kReleaseDelay = 1.0f;

    void ctor();
    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;
    // "TrailStart:<child path>" and "TrailStop:<child path>".
    void OnThirdAnimationEvent(EventRef animationEvent) override;

    ScriptRuntime::Ref<TrailMap> Trails;

protected:
    // Plays the state on the user and its side view and brings in the opening effect.
    void Open(const ScriptRuntime::Ref<System::String>& state);
};

class CyclingTrailBehaviour : public ParticleTrailBehaviour
{
public:
    static constexpr const char* kCyclePrefix = "TrailCycle";

    ScriptRuntime::IEnumerator Run() override;
};
} // namespace Game::AbilityEffects
