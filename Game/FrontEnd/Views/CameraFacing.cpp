/*
 * Copies a rotation onto the component's own transform from a source that SetTarget has looked up
 * beforehand. SetTarget stores the target and its camera as a pair, and Apply reads only that
 * pair, called from SetTarget or LateUpdate. A camera added below a target that is already held is
 * therefore not noticed until SetTarget gets a different one.
 */
#include "Game/FrontEnd/Views/CameraFacing.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;

void CameraFacing::SetTarget(Ref<NuvroEngine::Transform> target)
{
    if (target.Get() == Target.Get())
        return;
    Target = std::move(target);
    // The existence test comes first so that a null or destroyed target is not dereferenced;
    // TargetCamera is overwritten either way.
    TargetCamera = NuvroEngine::Object::op_Implicit(Target.Get()) ? Target->gameObject()->GetComponentInChildren<NuvroEngine::Camera>() : nullptr;
    if (KeepFacing)
        Apply();
}

void CameraFacing::LateUpdate()
{
    if (KeepFacing)
        Apply();
}

void CameraFacing::Apply()
{
    // A camera or target destroyed since it was set faces nothing.
    if (NuvroEngine::Object::op_Implicit(TargetCamera.Get()))
        transform()->set_rotation(TargetCamera->transform()->rotation());
    else if (NuvroEngine::Object::op_Implicit(Target.Get()))
        transform()->set_rotation(Target->rotation());
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::CameraFacing, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "CameraFacing")
{
    using Game::FrontEnd::CameraFacing;
    c.Field("Target", &CameraFacing::Target);
    c.Field("TargetCamera", &CameraFacing::TargetCamera);
    c.Field("KeepFacing", &CameraFacing::KeepFacing);
    c.Method("SetTarget", &CameraFacing::SetTarget);
    c.Method("get_KeepFacing", &CameraFacing::get_KeepFacing);
    c.Method("set_KeepFacing", &CameraFacing::set_KeepFacing);
    c.Method("LateUpdate", &CameraFacing::LateUpdate);
    c.Method("Apply", &CameraFacing::Apply);
}
