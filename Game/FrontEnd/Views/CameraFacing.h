#pragma once
// Turns its object to face a view: the object takes the rotation of the target's camera
// (the first on the target or below it, looked up when the target is set) or,
// without one, of the target itself, so that a flat visual stands square to the camera
// that looks at it. While KeepFacing is set the rotation is applied once when a new
// target is set and again after every frame's updates.

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
class CameraFacing : public NuvroEngine::NovaBehaviour
{
public:
    // Keeps a new target and its camera (nothing for the target kept already) and, while
    // KeepFacing is set, faces it at once. A null target stops the facing.
    void SetTarget(ScriptRuntime::Ref<NuvroEngine::Transform> target);
    bool get_KeepFacing() const { return KeepFacing; }
    void set_KeepFacing(bool keep) { KeepFacing = keep; }
    void LateUpdate();
    // Takes the rotation of the target's camera, or of the target; nothing without one.
    void Apply();

    ScriptRuntime::Ref<NuvroEngine::Transform> Target;
    ScriptRuntime::Ref<NuvroEngine::Camera> TargetCamera;
    bool KeepFacing;
};
} // namespace Game::FrontEnd
