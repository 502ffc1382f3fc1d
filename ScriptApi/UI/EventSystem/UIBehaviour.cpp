/*
 * Registers the UI component base class with the script runtime, as a subclass of NovaBehaviour,
 * under the assembly, namespace and class name that scripts use. The messages and IsActive are
 * bound as virtual methods, matching their virtual declarations in the header.
 */
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using NuvroEngine::UI::UIBehaviour;

NUVRO_SCRIPT_CLASS(UIBehaviour, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "UIBehaviour")
{
    // The C++ class has no pure virtual function, so it is this flag that marks the class abstract
    // on the script side.
    c.Flags(ScriptRuntime::kClassAbstract);
    c.Method("Awake", &UIBehaviour::Awake).Virtual();
    c.Method("OnEnable", &UIBehaviour::OnEnable).Virtual();
    c.Method("Start", &UIBehaviour::Start).Virtual();
    c.Method("OnDisable", &UIBehaviour::OnDisable).Virtual();
    c.Method("OnDestroy", &UIBehaviour::OnDestroy).Virtual();
    c.Method("IsActive", &UIBehaviour::IsActive).Virtual();
    c.Method("OnRectTransformDimensionsChange", &UIBehaviour::OnRectTransformDimensionsChange).Virtual();
    c.Method("OnBeforeTransformParentChanged", &UIBehaviour::OnBeforeTransformParentChanged).Virtual();
    c.Method("OnTransformParentChanged", &UIBehaviour::OnTransformParentChanged).Virtual();
    c.Method("OnDidApplyAnimationProperties", &UIBehaviour::OnDidApplyAnimationProperties).Virtual();
    c.Method("OnCanvasGroupChanged", &UIBehaviour::OnCanvasGroupChanged).Virtual();
    c.Method("OnCanvasHierarchyChanged", &UIBehaviour::OnCanvasHierarchyChanged).Virtual();
    c.Method("IsDestroyed", &UIBehaviour::IsDestroyed);
}
