/*
 * Turns its object in every Update by two input axes and passes the resulting world rotation to an
 * optional delegate. Speed is in degrees per axis unit per update.
 */
#include "Game/Core/Ui/InputAxisRotator.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
void InputAxisRotator::Update()
{
    const float first = NuvroEngine::Input::GetAxis(System::String::New(kFirstAxis));
    const float second = NuvroEngine::Input::GetAxis(System::String::New(kSecondAxis));
    const ScriptRuntime::Ref<NuvroEngine::Transform> turned = transform();
    // The axis points down, so a positive input turns negatively about y: 45 at speed 2 gives -90
    // degrees.
    turned->Rotate(NuvroEngine::Vector3{0.0f, -1.0f, 0.0f}, first * speed, NuvroEngine::Space::World);
    turned->Rotate(NuvroEngine::Vector3{1.0f, 0.0f, 0.0f}, second * speed, NuvroEngine::Space::World);
    // With a callback set, the rotation is reported even when both axes are zero.
    if (onRotated)
    {
        const NuvroEngine::Quaternion rotation = turned->rotation();
        onRotated(rotation.x, rotation.y, rotation.z, rotation.w);
    }
}

void InputAxisRotator::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The delegate is not registered as a field, so the references it holds are reported here.
    static_cast<InputAxisRotator*>(object)->onRotated.VisitReferences(visitor);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::InputAxisRotator, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "InputAxisRotator")
{
    using Game::Core::InputAxisRotator;
    c.Field("speed", &InputAxisRotator::speed);
    c.Traverse(&InputAxisRotator::Traverse);
    c.Method("ctor", &InputAxisRotator::ctor);
    c.Method("Update", &InputAxisRotator::Update);
}
