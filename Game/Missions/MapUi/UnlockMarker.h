#pragma once
// A marker on a scene object that appears when the player unlocks something: when the
// mission tracker raises the marker's key the unlock is saved (1 under the key) and the
// reveal plays; a marker restoring on load brings its revealed look back from the save
// without waiting for the key. Keys of other markers change nothing.

#include <cstdint>

#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class UnlockMarker : public NuvroEngine::NovaBehaviour
{
public:
    // Waits for the end of the first frame, then sets up.
    ScriptRuntime::IEnumerator Start();
    void OnEnable();
    void OnDisable();

    // Subscribes to the tracker's unlocks, hides the reveal and restores a saved reveal;
    // once until the next disable.
    void Setup();
    void OnUnlock(ScriptRuntime::Ref<System::String> key) { Apply(std::move(key), true); }
    void Apply(ScriptRuntime::Ref<System::String> key, bool animate);

    ScriptRuntime::Ref<System::String> unlockKey;
    ScriptRuntime::Ref<System::String> revealName;
    ScriptRuntime::Ref<System::String> idleClip;
    bool restoreOnLoad;
    ScriptRuntime::Ref<NuvroEngine::GameObject> revealObject;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> spriteAnimation;
    bool subscribed;

private:
    bool SavedRevealed() const;
};
} // namespace Game::Missions
