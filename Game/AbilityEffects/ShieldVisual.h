#pragma once
// The pooled shell of an absorb shield: the inner shell the shield scales with its time
// left, and the finish that plays the shell's finish state and gives it back to the pool.

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
class ShieldVisual : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kFinishState = "ShieldFinish";
    // How long the finish state plays before the shell goes back to the pool.
    static constexpr float kFinishSeconds = 0.5f;

    void Finish();

    ScriptRuntime::Ref<NuvroEngine::Transform> ShellTransform;
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
};
} // namespace Game::AbilityEffects
