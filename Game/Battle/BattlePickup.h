#pragma once
// The base of the battle's pickups (bonus, coins, extras): launched from a hit, it drifts
// out, lives for Lifetime seconds, blinks through its last second and goes back to the
// pool unless it is collected first. First-side pickups are tapped; second-side pickups
// of an offline battle collect themselves after a random delay. A collected pickup pops,
// flies to the target its kind names, grants its reward, is announced through the message
// hub as a PickupCollected and goes back to the pool.

#include <cstdint>

#include "Game/Core/Ui/TapInput.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Battle
{
class BattlePickup : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kCollectState = "Collect";
    // The log line of a pickup whose reward was granted: this text, the side (1 or 2), a
    // comma and the kind's name.
    static constexpr const char* kCollectedLogText = "Pickup collected: side ";
    // The first side's tint, and the second side's, which shows the pickup is not the
    // player's to take.
    static constexpr NuvroEngine::Color kFirstSideColour{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr NuvroEngine::Color kSecondSideColour{1.0f, 1.0f, 1.0f, 0.35f};
    static constexpr float kFlyDelay = 0.3f;
    static constexpr float kFlySeconds = 0.333f;
    static constexpr float kPopSeconds = 0.2f;
    static constexpr float kShrinkSeconds = 0.1f;

    virtual ~BattlePickup() = default;

    void ctor();
    void OnEnable();
    void OnDisable();
    void Update();

    // Sets the side and the drift of the fly-out: the first side drifts one way and can be
    // tapped, the second drifts the other way, shows faint and waits to collect itself.
    void Launch(bool firstSide);
    // The set-up a kind's spawn hands it: the side and the direction the kind flies out
    // in; the base only keeps the side.
    virtual void Setup(bool firstSide, int32_t direction);
    // Reads what the kind needs of the settings; each time the pickup comes out.
    virtual void LoadSettings() {}
    // Starts the collection once: the pop, the flight to FlyTarget, the reward. Nothing
    // while the battle holds pickups back or once collection has started.
    virtual void Collect();
    // Where a collected pickup flies, the reward, and the id the peer is told of.
    virtual NuvroEngine::Vector3 FlyTarget();
    virtual void GrantReward() {}
    // The value an ability gives a field pickup (a share or a whole number, by kind).
    virtual void SetValue(float value) { (void)value; }
    virtual int32_t SyncId() { return 0; }
    // The kind's name in the log line of a collection.
    virtual const char* KindName() { return "pickup"; }
    // Back from the pool: visible, full size, hittable, not blinking.
    void Reset();
    bool IsFirstSide() const { return FirstSide; }
    // Whether a pickup may be collected now: not while the battle's overlay is open.
    static bool CanCollect();

    void OnTapped() { Collect(); }

    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<NuvroEngine::Renderer> Body;
    ScriptRuntime::Ref<Game::Core::TapInput> Tap;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Hitbox;
    float Lifetime;
    ScriptRuntime::Ref<System::String> SpawnSound;
    ScriptRuntime::Ref<System::String> CollectSound;
    float LaunchX;
    float LaunchYMin;
    float LaunchYMax;
    float LifeLeft;
    float AutoCollectTimer;
    bool BlinkActive;
    bool Collected;
    bool FirstSide;
    NuvroEngine::Vector3 FlyOffset;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_FlyRoutine;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_BlinkRoutine;

protected:
    ScriptRuntime::IEnumerator FlyOut();
    ScriptRuntime::IEnumerator Blink();
    // Unlists the pickup from the spawner and gives it back to the pool.
    void GoBackToPool();
    void FinishCollection();
};

// Published on the message hub when a collected pickup has granted its reward.
class PickupCollected : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<BattlePickup> pickup) { Pickup = std::move(pickup); }

    ScriptRuntime::Ref<BattlePickup> Pickup;
};
} // namespace Game::Battle
