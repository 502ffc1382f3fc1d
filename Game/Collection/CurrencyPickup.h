#pragma once
// A small collectable currency object of the district map and the battles: of the main
// currency (kind 0) or the second one (kind 1). A pickup that is not stationary picks one
// of three launch states and a sideways launch offset each time it is enabled; the
// spawner that made it knows it by its index in its row. In a battle it lifts itself
// towards the camera, travels out to its offset and, after its travel time, flies into the
// battle's coin counter, which credits 5 coins whatever the pickup's kind; then it shrinks
// and goes back to the pool.

#include <cstdint>

#include "Game/Map/MapInteractable.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class PickupSpawner;

class CurrencyPickup : public Game::Map::MapInteractable
{
public:
    static constexpr const char* kLaunchStates[3] = {"LaunchLeft", "LaunchHigh", "LaunchLow"};
    static constexpr float kLaunchX = -220.0f;
    static constexpr float kLaunchHeight = 150.0f;
    static constexpr float kLiftZ = 50.0f;
    static constexpr const char* kCollectState = "Collect";
    static constexpr const char* kCollectSounds[2] = {"Sfx_CoinPickup", "Sfx_GemPickup"};
    static constexpr int32_t kBattleCredit = 5;
    // What a tap on the map credits: 5 of the main currency, 1 of the second.
    static constexpr int32_t kMapCredits[2] = {5, 1};
    static constexpr float kFlySeconds = 0.3f;
    static constexpr float kFlyDelay = 0.3f;
    static constexpr float kShrinkSeconds = 0.1f;
    static constexpr float kBounceSeconds = 0.2f;

    void ctor() { TravelTime = 6.0f; }
    void Awake();
    void OnEnable();
    // The battle's launch: nothing for a stationary pickup.
    ScriptRuntime::IEnumerator Start();
    // The battle's collection, once: the collect look and sound, then the flight into the
    // battle's coin counter.
    void Collect();
    // A punch of the scale; the pickup takes taps again after it.
    void Bounce();

    // The map's tap: the collect sound, the currency credited at once without telling
    // its listeners, the spawner told, the pickup gone.
    void OnActivated() override;

    int32_t Kind;
    ScriptRuntime::Ref<NuvroEngine::Animator> PickupAnimator;
    ScriptRuntime::Ref<NuvroEngine::Object> Unused;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> TapTarget;
    float TravelTime;
    bool Stationary;
    ScriptRuntime::Ref<PickupSpawner> Spawner;
    int32_t Index;
    ScriptRuntime::Ref<System::String> LaunchState;
    NuvroEngine::Vector3 LaunchOffset;
};
} // namespace Game::Collection
