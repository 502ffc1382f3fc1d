/*
 * Sets up, updates and prints the state of one pointer, then registers that state with the script
 * runtime. ctor creates the hovered list and sets the few values that need a definite start; after
 * that the input module writes the fields directly, apart from the pressed object, whose setter
 * also maintains the previous press. The two camera getters share one helper and differ only in
 * which stored hit they pass to it. The registration blocks at the end bind script names to C++
 * members, so a renamed or retyped field has to be changed in both places.
 */
#include "ScriptApi/UI/EventSystem/PointerEventData.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"

namespace NuvroEngine::UI
{
namespace
{
// Turns an object reference into text for ToString. The null test has to come first because name()
// is called on the object; a missing one prints as "Null".
std::string PointerObjectText(const Ref<NuvroEngine::GameObject>& object)
{
    if (object == nullptr)
        return "Null";
    Ref<System::String> name = object->name();
    return System::String::Utf8Of(name);
}

std::string PointerVectorText(NuvroEngine::Vector2 v)
{
    // std::to_string writes a float with six decimals, so (1.5, 2) becomes "(1.500000, 2.000000)".
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

Ref<NuvroEngine::Camera> EventCameraOf(const RaycastResult& result)
{
    // A hit without a raycaster, such as a default RaycastResult, has no module to ask, so the
    // result is no camera instead of a call through null.
    if (result.module == nullptr)
        return nullptr;
    return result.module->eventCamera();
}
} // namespace

void PointerEventData::ctor(Ref<EventSystem> eventSystem)
{
    BaseEventData::ctor(std::move(eventSystem));
    // The list is made once here and handed out by hovered(), so callers fill this same list and
    // need no setter.
    m_Hovered = ScriptRuntime::New<GameObjectList>();
    // A starting value only: PointerInputModule::GetPointerData overwrites it with the table key
    // straight after creating the record.
    m_PointerId = -1;
    m_UseDragThreshold = true;
    m_Button = PointerButton::Left;
}

void PointerEventData::set_pointerPress(Ref<NuvroEngine::GameObject> value)
{
    // Setting the held object again must not touch m_LastPress. With A held, setting B gives last
    // A and press B; setting B once more changes nothing; setting null gives last B and press
    // null.
    if (m_PointerPress == value || (m_PointerPress == nullptr && value == nullptr))
        return;
    // The old press has to be saved before the next line overwrites it.
    m_LastPress = m_PointerPress;
    m_PointerPress = std::move(value);
}

Ref<NuvroEngine::Camera> PointerEventData::enterEventCamera() const
{
    return EventCameraOf(m_PointerCurrentRaycast);
}

Ref<NuvroEngine::Camera> PointerEventData::pressEventCamera() const
{
    return EventCameraOf(m_PointerPressRaycast);
}

Ref<System::String> PointerEventData::ToString() const
{
    // The text carries rich text tags and spells booleans as "True" and "False". It is a selection
    // of the state: pointer id, button, click count and scroll are not part of it.
    const std::string text = "<b>Position</b>: " + PointerVectorText(m_Position) + "\n<b>delta</b>: " + PointerVectorText(m_Delta) +
                             "\n<b>eligibleForClick</b>: " + (m_EligibleForClick ? "True" : "False") + "\n<b>pointerEnter</b>: " + PointerObjectText(m_PointerEnter) +
                             "\n<b>pointerPress</b>: " + PointerObjectText(m_PointerPress) + "\n<b>lastPointerPress</b>: " + PointerObjectText(m_LastPress) +
                             "\n<b>pointerDrag</b>: " + PointerObjectText(m_PointerDrag) + "\n<b>Use Drag Threshold</b>: " + (m_UseDragThreshold ? "True" : "False") +
                             "\n<b>Current Raycast:</b>\n" + m_PointerCurrentRaycast.ToString()->ToUtf8() + "\n<b>Press Raycast:</b>\n" +
                             m_PointerPressRaycast.ToString()->ToUtf8();
    return System::String::New(text);
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::PointerButton;
using NuvroEngine::UI::PointerEventData;

// The script name differs from the C++ one: PointerButton is known to scripts as InputButton,
// nested in PointerEventData.
NUVRO_SCRIPT_STRUCT(PointerButton, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PointerEventData/InputButton")
{
    c.EnumValue("Left", PointerButton::Left);
    c.EnumValue("Right", PointerButton::Right);
    c.EnumValue("Middle", PointerButton::Middle);
}

NUVRO_SCRIPT_CLASS(PointerEventData, NuvroEngine::UI::BaseEventData, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PointerEventData")
{
    // The private flag describes the field to the script runtime; in C++ the member is public,
    // which is what lets its address be taken here.
    c.Field("m_PointerEnter", &PointerEventData::m_PointerEnter, ScriptRuntime::kFieldPrivate);
    c.Field("m_PointerPress", &PointerEventData::m_PointerPress, ScriptRuntime::kFieldPrivate);
    c.Field("m_LastPress", &PointerEventData::m_LastPress, ScriptRuntime::kFieldPrivate);
    c.Field("m_RawPointerPress", &PointerEventData::m_RawPointerPress, ScriptRuntime::kFieldPrivate);
    c.Field("m_PointerDrag", &PointerEventData::m_PointerDrag, ScriptRuntime::kFieldPrivate);
    c.Field("m_PointerCurrentRaycast", &PointerEventData::m_PointerCurrentRaycast, ScriptRuntime::kFieldPrivate);
    c.Field("m_PointerPressRaycast", &PointerEventData::m_PointerPressRaycast, ScriptRuntime::kFieldPrivate);
    c.Field("m_Hovered", &PointerEventData::m_Hovered, ScriptRuntime::kFieldPrivate);
    c.Field("m_EligibleForClick", &PointerEventData::m_EligibleForClick, ScriptRuntime::kFieldPrivate);
    c.Field("m_PointerId", &PointerEventData::m_PointerId, ScriptRuntime::kFieldPrivate);
    c.Field("m_Position", &PointerEventData::m_Position, ScriptRuntime::kFieldPrivate);
    c.Field("m_Delta", &PointerEventData::m_Delta, ScriptRuntime::kFieldPrivate);
    c.Field("m_PressPosition", &PointerEventData::m_PressPosition, ScriptRuntime::kFieldPrivate);
    c.Field("m_WorldPosition", &PointerEventData::m_WorldPosition, ScriptRuntime::kFieldPrivate);
    c.Field("m_WorldNormal", &PointerEventData::m_WorldNormal, ScriptRuntime::kFieldPrivate);
    c.Field("m_ClickTime", &PointerEventData::m_ClickTime, ScriptRuntime::kFieldPrivate);
    c.Field("m_ClickCount", &PointerEventData::m_ClickCount, ScriptRuntime::kFieldPrivate);
    c.Field("m_ScrollDelta", &PointerEventData::m_ScrollDelta, ScriptRuntime::kFieldPrivate);
    c.Field("m_UseDragThreshold", &PointerEventData::m_UseDragThreshold, ScriptRuntime::kFieldPrivate);
    c.Field("m_Dragging", &PointerEventData::m_Dragging, ScriptRuntime::kFieldPrivate);
    c.Field("m_Button", &PointerEventData::m_Button, ScriptRuntime::kFieldPrivate);
    // Getters are registered under their get_ names while the C++ methods go without the prefix.
    // Accessors such as set_lastPress are not in this list, so adding one to the class does not
    // register it.
    c.Method("get_pointerPress", &PointerEventData::pointerPress);
    c.Method("set_pointerPress", &PointerEventData::set_pointerPress);
    c.Method("get_lastPress", &PointerEventData::lastPress);
    c.Method("get_pointerEnter", &PointerEventData::pointerEnter);
    c.Method("set_pointerEnter", &PointerEventData::set_pointerEnter);
    c.Method("get_hovered", &PointerEventData::hovered);
    c.Method("IsPointerMoving", &PointerEventData::IsPointerMoving);
    c.Method("IsScrolling", &PointerEventData::IsScrolling);
    c.Method("get_enterEventCamera", &PointerEventData::enterEventCamera);
    c.Method("get_pressEventCamera", &PointerEventData::pressEventCamera);
    c.Method("ToString", &PointerEventData::ToString);
}
