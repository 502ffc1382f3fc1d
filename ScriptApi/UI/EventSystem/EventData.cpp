/*
 * Implements the parts of the event records that need the complete event system class, and
 * describes the records to the script runtime. A record stores only a reference to its event
 * system; the current module and the selection are asked of that system at each call, so they
 * reflect its present state.
 */
#include "ScriptApi/UI/EventSystem/EventData.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"

namespace NuvroEngine::UI
{
void BaseEventData::ctor(Ref<EventSystem> eventSystem)
{
    m_EventSystem = std::move(eventSystem);
}

// Reset clears only the used flag. Data that is used again keeps its old vector and direction
// until both are set anew.
void AxisEventData::ctor(Ref<EventSystem> eventSystem)
{
    BaseEventData::ctor(std::move(eventSystem));
    m_MoveVector = NuvroEngine::Vector2{0, 0};
    m_MoveDir = MoveDirection::None;
}

Ref<BaseInputModule> BaseEventData::currentInputModule()
{
    return m_EventSystem->currentInputModule();
}

Ref<NuvroEngine::GameObject> BaseEventData::selectedObject()
{
    return m_EventSystem->currentSelectedGameObject();
}

void BaseEventData::set_selectedObject(Ref<NuvroEngine::GameObject> value)
{
    // Passes this very record along with the new selection, so no second record is made for the
    // change.
    m_EventSystem->SetSelectedGameObject(std::move(value), Ref<BaseEventData>(this));
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::AbstractEventData;
using NuvroEngine::UI::AxisEventData;
using NuvroEngine::UI::BaseEventData;
using NuvroEngine::UI::MoveDirection;

// Each direction is listed by hand, so one added to the enum needs its line here as well.
NUVRO_SCRIPT_STRUCT(MoveDirection, "NuvroEngine.UI.dll", "NuvroEngine.UI", "MoveDirection")
{
    c.EnumValue("Left", MoveDirection::Left);
    c.EnumValue("Up", MoveDirection::Up);
    c.EnumValue("Right", MoveDirection::Right);
    c.EnumValue("Down", MoveDirection::Down);
    c.EnumValue("None", MoveDirection::None);
}

NUVRO_SCRIPT_CLASS(AbstractEventData, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "AbstractEventData")
{
    c.Flags(ScriptRuntime::kClassAbstract);
    // Private to scripts, although the C++ member is public; scripts go through Reset, Use and
    // get_used.
    c.Field("m_Used", &AbstractEventData::m_Used, ScriptRuntime::kFieldPrivate);
    c.Method("Reset", &AbstractEventData::Reset).Virtual();
    c.Method("Use", &AbstractEventData::Use).Virtual();
    c.Method("get_used", &AbstractEventData::used).Virtual();
}

NUVRO_SCRIPT_CLASS(BaseEventData, AbstractEventData, "NuvroEngine.UI.dll", "NuvroEngine.UI", "BaseEventData")
{
    // The accessors below are registered without Virtual, in line with their C++ declarations.
    c.Field("m_EventSystem", &BaseEventData::m_EventSystem, ScriptRuntime::kFieldPrivate);
    c.Method("get_currentInputModule", &BaseEventData::currentInputModule);
    c.Method("get_selectedObject", &BaseEventData::selectedObject);
    c.Method("set_selectedObject", &BaseEventData::set_selectedObject);
}

NUVRO_SCRIPT_CLASS(AxisEventData, BaseEventData, "NuvroEngine.UI.dll", "NuvroEngine.UI", "AxisEventData")
{
    c.Field("m_MoveVector", &AxisEventData::m_MoveVector, ScriptRuntime::kFieldPrivate);
    c.Field("m_MoveDir", &AxisEventData::m_MoveDir, ScriptRuntime::kFieldPrivate);
    c.Method("get_moveVector", &AxisEventData::moveVector);
    c.Method("set_moveVector", &AxisEventData::set_moveVector);
    c.Method("get_moveDir", &AxisEventData::moveDir);
    c.Method("set_moveDir", &AxisEventData::set_moveDir);
}
