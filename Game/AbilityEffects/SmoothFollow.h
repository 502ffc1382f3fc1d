#pragma once
// Keeps its object at an offset from a target, per axis either following the target or
// keeping its own coordinate, and either jumping there or easing there with the engine's
// critically damped smoothing.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
class SmoothFollow : public NuvroEngine::NovaBehaviour
{
public:
    // Runs in the late update, after the target has moved for the frame.
    void LateUpdate() { Follow(); }
    // One step toward the goal; nothing without a (live) target. A step that lands where
    // the object already stands writes nothing, so a follower at rest raises no change.
    void Follow();

    ScriptRuntime::Ref<NuvroEngine::Transform> FollowTarget;
    NuvroEngine::Vector3 Offset;
    bool KeepX = false, KeepY = false, KeepZ = false;
    // Seconds; 0 or less jumps at once.
    float SmoothTime = 0.0f;
    NuvroEngine::Vector3 SmoothVelocity;

    // Shows the collector the cached transform.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

private:
    // The object's own transform, looked up on the first step: a component's transform
    // stays the same for as long as the component lives.
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Transform;
};
} // namespace Game::AbilityEffects
