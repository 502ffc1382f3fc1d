#pragma once
// Animates an object when the avatar comes near and again when it goes away. Every check
// interval the avatar's distance is compared with the radius (the radius itself counts as
// near); a change plays the near or the far state, and its sound. A state that interrupts
// the other one starts where that one would end (1 less its normalized time), so a far
// state that mirrors the near state goes on from the same pose.

#include <cstdint>

#include "Game/Map/MapSceneParts.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class ProximityAnimator : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kWatchRoutine = "WatchDistance";
    // The name each object's sounds play under: the prefix and the object's instance id.
    static constexpr const char* kSoundPrefix = "proximity_";

    void ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    ScriptRuntime::IEnumerator WatchDistance();
    bool get_IsNear() const { return IsNear; }
    void set_IsNear(bool value) { IsNear = value; }

    float radius;
    float checkInterval;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<System::String> nearState;
    ScriptRuntime::Ref<System::String> farState;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> nearClip;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> farClip;
    ScriptRuntime::Ref<MapPathfinderBase> target;
    int32_t soundId;
    bool IsNear;

private:
    bool TargetWithinRadius();
    void PlayState(const ScriptRuntime::Ref<System::String>& state);
    void PlayClip(const ScriptRuntime::Ref<NuvroEngine::AudioClip>& clip);
};
} // namespace Game::Map
