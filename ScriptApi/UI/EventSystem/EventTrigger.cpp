/*
 * Turns a UI event that reaches the component into calls of the callbacks stored in its entry
 * list. The On methods differ only in the type value they pass on; Execute does the work for all
 * of them, taking the list from triggers() and invoking the entries whose type matches. That list
 * is the only state, and callbacks may change it while Execute is walking it. The registration
 * blocks at the end describe the types to the script runtime, including the field names used for
 * stored data.
 */
#include "ScriptApi/UI/EventSystem/EventTrigger.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"

namespace NuvroEngine::UI
{
// Stores the new list in the member before returning it, so entries that a caller adds to the
// result are seen by the next Execute. After set_triggers with null, the next read starts again
// with an empty list.
Ref<EventTrigger::EntryList> EventTrigger::triggers()
{
    if (m_Entries.Get() == nullptr)
        m_Entries = ScriptRuntime::New<EntryList>();
    return m_Entries;
}

// Goes by index, not by entry, so a removal during the walk shifts what follows: if the first of
// three entries removes itself, the second moves to index 0 and the step to index 1 reads the
// former third.
void EventTrigger::Execute(EventTriggerType id, Ref<BaseEventData> eventData)
{
    // The count is taken once, so an entry appended by a callback waits for the next event.
    // Otherwise a callback that appends a matching entry like itself could keep the walk going
    // without end.
    const int32_t count = triggers()->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // Read again at each step because a callback may have replaced the whole list through
        // set_triggers, not just changed its content.
        Ref<EntryList> entries = triggers();
        // A callback that shortened the list ends the walk.
        if (i >= entries->Count())
            break;
        Ref<Entry> entry = (*entries.Get())[i];
        // This comes before the type test, so a null entry stops the walk even if no entry matches
        // the event. Callbacks of earlier entries have run by then. An entry with a null callback
        // is merely skipped below.
        if (entry.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        if (entry->eventType == id && entry->callback.Get() != nullptr)
            entry->callback->Invoke(eventData);
    }
}

// The reference is rebuilt with the base type but points to the same object, so listeners work on
// the sender's own event data. With no matching entry nothing runs, though the component still
// counts as the handler of the event.
void EventTrigger::OnPointerEnter(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerEnter, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnPointerExit(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerExit, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnPointerDown(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerDown, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnPointerUp(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerUp, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnPointerClick(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerClick, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::Drag, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnDrop(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::Drop, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnScroll(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::Scroll, Ref<BaseEventData>(eventData.Get()));
}

// Selection, submit and cancel events arrive with the base type already, so their listeners cannot
// count on pointer data being there.
void EventTrigger::OnUpdateSelected(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::UpdateSelected, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnSelect(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Select, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnDeselect(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Deselect, Ref<BaseEventData>(eventData.Get()));
}

// The move event brings axis data; listeners receive it as the base type and have to cast to read
// the axis values.
void EventTrigger::OnMove(Ref<AxisEventData> eventData)
{
    Execute(EventTriggerType::Move, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnPotentialDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PotentialDrag, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnBeginDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::BeginDrag, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnEndDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::EndDrag, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnSubmit(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Submit, Ref<BaseEventData>(eventData.Get()));
}

void EventTrigger::OnCancel(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Cancel, Ref<BaseEventData>(eventData.Get()));
}

} // namespace NuvroEngine::UI

using NuvroEngine::Serialization::FormerlySerializedAs;
using NuvroEngine::UI::EventTrigger;
using NuvroEngine::UI::EventTriggerType;

// Pairs each name with its value for the runtime, in the order of the numbers. A value added to
// the enum needs a line here as well to be known by name.
NUVRO_SCRIPT_STRUCT(EventTriggerType, "NuvroEngine.UI.dll", "NuvroEngine.UI", "EventTriggerType")
{
    c.EnumValue("PointerEnter", EventTriggerType::PointerEnter);
    c.EnumValue("PointerExit", EventTriggerType::PointerExit);
    c.EnumValue("PointerDown", EventTriggerType::PointerDown);
    c.EnumValue("PointerUp", EventTriggerType::PointerUp);
    c.EnumValue("PointerClick", EventTriggerType::PointerClick);
    c.EnumValue("Drag", EventTriggerType::Drag);
    c.EnumValue("Drop", EventTriggerType::Drop);
    c.EnumValue("Scroll", EventTriggerType::Scroll);
    c.EnumValue("UpdateSelected", EventTriggerType::UpdateSelected);
    c.EnumValue("Select", EventTriggerType::Select);
    c.EnumValue("Deselect", EventTriggerType::Deselect);
    c.EnumValue("Move", EventTriggerType::Move);
    c.EnumValue("PotentialDrag", EventTriggerType::PotentialDrag);
    c.EnumValue("BeginDrag", EventTriggerType::BeginDrag);
    c.EnumValue("EndDrag", EventTriggerType::EndDrag);
    c.EnumValue("Submit", EventTriggerType::Submit);
    c.EnumValue("Cancel", EventTriggerType::Cancel);
}

NUVRO_SCRIPT_CLASS(EventTrigger::TriggerEvent, NuvroEngine::Events::NuvroEvent<ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData>>, "NuvroEngine.UI.dll",
                   "NuvroEngine.UI", "EventTrigger/TriggerEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}

// Both fields are registered by name, and a renamed one needs its former name declared, as is done
// for m_Entries below, if existing data is to keep loading.
NUVRO_SCRIPT_CLASS(EventTrigger::Entry, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "EventTrigger/Entry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("eventType", &EventTrigger::Entry::eventType);
    c.Field("callback", &EventTrigger::Entry::callback);
}

NUVRO_SCRIPT_CLASS(EventTrigger, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "EventTrigger")
{
    NuvroEngine::UI::RegisterEventHandlers<EventTrigger, NuvroEngine::NovaBehaviour>(c);
    // Data stored under the earlier key "delegates" is still read into this field. The metadata
    // marks the field private although the C++ member is public.
    FormerlySerializedAs(c.Field("m_Entries", &EventTrigger::m_Entries, ScriptRuntime::kFieldPrivate), "delegates");
    c.Method("get_triggers", &EventTrigger::triggers);
    c.Method("set_triggers", &EventTrigger::set_triggers);
    c.Method("Execute", &EventTrigger::Execute);
}
