#pragma once
// The game's toolbox for the engine's animator: static queries on layer 0's current
// state, and a behaviour beside an animator that receives its clips' animation events,
// plays the sounds they name and relays them (with the shot cues) to script listeners. AnimatorRandomStart
// starts a fixed state at a random point so that identical objects do not move in step.

#include <cstdint>
#include <string>
#include <utility>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class AnimatorHelper : public NuvroEngine::NovaBehaviour
{
public:
    using SoundEventHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<NuvroEngine::AnimationEvent>)>;

    // The prefix of a state's path on the base layer, for HasState's hash.
    static constexpr const char* kLayerPathPrefix = "Base Layer.";

    // Whether the current state's normalized time is below 1 (a looping state stops
    // counting as playing once its first loop ends).
    static bool IsPlaying(ScriptRuntime::Ref<NuvroEngine::Animator> animator);
    static float GetNormalizedTime(ScriptRuntime::Ref<NuvroEngine::Animator> animator);
    static bool IsInState(ScriptRuntime::Ref<NuvroEngine::Animator> animator, ScriptRuntime::Ref<System::String> stateName);
    // True at the first name the current state matches, reading the state afresh each time.
    static bool IsInAnyState(ScriptRuntime::Ref<NuvroEngine::Animator> animator,
                             ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> stateNames);
    static bool HasState(ScriptRuntime::Ref<NuvroEngine::Animator> animator, int32_t layer, ScriptRuntime::Ref<System::String> stateName);

    // The sound name of a numbered family: the string parameter followed by a draw in
    // [float parameter truncated, int parameter] from the engine's random generator.
    static std::string RandomSoundName(NuvroEngine::AnimationEvent* animationEvent);

    void ForwardEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    // The shot cues of a model's clips arrive under their own function names, since their
    // string argument is the shot's kind and their int argument its length in frames; the
    // listeners tell them apart by the event's function name.
    static constexpr const char* kStartShotFunction = "StartShot";
    static constexpr const char* kReturnShotFunction = "ReturnShot";
    void StartShot(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent) { ForwardEvent(std::move(animationEvent)); }
    void ReturnShot(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent) { ForwardEvent(std::move(animationEvent)); }
    void PlaySoundEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void PlayRandomSoundEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void add_SoundEvent(const SoundEventHandler& handler) { m_SoundEvent.Add(handler); }
    void remove_SoundEvent(const SoundEventHandler& handler) { m_SoundEvent.Remove(handler); }

    ScriptRuntime::Event<ScriptRuntime::Ref<NuvroEngine::AnimationEvent>> m_SoundEvent;
};

class AnimatorRandomStart : public NuvroEngine::NovaBehaviour
{
public:
    // Takes the own object's animator when none is assigned; without one it removes itself.
    void Awake();
    // Plays the state on layer 0 from a random normalized time.
    void Start();
    void Reset();

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<System::String> stateName;
};
} // namespace Game::Core
