/*
 * Declares the record that the input module keeps per pointer id, with inline accessors over
 * public fields. Most setters just store a value; set_pointerPress is the exception, since it also
 * moves the former press into m_LastPress. The movement and scroll tests are computed from the
 * stored deltas on demand, so they are right only after the module has written the current frame's
 * values. The hits are stored by value, while the objects and the hovered list are held by
 * reference.
 */
#pragma once
// One pointer (a finger, or one mouse button) as the input modules see it, kept across
// frames and updated in place: where it is and how it moved, what it is over, pressed and
// drags, and the raycast hits now and at the press.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/UI/EventSystem/EventData.h"
#include "ScriptApi/UI/EventSystem/RaycastResult.h"

namespace NuvroEngine::UI
{
// The values equal the button indices that GetMousePointerEventData passes to StateForMouseButton:
// 0 for left, 1 for right and 2 for middle. Keep the two in step.
enum class PointerButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};

class PointerEventData : public BaseEventData
{
public:
    using GameObjectList = System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>;

    // An ordinary method and not a C++ constructor. It assigns m_Hovered, the pointer id, the drag
    // threshold flag and the button; the other fields keep what object creation gave them.
    void ctor(Ref<EventSystem> eventSystem);

    Ref<NuvroEngine::GameObject> pointerEnter() const { return m_PointerEnter; }
    // Stores the reference and runs no enter or exit handler; the module goes through
    // UpdatePointerEnter for a change of target.
    void set_pointerEnter(Ref<NuvroEngine::GameObject> value) { m_PointerEnter = std::move(value); }
    Ref<NuvroEngine::GameObject> pointerPress() const { return m_PointerPress; }
    // Keeps the former press in lastPress, unless the value is the one held.
    void set_pointerPress(Ref<NuvroEngine::GameObject> value);
    Ref<NuvroEngine::GameObject> lastPress() const { return m_LastPress; }
    // Writes the previous press directly, without the bookkeeping of set_pointerPress; the next
    // change of press replaces it.
    void set_lastPress(Ref<NuvroEngine::GameObject> value) { m_LastPress = std::move(value); }
    Ref<NuvroEngine::GameObject> rawPointerPress() const { return m_RawPointerPress; }
    void set_rawPointerPress(Ref<NuvroEngine::GameObject> value) { m_RawPointerPress = std::move(value); }
    Ref<NuvroEngine::GameObject> pointerDrag() const { return m_PointerDrag; }
    void set_pointerDrag(Ref<NuvroEngine::GameObject> value) { m_PointerDrag = std::move(value); }
    // Returns a copy, so changing a member of the result leaves the record as it was; store a
    // changed hit with the setter.
    RaycastResult pointerCurrentRaycast() const { return m_PointerCurrentRaycast; }
    void set_pointerCurrentRaycast(RaycastResult value) { m_PointerCurrentRaycast = std::move(value); }
    RaycastResult pointerPressRaycast() const { return m_PointerPressRaycast; }
    void set_pointerPressRaycast(RaycastResult value) { m_PointerPressRaycast = std::move(value); }
    // Returns the record's own list, not a copy: adding or removing entries changes this pointer's
    // state.
    Ref<GameObjectList> hovered() const { return m_Hovered; }
    bool eligibleForClick() const { return m_EligibleForClick; }
    void set_eligibleForClick(bool value) { m_EligibleForClick = value; }
    int32_t pointerId() const { return m_PointerId; }
    void set_pointerId(int32_t value) { m_PointerId = value; }
    NuvroEngine::Vector2 position() const { return m_Position; }
    void set_position(NuvroEngine::Vector2 value) { m_Position = value; }
    NuvroEngine::Vector2 delta() const { return m_Delta; }
    void set_delta(NuvroEngine::Vector2 value) { m_Delta = value; }
    NuvroEngine::Vector2 pressPosition() const { return m_PressPosition; }
    void set_pressPosition(NuvroEngine::Vector2 value) { m_PressPosition = value; }
    // Backed by its own field and not derived from either hit, so storing a new raycast result
    // does not update it.
    [[deprecated("Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition")]] NuvroEngine::Vector3 worldPosition() const
    {
        return m_WorldPosition;
    }
    [[deprecated("Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition")]] void set_worldPosition(NuvroEngine::Vector3 value)
    {
        m_WorldPosition = value;
    }
    [[deprecated("Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal")]] NuvroEngine::Vector3 worldNormal() const
    {
        return m_WorldNormal;
    }
    [[deprecated("Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal")]] void set_worldNormal(NuvroEngine::Vector3 value)
    {
        m_WorldNormal = value;
    }
    float clickTime() const { return m_ClickTime; }
    void set_clickTime(float value) { m_ClickTime = value; }
    int32_t clickCount() const { return m_ClickCount; }
    void set_clickCount(int32_t value) { m_ClickCount = value; }
    NuvroEngine::Vector2 scrollDelta() const { return m_ScrollDelta; }
    void set_scrollDelta(NuvroEngine::Vector2 value) { m_ScrollDelta = value; }
    bool useDragThreshold() const { return m_UseDragThreshold; }
    void set_useDragThreshold(bool value) { m_UseDragThreshold = value; }
    bool dragging() const { return m_Dragging; }
    void set_dragging(bool value) { m_Dragging = value; }
    PointerButton button() const { return m_Button; }
    void set_button(PointerButton value) { m_Button = value; }

    // The squared length is enough to tell zero from non-zero and saves a square root. A delta of
    // (0.5, 0) gives 0.25 and counts as moving; (0, 0) does not.
    bool IsPointerMoving() const { return m_Delta.x * m_Delta.x + m_Delta.y * m_Delta.y > 0.0f; }
    // Squaring drops the sign, so scrolling by (0, -1) gives 1 and counts just as (0, 1) does.
    bool IsScrolling() const { return m_ScrollDelta.x * m_ScrollDelta.x + m_ScrollDelta.y * m_ScrollDelta.y > 0.0f; }
    // The event camera of the raycaster of the current or the press hit; none without one.
    Ref<NuvroEngine::Camera> enterEventCamera() const;
    // Uses the hit stored for the press, so it can differ from enterEventCamera once the pointer
    // is over something of another raycaster.
    Ref<NuvroEngine::Camera> pressEventCamera() const;
    Ref<System::String> ToString() const;

    Ref<NuvroEngine::GameObject> m_PointerEnter;
    // Change it through set_pointerPress; a direct write would leave m_LastPress out of date.
    Ref<NuvroEngine::GameObject> m_PointerPress;
    Ref<NuvroEngine::GameObject> m_LastPress;
    Ref<NuvroEngine::GameObject> m_RawPointerPress;
    // Null means there is nothing to drag, and ProcessDrag then returns at once.
    Ref<NuvroEngine::GameObject> m_PointerDrag;
    RaycastResult m_PointerCurrentRaycast;
    RaycastResult m_PointerPressRaycast;
    Ref<GameObjectList> m_Hovered;
    bool m_EligibleForClick;
    // Also the key of this record in the module's table. RemovePointerData looks it up by this
    // value, so changing it while the record is stored would make the removal miss.
    int32_t m_PointerId;
    // While the cursor is locked, the mouse records hold (-1, -1) here.
    NuvroEngine::Vector2 m_Position;
    NuvroEngine::Vector2 m_Delta;
    // ProcessDrag measures the drag distance from this point to m_Position.
    NuvroEngine::Vector2 m_PressPosition;
    NuvroEngine::Vector3 m_WorldPosition;
    NuvroEngine::Vector3 m_WorldNormal;
    float m_ClickTime;
    int32_t m_ClickCount;
    NuvroEngine::Vector2 m_ScrollDelta;
    bool m_UseDragThreshold;
    bool m_Dragging;
    PointerButton m_Button;
};
} // namespace NuvroEngine::UI
