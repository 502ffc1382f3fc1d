#pragma once
// A small collectable currency object of the district map and the battles: of the main
// currency (kind 0) or the second one (kind 1). A pickup that is not stationary picks one
// of three launch states and a sideways launch offset each time it is enabled; the
// spawner that made it knows it by its index in its row.

#include <cstdint>

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class PickupSpawner;

class CurrencyPickup : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kLaunchStates[3] = {"LaunchLeft", "LaunchHigh", "LaunchLow"};
    static constexpr float kLaunchX = -220.0f;
    static constexpr float kLaunchHeight = 150.0f;

    void ctor() { TravelTime = 6.0f; }
    void Awake();
    void OnEnable();

    bool get_Used() const { return Used; }
    void set_Used(bool used) { Used = used; }

    bool Used;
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
