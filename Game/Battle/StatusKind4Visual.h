#pragma once
// The pooled visual of a pickup generator, placed at the figure whose ability made it. It
// pops when the generator ends (an effect spawned at its anchor, a sound and a state) and
// goes back to the pool just after, or at once when its animation reports it finished.

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
class StatusKind4Visual : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPopEffectPath = "Effects/GeneratorPop";
    static constexpr const char* kPopSound = "GeneratorPop";
    static constexpr const char* kPopState = "Pop";
    static constexpr const char* kFinishEvent = "PopFinished";
    static constexpr float kReleaseDelay = 0.01f;

    void OnEnable();
    // Back in the pool the animator's object is reset to the visual's own place, so that
    // the next generator starts from there.
    void OnDisable();

    void Pop();
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> Events;
    ScriptRuntime::Ref<NuvroEngine::Transform> Anchor;

private:
    void Listen(bool listen);
    bool m_Listening = false;
};
} // namespace Game::Battle
