#pragma once
// Damage behaviours whose user's animation also drives props: pooled effects spawned at
// the user's effect anchor, pooled objects attached to parts of the figure, parts shown
// and hidden, and flinches of the target, all by animation events; the spawned objects go
// back to the pool, last first, when the use finishes. Derived from it: the coin shower
// (coins that fly into the reward counter and are credited), the sink (the target's
// incoming damage is marked, and a target that holds the sinking status sinks), and the
// return (the side's camera rig goes back to its resting pose). The staged form plays
// staged abilities, whose stages the action manager resolves one by one.

#include <cstdint>

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/Battle/CoinShowerCounter.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class PropStrikeBehaviour : public AbilityBehaviour
{
public:
    using GameObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr const char* kSpawnWord = "Spawn";
    static constexpr const char* kAttachWord = "Attach";
    static constexpr const char* kFlinchWord = "Flinch";
    static constexpr const char* kFlinchWordB = "FlinchLight";
    static constexpr const char* kShowWord = "Show";
    static constexpr const char* kHideWord = "Hide";
    static constexpr const char* kAttachedLog = "PropStrikeBehaviour: attached to ";

    void ctor();
    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;
    // "Show:<child path>" and "Hide:<child path>" on the parts of the third animator.
    void OnThirdAnimationEvent(EventRef animationEvent) override;
    void Finish() override;

    ScriptRuntime::Ref<GameObjectList> Spawned;

protected:
    // Whether the target's statuses keep it from flinching.
    virtual bool FlinchesHeldBack();

private:
    void Keep(const ScriptRuntime::Ref<NuvroEngine::GameObject>& spawned);
    ScriptRuntime::Ref<NuvroEngine::GameObject> SpawnPrefabAtAnchor(const ScriptRuntime::Ref<NuvroEngine::GameObject>& prefab);
};

class StagedPropBehaviour : public PropStrikeBehaviour
{
public:
    static constexpr const char* kStageLog = "Stage resolved by ";
    static constexpr const char* kNoStatsLog = "Stage without a user's record: ";
    static constexpr const char* kRetargetLog = "Stage aimed at the new active figure";
    // Drops come at most once in this many seconds of game time.
    static constexpr float kDropInterval = 2.0f;

    void ctor();
    // One stage of a staged ability; completed is false only when the user has no record.
    void StageResolve(bool& completed) override;
    const FigureRef& StageTarget() const { return Target; }

    float LastDropTime;

protected:
    bool FlinchesHeldBack() override { return false; }
};

class CoinShowerBehaviour : public PropStrikeBehaviour
{
public:
    static constexpr const char* kCoinWord = "Coins";
    static constexpr const char* kCoinSound = "CoinShower";
    static constexpr int32_t kCoinCount = 10;

    // The coins each of the particles credits: count shared over at most max particles,
    // the first ones carrying one more until the remainder is used up.
    void ShareCoins(int32_t count, int32_t maxParticles);
    int32_t CoinsOfNextParticle();

    void OnAnimationEvent(EventRef animationEvent) override;
    ScriptRuntime::IEnumerator CoinRain(int32_t count, ScriptRuntime::Ref<NuvroEngine::Transform> anchor);

    int32_t CoinsPerParticle;
    int32_t CoinRemainder;
};

class PropSinkBehaviour : public PropStrikeBehaviour
{
public:
    static constexpr float kSunkenHeight = -2.5f;

    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;
    void Finish() override;
    void MarkIncomingDamage(DamageRef record);

    StatsRef MarkedStats;
};

class PropReturnBehaviour : public PropStrikeBehaviour
{
public:
    ScriptRuntime::IEnumerator Run() override;
};
} // namespace Game::AbilityEffects
