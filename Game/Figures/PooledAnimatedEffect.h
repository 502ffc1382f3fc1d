#pragma once
// An animated object that the object pool recycles: finishing plays its rest state from
// the start and hands the object back to the pool; resetting gives it its natural size.

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Figures
{
class PooledAnimatedEffect : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kResetState = "Reset";

    void Finish();
    void Reset();

    ScriptRuntime::Ref<NuvroEngine::Animator> EffectAnimator;
    ScriptRuntime::Ref<NuvroEngine::Transform> EffectTransform;
};
} // namespace Game::Figures
