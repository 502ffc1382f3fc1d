#include "ScriptApi/UI/Controls/Toggle.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UIModule/Canvas.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace NuvroEngine::UI
{
namespace
{
std::string ToggleObjectName(NuvroEngine::Object* object)
{
    if (object == nullptr || object->m_CachedPtr == nullptr)
        return "null";
    Ref<System::String> name = object->name();
    return System::String::Utf8Of(name);
}

// The group's list copied into a pooled list, so that handlers that enable, disable or
// regroup toggles cannot break the walk.
Ref<ToggleGroup::ToggleList> CopyOf(ToggleGroup::ToggleList& toggles)
{
    Ref<ToggleGroup::ToggleList> copy = ListPool<Ref<Toggle>>::Get();
    for (int32_t i = 0; i < toggles.Count(); ++i)
        copy->Add(toggles[i]);
    return copy;
}
} // namespace

void Toggle::ctor()
{
    Selectable::ctor();
    m_ToggleTransition = ToggleTransition::Fade;
    m_OnValueChanged = ScriptRuntime::New<ToggleEvent>();
}

Ref<ToggleGroup> Toggle::group() const
{
    return m_Group;
}

void Toggle::set_group(Ref<ToggleGroup> value)
{
    JoinToggleGroup(std::move(value), true);
    PlayEffect(true);
}

void Toggle::HandlePointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->button() != PointerButton::Left)
        return;
    InternalToggle();
}

void Toggle::HandleSubmit(Ref<BaseEventData>)
{
    InternalToggle();
}

void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractionAllowed())
        return;
    set_isOn(!m_IsOn);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    JoinToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    JoinToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::OnDidApplyAnimationProperties()
{
    if (m_Graphic != nullptr)
    {
        NuvroEngine::CanvasRenderer* renderer = m_Graphic->canvasRenderer();
        const bool shown = renderer != nullptr && !NuvroEngine::Mathf::Approximately(renderer->GetColor().a, 0.0f);
        if (m_IsOn != shown)
        {
            m_IsOn = shown;
            Set(!shown, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    m_IsOn = value;
    if (m_Group != nullptr && IsActive())
    {
        if (m_IsOn || (!m_Group->AnyToggleOn() && !m_Group->allowSwitchOff()))
        {
            m_IsOn = true;
            m_Group->HandleToggleTurnedOn(Ref<Toggle>(this));
        }
    }
    PlayEffect(m_ToggleTransition == ToggleTransition::None);
    if (sendCallback)
    {
        NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("Toggle.value"), this);
        m_OnValueChanged->Invoke(m_IsOn);
    }
}

void Toggle::JoinToggleGroup(Ref<ToggleGroup> newGroup, bool setMember)
{
    Ref<ToggleGroup> oldGroup = m_Group;
    if (m_Group != nullptr)
        m_Group->UnregisterToggle(Ref<Toggle>(this));
    if (setMember)
        m_Group = newGroup;
    if (newGroup != nullptr && IsActive())
        newGroup->RegisterToggle(Ref<Toggle>(this));
    if (newGroup != nullptr && newGroup.Get() != oldGroup.Get() && m_IsOn && IsActive())
        newGroup->HandleToggleTurnedOn(Ref<Toggle>(this));
}

void Toggle::PlayEffect(bool instant)
{
    if (m_Graphic == nullptr)
        return;
    m_Graphic->FadeAlphaTo(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void ToggleGroup::RegisterToggle(Ref<Toggle> toggle)
{
    if (!m_Toggles->Contains(toggle))
        m_Toggles->Add(toggle);
}

void ToggleGroup::UnregisterToggle(Ref<Toggle> toggle)
{
    if (m_Toggles->Contains(toggle))
        m_Toggles->Remove(toggle);
}

void ToggleGroup::ValidateToggleIsInGroup(const Ref<Toggle>& toggle)
{
    if (toggle == nullptr || !m_Toggles->Contains(toggle))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException",
                                            "Toggle " + ToggleObjectName(toggle.Get()) + " is not part of ToggleGroup " + ToggleObjectName(this));
}

void ToggleGroup::HandleToggleTurnedOn(Ref<Toggle> toggle)
{
    ValidateToggleIsInGroup(toggle);
    Ref<ToggleList> toggles = CopyOf(*m_Toggles.Get());
    for (int32_t i = 0; i < toggles->Count(); ++i)
    {
        Ref<Toggle> other = (*toggles.Get())[i];
        if (other.Get() == toggle.Get())
            continue;
        other->set_isOn(false);
    }
    ListPool<Ref<Toggle>>::Release(std::move(toggles));
}

bool ToggleGroup::AnyToggleOn()
{
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        if ((*m_Toggles.Get())[i]->isOn())
            return true;
    return false;
}

Ref<ToggleGroup::ToggleList> ToggleGroup::ActiveToggles()
{
    Ref<ToggleList> active = ScriptRuntime::New<ToggleList>();
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        if ((*m_Toggles.Get())[i]->isOn())
            active->Add((*m_Toggles.Get())[i]);
    return active;
}

void ToggleGroup::TurnAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    m_AllowSwitchOff = true;
    Ref<ToggleList> toggles = CopyOf(*m_Toggles.Get());
    for (int32_t i = 0; i < toggles->Count(); ++i)
        (*toggles.Get())[i]->set_isOn(false);
    ListPool<Ref<Toggle>>::Release(std::move(toggles));
    m_AllowSwitchOff = oldAllowSwitchOff;
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::Toggle;
using NuvroEngine::UI::ToggleGroup;
using NuvroEngine::UI::ToggleTransition;

NUVRO_SCRIPT_STRUCT(ToggleTransition, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Toggle/ToggleTransition")
{
    c.EnumValue("None", ToggleTransition::None);
    c.EnumValue("Fade", ToggleTransition::Fade);
}

NUVRO_SCRIPT_CLASS(Toggle::ToggleEvent, NuvroEngine::Events::NuvroEvent<bool>, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Toggle/ToggleEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}

NUVRO_SCRIPT_CLASS(Toggle, NuvroEngine::UI::Selectable, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Toggle")
{
    NuvroEngine::UI::RegisterEventHandlers<Toggle, NuvroEngine::UI::Selectable>(c);
    c.Field("toggleTransition", &Toggle::m_ToggleTransition);
    c.Field("graphic", &Toggle::m_Graphic);
    c.Field("m_Group", &Toggle::m_Group, ScriptRuntime::kFieldPrivate);
    c.Field("onValueChanged", &Toggle::m_OnValueChanged);
    c.Field("m_IsOn", &Toggle::m_IsOn, ScriptRuntime::kFieldPrivate);
    c.Method("get_group", &Toggle::group);
    c.Method("set_group", &Toggle::set_group);
    c.Method("get_isOn", &Toggle::isOn);
    c.Method("set_isOn", &Toggle::set_isOn);
    c.Method("OnEnable", &Toggle::OnEnable).Virtual();
    c.Method("OnDisable", &Toggle::OnDisable).Virtual();
    c.Method("Start", &Toggle::Start).Virtual();
    c.Method("OnDidApplyAnimationProperties", &Toggle::OnDidApplyAnimationProperties).Virtual();
}

NUVRO_SCRIPT_CLASS(ToggleGroup, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ToggleGroup")
{
    c.Field("m_AllowSwitchOff", &ToggleGroup::m_AllowSwitchOff, ScriptRuntime::kFieldPrivate);
    c.Field("m_Toggles", &ToggleGroup::m_Toggles, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_allowSwitchOff", &ToggleGroup::allowSwitchOff);
    c.Method("set_allowSwitchOff", &ToggleGroup::set_allowSwitchOff);
    c.Method("RegisterToggle", &ToggleGroup::RegisterToggle);
    c.Method("UnregisterToggle", &ToggleGroup::UnregisterToggle);
    c.Method("HandleToggleTurnedOn", &ToggleGroup::HandleToggleTurnedOn);
    c.Method("AnyToggleOn", &ToggleGroup::AnyToggleOn);
    c.Method("ActiveToggles", &ToggleGroup::ActiveToggles);
    c.Method("TurnAllTogglesOff", &ToggleGroup::TurnAllTogglesOff);
}
