/*
 * Holds an on-off state, switches the two objects to match and raises the event last, so a
 * listener already finds the new state and objects in place.
 */
#include "Game/Toolkits/Sprite2D/ToggleButtonComponent.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Sprite2DToolkit
{
void ToggleButtonComponent::SetOn(bool on)
{
    // This also ends echoes: a listener that sets the value the button already has raises nothing
    // further.
    if (on == m_On)
        return;
    m_On = on;
    if (NuvroEngine::Object::op_Implicit(OnObject.Get()))
        OnObject->SetActive(m_On);
    if (NuvroEngine::Object::op_Implicit(OffObject.Get()))
        OffObject->SetActive(!m_On);
    OnToggled.Raise(*this);
}
} // namespace Sprite2DToolkit

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::ToggleButtonComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "ToggleButtonComponent")
{
    c.Field("OnObject", &Sprite2DToolkit::ToggleButtonComponent::OnObject);
    c.Field("OffObject", &Sprite2DToolkit::ToggleButtonComponent::OffObject);
    c.Field("m_On", &Sprite2DToolkit::ToggleButtonComponent::m_On);
}
