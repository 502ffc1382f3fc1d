/*
 * Keeps a set of toggles exclusive by listening to their events. A toggle that changes arrives in
 * Toggled, which passes one switched on to Select; Select sets every toggle and then hands the
 * index to SetSelected, which stores it and raises OnChange. Since Select itself makes toggles
 * raise their events, m_Switching keeps Toggled out meanwhile.
 */
#include "Game/Toolkits/Sprite2D/ToggleGroupComponent.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Sprite2DToolkit
{
using ScriptRuntime::Ref;

Ref<ToggleButtonComponent> ToggleGroupComponent::SelectedToggle() const
{
    if (m_Toggles == nullptr || m_Selected < 0 || m_Selected >= m_Toggles->Length())
        return nullptr;
    return (*m_Toggles)[m_Selected];
}

void ToggleGroupComponent::Select(int32_t index)
{
    const int32_t count = m_Toggles != nullptr ? m_Toggles->Length() : 0;
    if (index < 0 || index >= count)
        index = -1;
    // The toggles' own notices of this switch are not choices of their own.
    m_Switching = true;
    // With index 1 of 3 the toggles get false, true, false; with -1 no position matches and all go
    // off.
    for (int32_t i = 0; i < count; ++i)
        if (const Ref<ToggleButtonComponent>& toggle = (*m_Toggles)[i]; NuvroEngine::Object::op_Implicit(toggle.Get()))
            toggle->SetOn(i == index);
    m_Switching = false;
    // Raised once the toggles are settled and the guard is down, so a listener sees the final
    // states.
    SetSelected(index);
}

void ToggleGroupComponent::Toggled(ToggleButtonComponent& toggle)
{
    if (m_Switching || m_Toggles == nullptr)
        return;
    int32_t index = -1;
    for (int32_t i = 0; i < m_Toggles->Length(); ++i)
        if ((*m_Toggles)[i].Get() == &toggle)
            index = i;
    // The toggle is already on here, so Select changes only the others. One switched off matters
    // only if it was the selected one.
    if (toggle.IsOn())
        Select(index);
    else if (index == m_Selected)
        SetSelected(-1);
}

void ToggleGroupComponent::SetSelected(int32_t index)
{
    if (index == m_Selected)
        return;
    m_Selected = index;
    OnChange.Raise(*this);
}

void ToggleGroupComponent::OnEnable()
{
    // Removes hooks left from an earlier call, so no toggle is heard twice.
    OnDisable();
    for (int32_t i = 0; m_Toggles != nullptr && i < m_Toggles->Length(); ++i)
    {
        const Ref<ToggleButtonComponent>& toggle = (*m_Toggles)[i];
        // A missing toggle gets 0 as a placeholder, which keeps each hook at its toggle's index
        // for OnDisable.
        m_Hooks.push_back(toggle != nullptr ? toggle->OnToggled.Add([this](ToggleButtonComponent& changed) { Toggled(changed); }) : 0);
    }
}

void ToggleGroupComponent::OnDisable()
{
    for (size_t i = 0; i < m_Hooks.size(); ++i)
        if (m_Hooks[i] != 0 && m_Toggles != nullptr && static_cast<int32_t>(i) < m_Toggles->Length())
            if (const Ref<ToggleButtonComponent>& toggle = (*m_Toggles)[static_cast<int32_t>(i)]; toggle != nullptr)
                toggle->OnToggled.Remove(m_Hooks[i]);
    m_Hooks.clear();
}
} // namespace Sprite2DToolkit

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::ToggleGroupComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "ToggleGroupComponent")
{
    using Sprite2DToolkit::ToggleGroupComponent;
    c.Field("toggles", &ToggleGroupComponent::m_Toggles);
    c.Field("selected", &ToggleGroupComponent::m_Selected);
    c.Method("OnEnable", &ToggleGroupComponent::OnEnable);
    c.Method("OnDisable", &ToggleGroupComponent::OnDisable);
}
