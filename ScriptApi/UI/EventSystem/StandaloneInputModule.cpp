/*
 * Turns mouse, touch, axis and button input into UI events for two input modules, one for general
 * use and one for touch alone. UpdateModule samples the mouse position, ShouldActivateModule
 * compares the last two samples, and Process does the frame's work of sending events. Mouse
 * buttons and fingers share the same press and release helpers, which keep the state of a press in
 * the pointer's event data until its release. Both modules also remember the pointer handled last,
 * so that a drag can be ended when focus is lost. The last part registers both classes with the
 * script runtime.
 */
#include "ScriptApi/UI/EventSystem/StandaloneInputModule.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/UI/EventSystem/EventExecution.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"

// The touch module is withdrawn but still built and registered here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace NuvroEngine::UI
{
namespace
{
// In seconds of unscaled time, so changing the game's time scale does not alter what counts as a
// double click.
constexpr float kDoubleClickTime = 0.3f;
// Handed to GetAxisEventData with the raw movement; a movement that yields no direction there
// sends no move event.
constexpr float kMoveDeadZone = 0.6f;

// Two references that both read as none count as the same object, while one alone never matches.
// The press and click code relies on this: a press on nothing after an earlier press on nothing
// still compares as equal.
bool SameModuleObject(const Ref<NuvroEngine::GameObject>& a, const Ref<NuvroEngine::GameObject>& b)
{
    if (a == nullptr || b == nullptr)
        return a == nullptr && b == nullptr;
    return a.Get() == b.Get();
}

// The press of one pointer; the touch press also moves the hover onto what it presses,
// the mouse leaves that to its move step.
void PressPointer(PointerInputModule& module, const Ref<PointerEventData>& pointerEvent, bool enterPressed)
{
    // Fills the record for a new press. The order matters: the old click data is compared before
    // it is overwritten, and the drag target is looked up after the down handlers have run.
    PointerEventData& data = *pointerEvent.Get();
    Ref<BaseEventData> eventData(pointerEvent.Get());
    Ref<NuvroEngine::GameObject> currentOverGo = data.m_PointerCurrentRaycast.m_GameObject;
    data.m_EligibleForClick = true;
    data.m_Delta = NuvroEngine::Vector2{0, 0};
    data.m_Dragging = false;
    data.m_UseDragThreshold = true;
    // Position and raycast are copied as they were at the press, because the current values move
    // on with the pointer in later frames.
    data.m_PressPosition = data.m_Position;
    data.m_PointerPressRaycast = data.m_PointerCurrentRaycast;
    module.DeselectIfSelectionChanged(currentOverGo, eventData);
    if (enterPressed && !SameModuleObject(data.m_PointerEnter, currentOverGo))
    {
        module.UpdatePointerEnter(pointerEvent, currentOverGo);
        data.m_PointerEnter = currentOverGo;
    }
    // The down event climbs from the object hit to the first ancestor that handles it. If none
    // does, the nearest click handler becomes the pressed object, so an object that handles clicks
    // but not pointer down can still match at release and get its click.
    Ref<NuvroEngine::GameObject> newPressed = EventExecution::ExecuteHierarchy<IPointerDownHandler>(currentOverGo, eventData, EventExecution::pointerDownHandler());
    if (newPressed == nullptr)
        newPressed = EventExecution::GetEventHandler<IPointerClickHandler>(currentOverGo);
    const float time = NuvroEngine::Time::unscaledTime();
    // This has to come before set_pointerPress, since the comparison needs the object of the
    // previous press.
    if (SameModuleObject(newPressed, data.m_LastPress))
    {
        // The gap is measured from press to press. Presses on one object at 1.00 s and 1.25 s are
        // 0.25 s apart and give a count of 2; a third at 1.60 s comes 0.35 s later and starts
        // again at 1.
        data.m_ClickCount = time - data.m_ClickTime < kDoubleClickTime ? data.m_ClickCount + 1 : 1;
        data.m_ClickTime = time;
    }
    else
    {
        data.m_ClickCount = 1;
    }
    data.set_pointerPress(newPressed);
    data.m_RawPointerPress = currentOverGo;
    data.m_ClickTime = time;
    // The drag target may differ from the pressed object: a button inside a scrolling list can
    // take the press while the list takes the drag. The target hears of a possible drag now,
    // although m_Dragging stays false until a drag really starts.
    data.m_PointerDrag = EventExecution::GetEventHandler<IDragHandler>(currentOverGo);
    if (data.m_PointerDrag != nullptr)
        EventExecution::Execute<IPotentialDragHandler>(data.m_PointerDrag, eventData, EventExecution::potentialDragHandler());
}

// The release of one pointer: pointer up, then the click or the drop, then the end of a drag.
void ReleasePointer(const Ref<PointerEventData>& pointerEvent)
{
    // Ends a press in a fixed order. The handlers read the pressed object, the drag target and the
    // drag flag from this record, so each of these is cleared only after the events that need it.
    PointerEventData& data = *pointerEvent.Get();
    Ref<BaseEventData> eventData(pointerEvent.Get());
    Ref<NuvroEngine::GameObject> currentOverGo = data.m_PointerCurrentRaycast.m_GameObject;
    EventExecution::Execute<IPointerUpHandler>(data.m_PointerPress, eventData, EventExecution::pointerUpHandler());
    Ref<NuvroEngine::GameObject> clickHandler = EventExecution::GetEventHandler<IPointerClickHandler>(currentOverGo);
    // A click needs the release to land on the same click handler that was pressed, with the press
    // still eligible. Pressing one button and letting go over another therefore clicks neither.
    // The drop is an alternative to the click, so one release never sends both.
    if (SameModuleObject(data.m_PointerPress, clickHandler) && data.m_EligibleForClick)
        EventExecution::Execute<IPointerClickHandler>(data.m_PointerPress, eventData, EventExecution::pointerClickHandler());
    else if (data.m_PointerDrag != nullptr && data.m_Dragging)
        EventExecution::ExecuteHierarchy<IDropHandler>(currentOverGo, eventData, EventExecution::dropHandler());
    data.m_EligibleForClick = false;
    data.set_pointerPress(nullptr);
    data.m_RawPointerPress = nullptr;
    // The drag ends after the drop, so a drop handler runs while the record still names the
    // dragged object.
    if (data.m_PointerDrag != nullptr && data.m_Dragging)
        EventExecution::Execute<IEndDragHandler>(data.m_PointerDrag, eventData, EventExecution::endDragHandler());
    data.m_Dragging = false;
    data.m_PointerDrag = nullptr;
}

// The press half and the release half of one finger's frame; both may run in one call.
void ProcessTouchPressOf(PointerInputModule& module, Ref<PointerEventData> pointerEvent, bool pressed, bool released, Ref<PointerEventData>& inputPointerEvent)
{
    // A quick tap can begin and end within one frame. Both flags are then true, and the press must
    // run first because the release works on the state it sets.
    if (pressed)
    {
        PressPointer(module, pointerEvent, true);
        // Kept in the calling module so that losing focus can end a drag this pointer may start
        // later.
        inputPointerEvent = pointerEvent;
    }
    if (released)
    {
        ReleasePointer(pointerEvent);
        // A lifted finger leaves what it was over.
        PointerEventData& data = *pointerEvent.Get();
        // Exit is sent up the hierarchy from the object last entered, and the field is then
        // emptied so that the record no longer claims to be over anything.
        EventExecution::ExecuteHierarchy<IPointerExitHandler>(data.m_PointerEnter, Ref<BaseEventData>(pointerEvent.Get()), EventExecution::pointerExitHandler());
        data.m_PointerEnter = nullptr;
        inputPointerEvent = pointerEvent;
    }
}

// Every direct touch of the frame, the touch count read again on every step.
void ProcessTouchesOf(PointerInputModule& module, Ref<PointerEventData>& inputPointerEvent)
{
    Ref<BaseInput> source = module.input();
    // Handlers called inside the loop may change the input source, so a count stored beforehand
    // could run past the touches that remain.
    for (int32_t i = 0; i < source->touchCount(); ++i)
    {
        const NuvroEngine::Touch touch = source->GetTouch(i);
        // Indirect touches, such as those from a remote's touch surface, do not point at a place
        // on the screen and get no pointer events.
        if (touch.m_Type == NuvroEngine::TouchType::Indirect)
            continue;
        bool pressed = false;
        bool released = false;
        Ref<PointerEventData> pointer = module.GetTouchPointerEventData(touch, &pressed, &released);
        ProcessTouchPressOf(module, pointer, pressed, released, inputPointerEvent);
        if (!released)
        {
            // Hover is updated before the drag, and both come after the press, which sets the drag
            // target that the drag step works with.
            module.ProcessMove(pointer);
            module.ProcessDrag(pointer);
        }
        else
        {
            // The record goes once the finger is lifted, so a later touch with the same id does
            // not inherit its press or click state.
            module.RemovePointerData(pointer);
        }
    }
}

// Ends a running drag of the last handled pointer when focus is lost.
void EndDragOnFocusLoss(Ref<PointerEventData>& inputPointerEvent)
{
    // Clearing the reference at the end makes this run once per loss of focus: further unfocused
    // frames find null and send nothing, until a new press or release stores a pointer again.
    if (inputPointerEvent != nullptr && inputPointerEvent->m_PointerDrag != nullptr && inputPointerEvent->m_Dragging)
        EventExecution::Execute<IEndDragHandler>(inputPointerEvent->m_PointerDrag, Ref<BaseEventData>(inputPointerEvent.Get()),
                                                 EventExecution::endDragHandler());
    inputPointerEvent = nullptr;
}
} // namespace

void StandaloneInputModule::ctor()
{
    // The base constructor runs first, then the defaults are set. Ten actions per second means 0.1
    // s between repeats of a held direction, after a first wait of 0.5 s.
    PointerInputModule::ctor();
    m_HorizontalAxis = System::String::New("Horizontal");
    m_VerticalAxis = System::String::New("Vertical");
    m_SubmitButton = System::String::New("Submit");
    m_CancelButton = System::String::New("Cancel");
    m_InputActionsPerSecond = 10;
    m_RepeatDelay = 0.5f;
    m_ForceModuleActive = false;
}

// True only on a desktop system whose event system has no focus. Other system families never
// ignore input here, whatever the focus state.
bool StandaloneInputModule::ShouldIgnoreEventsOnNoFocus() const
{
    const NuvroEngine::OperatingSystemFamily family = NuvroEngine::SystemInfo::operatingSystemFamily();
    const bool desktop = family == NuvroEngine::OperatingSystemFamily::MacOSX || family == NuvroEngine::OperatingSystemFamily::Windows ||
                         family == NuvroEngine::OperatingSystemFamily::Linux;
    return desktop && !eventSystem()->isFocused();
}

void StandaloneInputModule::UpdateModule()
{
    if (ShouldIgnoreEventsOnNoFocus())
    {
        // Returning here leaves both mouse positions as they were, so movement made while another
        // window has focus is not recorded frame by frame.
        EndDragOnFocusLoss(m_InputPointerEvent);
        return;
    }
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = input()->mousePosition();
}

// Forcing the module on overrides the hardware check; otherwise a mouse or touch support is
// enough.
bool StandaloneInputModule::IsModuleSupported()
{
    Ref<BaseInput> source = input();
    return m_ForceModuleActive || source->mousePresent() || source->touchSupported();
}

// Any single sign of use will do: submit or cancel going down, an axis away from zero, mouse
// movement, a left click or a touch. Movement is the difference between the last two samples taken
// by UpdateModule, so that method has to run for it to show.
bool StandaloneInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    Ref<BaseInput> source = input();
    return m_ForceModuleActive || source->GetButtonDown(m_SubmitButton) || source->GetButtonDown(m_CancelButton) ||
           !NuvroEngine::Mathf::Approximately(source->GetAxisRaw(m_HorizontalAxis), 0.0f) ||
           !NuvroEngine::Mathf::Approximately(source->GetAxisRaw(m_VerticalAxis), 0.0f) || (m_MousePosition - m_LastMousePosition).sqrMagnitude() > 0.0f ||
           source->GetMouseButtonDown(0) || source->touchCount() > 0;
}

void StandaloneInputModule::ActivateModule()
{
    if (ShouldIgnoreEventsOnNoFocus())
        return;
    // Both samples get the same value, so the distance the mouse covered before activation does
    // not count as movement.
    m_MousePosition = input()->mousePosition();
    m_LastMousePosition = m_MousePosition;
    // An existing selection survives activation; the event system's first selected object is used
    // when there is none.
    Ref<NuvroEngine::GameObject> toSelect = eventSystem()->currentSelectedGameObject();
    if (toSelect == nullptr)
        toSelect = eventSystem()->firstSelectedGameObject();
    eventSystem()->SetSelectedGameObject(toSelect, GetBaseEventData());
}

// The selected object gets its update event first and can mark it as used, which holds back move
// and submit for this frame. A used move event holds back submit in the same way. Pointer input
// follows in every case, as it does not depend on the used flag.
void StandaloneInputModule::Process()
{
    if (ShouldIgnoreEventsOnNoFocus())
        return;
    bool usedEvent = SendUpdateEventToSelectedObject();
    if (eventSystem()->sendNavigationEvents())
    {
        if (!usedEvent)
            usedEvent |= SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
    // On a frame with any touch the mouse is left alone.
    if (!ProcessTouchEvents() && input()->mousePresent())
        ProcessMouseEvent(0);
}

bool StandaloneInputModule::ProcessTouchEvents()
{
    ProcessTouchesOf(*this, m_InputPointerEvent);
    // The answer rests on the touch count, not on what the loop handled, so a frame with nothing
    // but indirect touches also returns true and keeps Process from handling the mouse.
    return input()->touchCount() > 0;
}

void StandaloneInputModule::ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released)
{
    ProcessTouchPressOf(*this, std::move(pointerEvent), pressed, released, m_InputPointerEvent);
}

// Reports whether a handler used the event; with nothing selected there is no one to ask and the
// answer is false.
bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    Ref<NuvroEngine::GameObject> selected = eventSystem()->currentSelectedGameObject();
    if (selected == nullptr)
        return false;
    Ref<BaseEventData> data = GetBaseEventData();
    EventExecution::Execute<IUpdateSelectedHandler>(selected, data, EventExecution::updateSelectedHandler());
    return data->used();
}

NuvroEngine::Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Ref<BaseInput> source = input();
    NuvroEngine::Vector2 move{source->GetAxisRaw(m_HorizontalAxis), source->GetAxisRaw(m_VerticalAxis)};
    // A smoothed or weak axis may read -0.2 in the frame its button goes down. Taking the sign
    // makes that -1, so a key press counts as a full step at once; 0 stays 0.
    const auto sign = [](float value) { return value < 0 ? -1.0f : (value > 0 ? 1.0f : 0.0f); };
    if (source->GetButtonDown(m_HorizontalAxis))
        move.x = sign(move.x);
    if (source->GetButtonDown(m_VerticalAxis))
        move.y = sign(move.y);
    return move;
}

// Sends one move step when the timing allows it. A fresh button press always passes, while a held
// direction has to wait for the threshold computed below.
bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = NuvroEngine::Time::unscaledTime();
    const NuvroEngine::Vector2 movement = GetRawMoveVector();
    if (NuvroEngine::Mathf::Approximately(movement.x, 0.0f) && NuvroEngine::Mathf::Approximately(movement.y, 0.0f))
    {
        // Letting go of the direction resets the count, so the next hold waits the long delay
        // again.
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    Ref<BaseInput> source = input();
    bool allow = source->GetButtonDown(m_HorizontalAxis) || source->GetButtonDown(m_VerticalAxis);
    // The dot product is positive when the angle to the last sent movement is under 90 degrees.
    // Going from right (1, 0) to up (0, 1) gives 0, which counts as a new direction.
    const bool similarDir = NuvroEngine::Vector2::Dot(movement, m_LastMoveVector) > 0;
    if (!allow)
    {
        // The first repeat of a held direction waits the repeat delay, the later ones the rate.
        const float threshold = similarDir && m_ConsecutiveMoveCount == 1 ? m_PrevActionTime + m_RepeatDelay : m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
        allow = time > threshold;
    }
    if (!allow)
        return false;
    Ref<AxisEventData> axisEventData = GetAxisEventData(movement.x, movement.y, kMoveDeadZone);
    if (axisEventData->moveDir() != MoveDirection::None)
    {
        EventExecution::Execute<IMoveHandler>(eventSystem()->currentSelectedGameObject(), Ref<BaseEventData>(axisEventData.Get()), EventExecution::moveHandler());
        // A new direction starts counting from zero, so after the increment its first step is
        // number 1 and the repeat delay applies to it.
        if (!similarDir)
            m_ConsecutiveMoveCount = 0;
        ++m_ConsecutiveMoveCount;
        // Time and direction are stored only when an event was sent; a movement without a
        // direction leaves the timing of the last real step untouched.
        m_PrevActionTime = time;
        m_LastMoveVector = movement;
    }
    else
    {
        m_ConsecutiveMoveCount = 0;
    }
    return axisEventData->used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    Ref<NuvroEngine::GameObject> selected = eventSystem()->currentSelectedGameObject();
    if (selected == nullptr)
        return false;
    // Submit and cancel share one event data object, so the result is true if a handler of either
    // one used it.
    Ref<BaseEventData> data = GetBaseEventData();
    Ref<BaseInput> source = input();
    if (source->GetButtonDown(m_SubmitButton))
        EventExecution::Execute<ISubmitHandler>(selected, data, EventExecution::submitHandler());
    if (source->GetButtonDown(m_CancelButton))
        EventExecution::Execute<ICancelHandler>(selected, data, EventExecution::cancelHandler());
    return data->used();
}

// The left button's record also stands for the mouse itself: hover and scrolling are taken from
// it, while right and middle get press and drag handling only.
void StandaloneInputModule::ProcessMouseEvent(int32_t id)
{
    Ref<MouseState> mouseData = GetMousePointerEventData(id);
    Ref<ButtonEventData> leftButtonData = mouseData->GetButtonState(PointerButton::Left)->m_EventData;
    // This is the object under the mouse at this frame's raycast, which need not be the one
    // selected in the event system. It is stored before any press handler runs.
    m_CurrentFocusedGameObject = leftButtonData->buttonData->m_PointerCurrentRaycast.m_GameObject;
    ProcessMousePress(leftButtonData);
    ProcessMove(leftButtonData->buttonData);
    ProcessDrag(leftButtonData->buttonData);
    Ref<ButtonEventData> right = mouseData->GetButtonState(PointerButton::Right)->m_EventData;
    ProcessMousePress(right);
    ProcessDrag(right->buttonData);
    Ref<ButtonEventData> middle = mouseData->GetButtonState(PointerButton::Middle)->m_EventData;
    ProcessMousePress(middle);
    ProcessDrag(middle->buttonData);
    PointerEventData& left = *leftButtonData->buttonData.Get();
    // The wheel event goes to the nearest scroll handler at or above the object under the mouse,
    // so scrolling over a list item reaches the list around it.
    if (!NuvroEngine::Mathf::Approximately(left.m_ScrollDelta.sqrMagnitude(), 0.0f))
    {
        Ref<NuvroEngine::GameObject> scrollHandler = EventExecution::GetEventHandler<IScrollHandler>(left.m_PointerCurrentRaycast.m_GameObject);
        EventExecution::ExecuteHierarchy<IScrollHandler>(scrollHandler, Ref<BaseEventData>(&left), EventExecution::scrollHandler());
    }
}

void StandaloneInputModule::ProcessMousePress(Ref<ButtonEventData> data)
{
    Ref<PointerEventData> pointerEvent = data->buttonData;
    // Read before the press and release handlers run, so the hover check after the release
    // compares with the object this frame's raycast found.
    Ref<NuvroEngine::GameObject> currentOverGo = pointerEvent->m_PointerCurrentRaycast.m_GameObject;
    if (data->PressedThisFrame())
    {
        // False leaves the hover alone, because ProcessMouseEvent calls ProcessMove for the left
        // button right after the press handling.
        PressPointer(*this, pointerEvent, false);
        m_InputPointerEvent = pointerEvent;
    }
    if (data->ReleasedThisFrame())
    {
        ReleasePointer(pointerEvent);
        // Handlers run by the release can leave the hover out of step with the raycast. The null
        // call followed by the call with the current object makes the change in two steps, a full
        // leave and then an enter.
        if (!SameModuleObject(currentOverGo, pointerEvent->m_PointerEnter))
        {
            UpdatePointerEnter(pointerEvent, nullptr);
            UpdatePointerEnter(pointerEvent, currentOverGo);
        }
        m_InputPointerEvent = pointerEvent;
    }
}

void TouchInputModule::UpdateModule()
{
    // Unlike the standalone module, this one goes on sampling the mouse while unfocused; losing
    // focus ends the drag and nothing else.
    if (!eventSystem()->isFocused())
        EndDragOnFocusLoss(m_InputPointerEvent);
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = input()->mousePosition();
}

bool TouchInputModule::IsModuleSupported()
{
    return m_ForceModuleActive || input()->touchSupported();
}

bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    // Forcing skips the input checks but not the base class check above it.
    if (m_ForceModuleActive)
        return true;
    // With faked touches the mouse plays the finger, so a left press or a movement between two
    // samples activates the module.
    if (UseFakeInput())
        return input()->GetMouseButtonDown(0) || (m_MousePosition - m_LastMousePosition).sqrMagnitude() > 0.0f;
    return input()->touchCount() > 0;
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchesOf(*this, m_InputPointerEvent);
}

// Runs the left mouse button through the touch press code as a single finger. The record is not
// removed on release, as a real finger's would be, and ToString can still look it up by the left
// button's id.
void TouchInputModule::FakeTouches()
{
    Ref<MouseState> mouseData = GetMousePointerEventData(0);
    Ref<ButtonEventData> leftData = mouseData->GetButtonState(PointerButton::Left)->m_EventData;
    if (leftData->PressedThisFrame())
        leftData->buttonData->m_Delta = NuvroEngine::Vector2{0, 0};
    ProcessTouchPressOf(*this, leftData->buttonData, leftData->PressedThisFrame(), leftData->ReleasedThisFrame(), m_InputPointerEvent);
    // Without a held button there is no finger on the screen, so plain mouse movement causes
    // neither hover nor drag.
    if (input()->GetMouseButton(0))
    {
        ProcessMove(leftData->buttonData);
        ProcessDrag(leftData->buttonData);
    }
}

Ref<System::String> TouchInputModule::ToString()
{
    std::string text = UseFakeInput() ? "Input: Faked" : "Input: Touch";
    if (UseFakeInput())
    {
        Ref<PointerEventData> pointer = GetLastPointerEventData(kMouseLeftId);
        if (pointer != nullptr)
            text += "\n" + pointer->ToString()->ToUtf8();
    }
    else
    {
        // Prints one line per stored pointer, in the form [id, record]; an id with a null record
        // shows nothing after the comma.
        for (const auto& entry : m_PointerData->Entries())
            text += "\n[" + std::to_string(entry.key) + ", " + (entry.value != nullptr ? entry.value->ToString()->ToUtf8() : std::string()) + "]";
    }
    return System::String::New(text);
}
} // namespace NuvroEngine::UI

using NuvroEngine::Serialization::FormerlySerializedAs;
using NuvroEngine::UI::StandaloneInputModule;
using NuvroEngine::UI::TouchInputModule;

// The slash in the registered name marks an enum nested in the class, as .NET metadata writes
// nested types.
NUVRO_SCRIPT_STRUCT(StandaloneInputModule::InputMode, "NuvroEngine.UI.dll", "NuvroEngine.UI", "StandaloneInputModule/InputMode")
{
    c.EnumValue("Mouse", StandaloneInputModule::InputMode::Mouse);
    c.EnumValue("Buttons", StandaloneInputModule::InputMode::Buttons);
}

NUVRO_SCRIPT_CLASS(StandaloneInputModule, NuvroEngine::UI::PointerInputModule, "NuvroEngine.UI.dll", "NuvroEngine.UI", "StandaloneInputModule")
{
    c.Field("m_HorizontalAxis", &StandaloneInputModule::m_HorizontalAxis, ScriptRuntime::kFieldPrivate);
    c.Field("m_VerticalAxis", &StandaloneInputModule::m_VerticalAxis, ScriptRuntime::kFieldPrivate);
    c.Field("m_SubmitButton", &StandaloneInputModule::m_SubmitButton, ScriptRuntime::kFieldPrivate);
    c.Field("m_CancelButton", &StandaloneInputModule::m_CancelButton, ScriptRuntime::kFieldPrivate);
    c.Field("m_InputActionsPerSecond", &StandaloneInputModule::m_InputActionsPerSecond, ScriptRuntime::kFieldPrivate);
    c.Field("m_RepeatDelay", &StandaloneInputModule::m_RepeatDelay, ScriptRuntime::kFieldPrivate);
    // The older name keeps data saved before the field was renamed loading into it.
    FormerlySerializedAs(c.Field("m_ForceModuleActive", &StandaloneInputModule::m_ForceModuleActive, ScriptRuntime::kFieldPrivate),
                         "m_AllowActivationOnMobileDevice");
    // These fields describe input in progress and are left out of saved data, unlike the settings
    // above.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_PrevActionTime", &StandaloneInputModule::m_PrevActionTime, runTime);
    c.Field("m_LastMoveVector", &StandaloneInputModule::m_LastMoveVector, runTime);
    c.Field("m_ConsecutiveMoveCount", &StandaloneInputModule::m_ConsecutiveMoveCount, runTime);
    c.Field("m_LastMousePosition", &StandaloneInputModule::m_LastMousePosition, runTime);
    c.Field("m_MousePosition", &StandaloneInputModule::m_MousePosition, runTime);
    c.Field("m_CurrentFocusedGameObject", &StandaloneInputModule::m_CurrentFocusedGameObject, runTime);
    c.Field("m_InputPointerEvent", &StandaloneInputModule::m_InputPointerEvent, runTime);
    c.Method("get_inputMode", &StandaloneInputModule::inputMode);
    c.Method("get_allowActivationOnMobileDevice", &StandaloneInputModule::allowActivationOnMobileDevice);
    c.Method("set_allowActivationOnMobileDevice", &StandaloneInputModule::set_allowActivationOnMobileDevice);
    c.Method("get_forceModuleActive", &StandaloneInputModule::forceModuleActive);
    c.Method("set_forceModuleActive", &StandaloneInputModule::set_forceModuleActive);
    c.Method("get_inputActionsPerSecond", &StandaloneInputModule::inputActionsPerSecond);
    c.Method("set_inputActionsPerSecond", &StandaloneInputModule::set_inputActionsPerSecond);
    c.Method("get_repeatDelay", &StandaloneInputModule::repeatDelay);
    c.Method("set_repeatDelay", &StandaloneInputModule::set_repeatDelay);
    c.Method("get_horizontalAxis", &StandaloneInputModule::horizontalAxis);
    c.Method("set_horizontalAxis", &StandaloneInputModule::set_horizontalAxis);
    c.Method("get_verticalAxis", &StandaloneInputModule::verticalAxis);
    c.Method("set_verticalAxis", &StandaloneInputModule::set_verticalAxis);
    c.Method("get_submitButton", &StandaloneInputModule::submitButton);
    c.Method("set_submitButton", &StandaloneInputModule::set_submitButton);
    c.Method("get_cancelButton", &StandaloneInputModule::cancelButton);
    c.Method("set_cancelButton", &StandaloneInputModule::set_cancelButton);
    c.Method("GetCurrentFocusedGameObject", &StandaloneInputModule::GetCurrentFocusedGameObject);
    // Marked virtual to match the overridable methods of the base module, so an override in a
    // script class can take their place.
    c.Method("UpdateModule", &StandaloneInputModule::UpdateModule).Virtual();
    c.Method("IsModuleSupported", &StandaloneInputModule::IsModuleSupported).Virtual();
    c.Method("ShouldActivateModule", &StandaloneInputModule::ShouldActivateModule).Virtual();
    c.Method("ActivateModule", &StandaloneInputModule::ActivateModule).Virtual();
    c.Method("DeactivateModule", &StandaloneInputModule::DeactivateModule).Virtual();
    c.Method("Process", &StandaloneInputModule::Process).Virtual();
}

NUVRO_SCRIPT_CLASS(TouchInputModule, NuvroEngine::UI::PointerInputModule, "NuvroEngine.UI.dll", "NuvroEngine.UI", "TouchInputModule")
{
    // The same arrangement as in the other module, but with this class's own earlier field name.
    FormerlySerializedAs(c.Field("m_ForceModuleActive", &TouchInputModule::m_ForceModuleActive, ScriptRuntime::kFieldPrivate), "m_AllowActivationOnStandalone");
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_LastMousePosition", &TouchInputModule::m_LastMousePosition, runTime);
    c.Field("m_MousePosition", &TouchInputModule::m_MousePosition, runTime);
    c.Field("m_InputPointerEvent", &TouchInputModule::m_InputPointerEvent, runTime);
    c.Method("get_allowActivationOnStandalone", &TouchInputModule::allowActivationOnStandalone);
    c.Method("set_allowActivationOnStandalone", &TouchInputModule::set_allowActivationOnStandalone);
    c.Method("get_forceModuleActive", &TouchInputModule::forceModuleActive);
    c.Method("set_forceModuleActive", &TouchInputModule::set_forceModuleActive);
    c.Method("UpdateModule", &TouchInputModule::UpdateModule).Virtual();
    c.Method("IsModuleSupported", &TouchInputModule::IsModuleSupported).Virtual();
    c.Method("ShouldActivateModule", &TouchInputModule::ShouldActivateModule).Virtual();
    c.Method("DeactivateModule", &TouchInputModule::DeactivateModule).Virtual();
    c.Method("Process", &TouchInputModule::Process).Virtual();
    c.Method("ToString", &TouchInputModule::ToString).Virtual();
}

#pragma GCC diagnostic pop
