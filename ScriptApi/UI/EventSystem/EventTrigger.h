#pragma once
// A component that wires UI events to callbacks stored with the scene: it handles every
// event kind and runs, for an event, the callbacks of each entry of the event's type, in
// list order.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/UI/EventSystem/EventInterfaces.h"

namespace NuvroEngine::UI
{
// The values stored in scene data; their order is not that of the event kinds.
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    PotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

class EventTrigger : public NuvroEngine::NovaBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler
{
public:
    class TriggerEvent : public NuvroEngine::Events::NuvroEvent<Ref<BaseEventData>>
    {
    };

    class Entry : public ScriptRuntime::Object
    {
    public:
        void ctor()
        {
            eventType = EventTriggerType::PointerClick;
            callback = ScriptRuntime::New<TriggerEvent>();
        }

        EventTriggerType eventType;
        Ref<TriggerEvent> callback;
    };

    using EntryList = System::Collections::Generic::List<Ref<Entry>>;

    // Made empty at the first read.
    Ref<EntryList> triggers();
    void set_triggers(Ref<EntryList> value) { m_Entries = std::move(value); }
    [[deprecated("Please use triggers instead (NuvroUpgradable) -> triggers")]] Ref<EntryList> delegates() { return triggers(); }
    [[deprecated("Please use triggers instead (NuvroUpgradable) -> triggers")]] void set_delegates(Ref<EntryList> value) { set_triggers(std::move(value)); }

    // Walks at most the entries there were at the start and never past the current end;
    // a null entry raises a null-reference error and ends the walk.
    void Execute(EventTriggerType id, Ref<BaseEventData> eventData);

    void OnPointerEnter(Ref<PointerEventData> eventData) override;
    void OnPointerExit(Ref<PointerEventData> eventData) override;
    void OnPointerDown(Ref<PointerEventData> eventData) override;
    void OnPointerUp(Ref<PointerEventData> eventData) override;
    void OnPointerClick(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnDrop(Ref<PointerEventData> eventData) override;
    void OnScroll(Ref<PointerEventData> eventData) override;
    void OnUpdateSelected(Ref<BaseEventData> eventData) override;
    void OnSelect(Ref<BaseEventData> eventData) override;
    void OnDeselect(Ref<BaseEventData> eventData) override;
    void OnMove(Ref<AxisEventData> eventData) override;
    void OnPotentialDrag(Ref<PointerEventData> eventData) override;
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    void OnSubmit(Ref<BaseEventData> eventData) override;
    void OnCancel(Ref<BaseEventData> eventData) override;

    Ref<EntryList> m_Entries;
};
} // namespace NuvroEngine::UI
