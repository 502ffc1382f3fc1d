#pragma once
// Reveals one map object as a short cut-scene when its unlock key is raised: the camera
// goes to the object, the map's interface hides, the object's reveal plays and the map's
// scene hands over to its sequence of a fixed name. The reveal is saved; a later map start
// shows the object revealed at once, as does owning the finished record of key 19.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Missions
{
class UnlockRevealSequence : public NuvroEngine::NovaBehaviour
{
public:
    // The unlock key, also the save key and the reveal coroutine's name.
    static constexpr const char* kUnlockKey = "RevealLighthouse";
    static constexpr const char* kRevealState = "Reveal";
    static constexpr const char* kHubSequence = "LighthouseRevealed";
    static constexpr int32_t kRevealedWithRecord = 19;
    static constexpr float kPanelSeconds = 0.8f;
    static constexpr float kRevealFollowSpeed = 2.0f;

    ScriptRuntime::IEnumerator Start() { return StartUp(); }
    ScriptRuntime::IEnumerator StartUp();
    void OnDisable();
    void OnUnlockRaised(ScriptRuntime::Ref<System::String> key);
    void ShowRevealed();
    ScriptRuntime::IEnumerator Reveal();

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<NuvroEngine::Transform> cameraTarget;
};
} // namespace Game::Missions
