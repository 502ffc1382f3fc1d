/*
 * Turns touch and mouse input into per-pointer event records and drives hover and drag handling
 * from them. A derived module fetches a record for the frame, which updates position and delta and
 * raycasts, and then passes it to ProcessMove and ProcessDrag, which rely on those fresh values.
 * Records live in a table keyed by pointer id and are reused between frames, because the delta is
 * the difference from the stored position. The mouse uses three records, gathered with their press
 * states in one reused MouseState. ClearSelection ends hovering for the stored pointers and
 * empties the table.
 */
#include "ScriptApi/UI/EventSystem/PointerInputModule.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Handheld.h"
#include "ScriptApi/UI/EventSystem/EventExecution.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"

namespace NuvroEngine::UI
{
namespace
{
// Engine-object equality: a destroyed object equals none.
bool SamePointerObject(const Ref<NuvroEngine::GameObject>& a, const Ref<NuvroEngine::GameObject>& b)
{
    // Nulls are settled first, so two missing objects are the same and a missing one never equals
    // a live one. Only two live objects get as far as the pointer comparison.
    if (a == nullptr || b == nullptr)
        return a == nullptr && b == nullptr;
    return a.Get() == b.Get();
}
} // namespace

// Stops at the first tracked button that reports a press; with no buttons tracked yet the answer
// is false.
bool MouseState::AnyPressesThisFrame() const
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons.Get())[i]->m_EventData->PressedThisFrame())
            return true;
    return false;
}

// The same scan as AnyPressesThisFrame, for releases.
bool MouseState::AnyReleasesThisFrame() const
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons.Get())[i]->m_EventData->ReleasedThisFrame())
            return true;
    return false;
}

// Finds the entry by a linear search and adds one on a miss, so the result is never null and a
// button is tracked at most once. Asking for an unknown button therefore grows the list.
Ref<MouseButtonState> MouseState::GetButtonState(PointerButton button)
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
    {
        const Ref<MouseButtonState>& tracked = (*m_TrackedButtons.Get())[i];
        if (tracked->m_Button == button)
            return tracked;
    }
    Ref<MouseButtonState> added = ScriptRuntime::New<MouseButtonState>();
    // Set before the entry is returned, since later searches match on this value; without it the
    // next call would add a duplicate.
    added->m_Button = button;
    m_TrackedButtons->Add(added);
    return added;
}

void MouseState::SetButtonState(PointerButton button, PressState stateForMouseButton, Ref<PointerEventData> data)
{
    // The entry is updated in place, so a caller still holding it from an earlier frame sees the
    // new state and data.
    Ref<MouseButtonState> tracked = GetButtonState(button);
    tracked->m_EventData->buttonState = stateForMouseButton;
    tracked->m_EventData->buttonData = std::move(data);
}

void PointerInputModule::ctor()
{
    BaseInputModule::ctor();
    // The table and the mouse state are created once and then reused, so positions and presses
    // carry over from frame to frame.
    m_PointerData = ScriptRuntime::New<PointerTable>();
    m_MouseState = ScriptRuntime::New<MouseState>();
}

// The result says whether a record was created, not whether one was found. A known id gives false
// with *data set; an unknown id gives false and null without create, or true and a new record with
// it. Callers use true to recognise a pointer's first frame.
bool PointerInputModule::GetPointerData(int32_t id, Ref<PointerEventData>* data, bool create)
{
    if (m_PointerData->TryGetValue(id, data))
        return false;
    if (!create)
    {
        *data = nullptr;
        return false;
    }
    *data = ScriptRuntime::New<PointerEventData>(eventSystem());
    (*data)->m_PointerId = id;
    // The record's id and its table key are the same number, which RemovePointerData depends on.
    m_PointerData->Add(id, *data);
    return true;
}

void PointerInputModule::RemovePointerData(Ref<PointerEventData> data)
{
    // Removes by the id held in the record, so data must not be null.
    m_PointerData->Remove(data->m_PointerId);
}

Ref<PointerEventData> PointerInputModule::GetLastPointerEventData(int32_t id)
{
    Ref<PointerEventData> data;
    // Never creates a record. The return value is false either way, so an unknown id shows only as
    // a null result.
    GetPointerData(id, &data, false);
    return data;
}

// Stores the first hit found at the pointer in the record. The cache is shared by the module's
// pointers, so it is emptied after use, but only once the hit has been taken from it.
void PointerInputModule::RaycastPointer(PointerEventData& data)
{
    eventSystem()->RaycastAll(Ref<PointerEventData>(&data), m_RaycastResultCache);
    data.m_PointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache->Clear();
}

bool PointerInputModule::CursorLocked()
{
    // Only the Locked mode counts; with any other mode the pointer is handled normally.
    return NuvroEngine::Cursor::lockState() == NuvroEngine::CursorLockMode::Locked;
}

Ref<PointerEventData> PointerInputModule::GetTouchPointerEventData(NuvroEngine::Touch input, bool* pressed, bool* released)
{
    Ref<PointerEventData> data;
    const bool created = GetPointerData(input.m_FingerId, &data, true);
    // The record is kept from earlier frames, so it is reset before this frame's values go in.
    data->Reset();
    *pressed = created || input.m_Phase == NuvroEngine::TouchPhase::Began;
    *released = input.m_Phase == NuvroEngine::TouchPhase::Canceled || input.m_Phase == NuvroEngine::TouchPhase::Ended;
    // A new finger starts where it is, so its first frame has no movement.
    if (created)
        data->m_Position = input.m_Position;
    // Has to be computed before the next line replaces the stored position. With (10, 10) stored
    // and the finger at (13, 14) the delta is (3, 4). A touch that begins on an existing record
    // also gets zero, since its old position belongs to an earlier touch.
    data->m_Delta = *pressed ? NuvroEngine::Vector2{0, 0} : input.m_Position - data->m_Position;
    data->m_Position = input.m_Position;
    data->m_Button = PointerButton::Left;
    // A cancelled touch is not raycast and gets an empty hit, so ProcessMove finds no target under
    // it.
    if (input.m_Phase == NuvroEngine::TouchPhase::Canceled)
        data->m_PointerCurrentRaycast = RaycastResult{};
    else
        RaycastPointer(*data.Get());
    return data;
}

// Copies what the mouse buttons have in common: place, movement, scroll, hit and entered object.
// Press, drag and click state, the id and the button stay those of the target, so a right drag is
// not disturbed by the left button.
void PointerInputModule::CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to)
{
    to->m_Position = from->m_Position;
    to->m_Delta = from->m_Delta;
    to->m_ScrollDelta = from->m_ScrollDelta;
    to->m_PointerCurrentRaycast = from->m_PointerCurrentRaycast;
    to->m_PointerEnter = from->m_PointerEnter;
}

PressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    Ref<BaseInput> source = input();
    const bool pressed = source->GetMouseButtonDown(buttonId);
    const bool released = source->GetMouseButtonUp(buttonId);
    // Both can be true when a quick click falls within one frame. This case is tested first,
    // because the test for a press alone would match too and lose the release.
    if (pressed && released)
        return PressState::PressedAndReleased;
    if (pressed)
        return PressState::Pressed;
    if (released)
        return PressState::Released;
    return PressState::NotChanged;
}

Ref<MouseState> PointerInputModule::GetMousePointerEventData(int32_t)
{
    Ref<BaseInput> source = input();
    Ref<PointerEventData> left;
    const bool created = GetPointerData(kMouseLeftId, &left, true);
    left->Reset();
    // A new record has no earlier mouse position. Seeding it with the current one keeps the first
    // delta from being a jump from the record's initial value.
    if (created)
        left->m_Position = source->mousePosition();
    const NuvroEngine::Vector2 position = source->mousePosition();
    // A locked cursor has no meaningful place on screen, so the position is set to (-1, -1) and
    // the delta to zero, which also makes IsPointerMoving false.
    if (CursorLocked())
    {
        left->m_Position = NuvroEngine::Vector2{-1, -1};
        left->m_Delta = NuvroEngine::Vector2{0, 0};
    }
    else
    {
        // The delta is taken before the stored position is replaced: moving from (100, 50) to
        // (104, 47) gives (4, -3).
        left->m_Delta = position - left->m_Position;
        left->m_Position = position;
    }
    left->m_ScrollDelta = source->mouseScrollDelta();
    left->m_Button = PointerButton::Left;
    // Comes after the position is set, because the record itself is handed to the raycast, and
    // before the copies below, which take over its hit.
    RaycastPointer(*left.Get());

    // The other buttons share the left one's hit and movement; only the left one is raycast.
    Ref<PointerEventData> right;
    // Whether the record is new does not matter here, since CopyFromTo overwrites its position and
    // delta.
    GetPointerData(kMouseRightId, &right, true);
    CopyFromTo(left, right);
    right->m_Button = PointerButton::Right;
    Ref<PointerEventData> middle;
    GetPointerData(kMouseMiddleId, &middle, true);
    CopyFromTo(left, middle);
    middle->m_Button = PointerButton::Middle;

    // Press states are read separately per button, by index 0, 1 and 2. The same MouseState object
    // is returned on every call, so its contents hold only until the next one.
    m_MouseState->SetButtonState(PointerButton::Left, StateForMouseButton(0), left);
    m_MouseState->SetButtonState(PointerButton::Right, StateForMouseButton(1), right);
    m_MouseState->SetButtonState(PointerButton::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

bool PointerInputModule::ShouldStartDrag(NuvroEngine::Vector2 pressPos, NuvroEngine::Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    // Compares squares to save a square root, and reaching the threshold exactly is enough. With a
    // threshold of 10, a move from (0, 0) to (6, 8) gives 100 >= 100 and starts the drag; (6, 7)
    // gives 85 and does not.
    return (pressPos - currentPos).sqrMagnitude() >= threshold * threshold;
}

void PointerInputModule::ProcessMove(Ref<PointerEventData> pointerEvent)
{
    // While the cursor is locked the target is null, whatever the last raycast hit.
    Ref<NuvroEngine::GameObject> target = CursorLocked() ? nullptr : pointerEvent->m_PointerCurrentRaycast.m_GameObject;
    UpdatePointerEnter(pointerEvent, target);
}

// Runs the drag steps for one frame in a fixed order: begin drag once the threshold is met,
// pointer up and loss of the click if another object was pressed, then the drag itself. Nothing
// happens without movement, with a locked cursor or without a drag object.
void PointerInputModule::ProcessDrag(Ref<PointerEventData> pointerEvent)
{
    PointerEventData& data = *pointerEvent.Get();
    if (!data.IsPointerMoving() || CursorLocked() || data.m_PointerDrag == nullptr)
        return;
    Ref<BaseEventData> eventData(pointerEvent.Get());
    if (!data.m_Dragging)
    {
        // The distance runs from the press point and not from the last frame, so slow movement
        // adds up. Until it is enough, the method returns here and tests again on the next
        // movement.
        if (!ShouldStartDrag(data.m_PressPosition, data.m_Position, static_cast<float>(eventSystem()->pixelDragThreshold()), data.m_UseDragThreshold))
            return;
        // The handler runs before m_Dragging is set, so it still reads false there. The flag then
        // keeps begin drag from being sent again.
        EventExecution::Execute<IBeginDragHandler>(data.m_PointerDrag, eventData, EventExecution::beginDragHandler());
        data.m_Dragging = true;
    }
    // A drag cancels the pending click of an object that is not the one dragged.
    if (!SamePointerObject(data.m_PointerPress, data.m_PointerDrag))
    {
        // The up handler runs while m_PointerPress is still set, so it can read the object being
        // released.
        EventExecution::Execute<IPointerUpHandler>(data.m_PointerPress, eventData, EventExecution::pointerUpHandler());
        data.m_EligibleForClick = false;
        // Moves the released object into m_LastPress. On later frames of the drag the press is
        // null and this block is entered again, but the setter then returns early and m_LastPress
        // is kept.
        data.set_pointerPress(nullptr);
        data.m_RawPointerPress = nullptr;
    }
    // Also reached in the frame that began the drag, so begin drag and the first drag event arrive
    // together.
    EventExecution::Execute<IDragHandler>(data.m_PointerDrag, eventData, EventExecution::dragHandler());
}

bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    Ref<PointerEventData> data = GetLastPointerEventData(pointerId);
    // An id without a record counts as not over anything. The answer reflects the last processed
    // frame, as no raycast is made here.
    return data != nullptr && data->m_PointerEnter != nullptr;
}

void PointerInputModule::ClearSelection()
{
    Ref<BaseEventData> baseEventData = GetBaseEventData();
    // Over a copy: an exit handler may reach back into the table.
    std::vector<Ref<PointerEventData>> records;
    for (const auto& entry : m_PointerData->Entries())
        records.push_back(entry.value);
    // A null target ends hovering for the record. This has to come before the table is cleared,
    // while the records are still current.
    for (const Ref<PointerEventData>& record : records)
        UpdatePointerEnter(record, nullptr);
    m_PointerData->Clear();
    eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
}

void PointerInputModule::DeselectIfSelectionChanged(Ref<NuvroEngine::GameObject> currentOverGo, Ref<BaseEventData> pointerEvent)
{
    // Looks up the select handler for the object under the pointer and compares it with the
    // selection. Pressing inside the selected object keeps it selected; otherwise the selection is
    // cleared, and choosing a new one is left to others. If both are null, nothing is called.
    Ref<NuvroEngine::GameObject> selectHandler = EventExecution::GetEventHandler<ISelectHandler>(currentOverGo);
    if (!SamePointerObject(selectHandler, eventSystem()->currentSelectedGameObject()))
        eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
}

Ref<System::String> PointerInputModule::ToString()
{
    // The name comes from the object's runtime class, so a derived module prints its own type. One
    // block per stored pointer follows, with null records skipped.
    std::string text = "<b>Pointer Input Module of type: </b>" + ScriptRuntime::GetObjectClass(this)->FullName();
    for (const auto& entry : m_PointerData->Entries())
    {
        if (entry.value == nullptr)
            continue;
        text += "\n<B>Pointer:</b> " + std::to_string(entry.key) + "\n" + entry.value->ToString()->ToUtf8();
    }
    return System::String::New(text);
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::ButtonEventData;
using NuvroEngine::UI::MouseButtonState;
using NuvroEngine::UI::MouseState;
using NuvroEngine::UI::PointerInputModule;
using NuvroEngine::UI::PressState;

// Known to scripts as FramePressState, nested in PointerEventData, although the C++ type stands on
// its own.
NUVRO_SCRIPT_STRUCT(PressState, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PointerEventData/FramePressState")
{
    c.EnumValue("Pressed", PressState::Pressed);
    c.EnumValue("Released", PressState::Released);
    c.EnumValue("PressedAndReleased", PressState::PressedAndReleased);
    c.EnumValue("NotChanged", PressState::NotChanged);
}

NUVRO_SCRIPT_CLASS(ButtonEventData, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PointerInputModule/MouseButtonEventData")
{
    // These two fields carry no private flag, unlike those of the other classes registered here.
    c.Field("buttonState", &ButtonEventData::buttonState);
    c.Field("buttonData", &ButtonEventData::buttonData);
    c.Method("PressedThisFrame", &ButtonEventData::PressedThisFrame);
    c.Method("ReleasedThisFrame", &ButtonEventData::ReleasedThisFrame);
}

// The script name is ButtonState, while the C++ type is MouseButtonState.
NUVRO_SCRIPT_CLASS(MouseButtonState, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PointerInputModule/ButtonState")
{
    c.Field("m_Button", &MouseButtonState::m_Button, ScriptRuntime::kFieldPrivate);
    c.Field("m_EventData", &MouseButtonState::m_EventData, ScriptRuntime::kFieldPrivate);
    c.Method("get_button", &MouseButtonState::button);
    c.Method("set_button", &MouseButtonState::set_button);
    c.Method("get_eventData", &MouseButtonState::eventData);
    c.Method("set_eventData", &MouseButtonState::set_eventData);
}

NUVRO_SCRIPT_CLASS(MouseState, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PointerInputModule/MouseState")
{
    c.Field("m_TrackedButtons", &MouseState::m_TrackedButtons, ScriptRuntime::kFieldPrivate);
    c.Method("AnyPressesThisFrame", &MouseState::AnyPressesThisFrame);
    c.Method("AnyReleasesThisFrame", &MouseState::AnyReleasesThisFrame);
    c.Method("GetButtonState", &MouseState::GetButtonState);
    c.Method("SetButtonState", &MouseState::SetButtonState);
}

NUVRO_SCRIPT_CLASS(PointerInputModule, NuvroEngine::UI::BaseInputModule, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PointerInputModule")
{
    c.Flags(ScriptRuntime::kClassAbstract);
    // Flagged as not serialized: both objects hold per-run input state and are created by ctor.
    c.Field("m_PointerData", &PointerInputModule::m_PointerData, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_MouseState", &PointerInputModule::m_MouseState, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    // Parameter positions count from zero, so 1 marks data as the out parameter. For
    // GetTouchPointerEventData below, 1 and 2 are pressed and released.
    c.Method("GetPointerData", &PointerInputModule::GetPointerData).ParameterAttributes(1, ScriptRuntime::kParamOut);
    c.Method("RemovePointerData", &PointerInputModule::RemovePointerData);
    c.Method("GetLastPointerEventData", &PointerInputModule::GetLastPointerEventData);
    c.Method("GetTouchPointerEventData", &PointerInputModule::GetTouchPointerEventData)
        .ParameterAttributes(1, ScriptRuntime::kParamOut)
        .ParameterAttributes(2, ScriptRuntime::kParamOut);
    c.Method("CopyFromTo", &PointerInputModule::CopyFromTo);
    c.Method("StateForMouseButton", &PointerInputModule::StateForMouseButton);
    // The method is overloaded, so the cast picks the signature to register; the next line does
    // the same for the variant taking an id.
    c.Method("GetMousePointerEventData", static_cast<Ref<MouseState> (PointerInputModule::*)()>(&PointerInputModule::GetMousePointerEventData)).Virtual();
    c.Method("GetMousePointerEventData", static_cast<Ref<MouseState> (PointerInputModule::*)(int32_t)>(&PointerInputModule::GetMousePointerEventData)).Virtual();
    c.Method("ShouldStartDrag", &PointerInputModule::ShouldStartDrag);
    c.Method("ProcessMove", &PointerInputModule::ProcessMove).Virtual();
    c.Method("ProcessDrag", &PointerInputModule::ProcessDrag).Virtual();
    c.Method("IsPointerOverGameObject", &PointerInputModule::IsPointerOverGameObject).Virtual();
    c.Method("ClearSelection", &PointerInputModule::ClearSelection);
    c.Method("DeselectIfSelectionChanged", &PointerInputModule::DeselectIfSelectionChanged);
    c.Method("ToString", &PointerInputModule::ToString).Virtual();
}
