/*
 * Holds the parts of event delivery that need no template: one sending function for each kind of
 * event, the getters that hand these out, the walk up the parents, the shared pool, the resets and
 * the error reports. The templates in the header find an object's handlers and call the chosen
 * sending function for each of them. A sending function first narrows the event data to the type
 * its interface expects, then calls the handler.
 */
#include "ScriptApi/UI/EventSystem/EventExecution.h"

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"

namespace NuvroEngine::UI
{
namespace
{
// Data of the wrong type raises an argument error before the handler is entered. Deliver checks
// nothing beforehand, so the error arises once for each handler: with two handlers and axis data,
// two errors are logged, neither handler runs, and Execute still returns true because handlers
// were found.
void SendPointerEnter(IPointerEnterHandler* handler, BaseEventData* eventData)
{
    handler->OnPointerEnter(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendPointerExit(IPointerExitHandler* handler, BaseEventData* eventData)
{
    handler->OnPointerExit(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendPointerDown(IPointerDownHandler* handler, BaseEventData* eventData)
{
    handler->OnPointerDown(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendPointerUp(IPointerUpHandler* handler, BaseEventData* eventData)
{
    handler->OnPointerUp(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendPointerClick(IPointerClickHandler* handler, BaseEventData* eventData)
{
    handler->OnPointerClick(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendPotentialDrag(IPotentialDragHandler* handler, BaseEventData* eventData)
{
    handler->OnPotentialDrag(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendBeginDrag(IBeginDragHandler* handler, BaseEventData* eventData)
{
    handler->OnBeginDrag(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendDrag(IDragHandler* handler, BaseEventData* eventData)
{
    handler->OnDrag(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendEndDrag(IEndDragHandler* handler, BaseEventData* eventData)
{
    handler->OnEndDrag(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendDrop(IDropHandler* handler, BaseEventData* eventData)
{
    handler->OnDrop(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

void SendScroll(IScrollHandler* handler, BaseEventData* eventData)
{
    handler->OnScroll(Ref<PointerEventData>(EventExecution::ValidateEventData<PointerEventData>(eventData)));
}

// The interface takes the base type, so there is nothing to narrow or check: the handler gets
// whatever the sender passed, even null.
void SendUpdateSelected(IUpdateSelectedHandler* handler, BaseEventData* eventData)
{
    handler->OnUpdateSelected(Ref<BaseEventData>(eventData));
}

void SendSelect(ISelectHandler* handler, BaseEventData* eventData)
{
    handler->OnSelect(Ref<BaseEventData>(eventData));
}

void SendDeselect(IDeselectHandler* handler, BaseEventData* eventData)
{
    handler->OnDeselect(Ref<BaseEventData>(eventData));
}

// The one kind that needs axis data; pointer data or plain base data is refused like any other
// wrong type.
void SendMove(IMoveHandler* handler, BaseEventData* eventData)
{
    handler->OnMove(Ref<AxisEventData>(EventExecution::ValidateEventData<AxisEventData>(eventData)));
}

void SendSubmit(ISubmitHandler* handler, BaseEventData* eventData)
{
    handler->OnSubmit(Ref<BaseEventData>(eventData));
}

void SendCancel(ICancelHandler* handler, BaseEventData* eventData)
{
    handler->OnCancel(Ref<BaseEventData>(eventData));
}
// Made on first use, so a reset can be added even while static objects of other files are still
// being initialized, whatever their order.
std::vector<void (*)()>& Resets()
{
    static std::vector<void (*)()> resets;
    return resets;
}
} // namespace

// The type of the returned pointer names the handler interface, so it also settles which
// components a delivery looks for. This holds for each getter below.
EventFunction<IPointerEnterHandler> EventExecution::pointerEnterHandler()
{
    return &SendPointerEnter;
}
EventFunction<IPointerExitHandler> EventExecution::pointerExitHandler()
{
    return &SendPointerExit;
}
EventFunction<IPointerDownHandler> EventExecution::pointerDownHandler()
{
    return &SendPointerDown;
}
EventFunction<IPointerUpHandler> EventExecution::pointerUpHandler()
{
    return &SendPointerUp;
}
EventFunction<IPointerClickHandler> EventExecution::pointerClickHandler()
{
    return &SendPointerClick;
}
EventFunction<IPotentialDragHandler> EventExecution::potentialDragHandler()
{
    return &SendPotentialDrag;
}
EventFunction<IBeginDragHandler> EventExecution::beginDragHandler()
{
    return &SendBeginDrag;
}
EventFunction<IDragHandler> EventExecution::dragHandler()
{
    return &SendDrag;
}
EventFunction<IEndDragHandler> EventExecution::endDragHandler()
{
    return &SendEndDrag;
}
EventFunction<IDropHandler> EventExecution::dropHandler()
{
    return &SendDrop;
}
EventFunction<IScrollHandler> EventExecution::scrollHandler()
{
    return &SendScroll;
}
EventFunction<IUpdateSelectedHandler> EventExecution::updateSelectedHandler()
{
    return &SendUpdateSelected;
}
EventFunction<ISelectHandler> EventExecution::selectHandler()
{
    return &SendSelect;
}
EventFunction<IDeselectHandler> EventExecution::deselectHandler()
{
    return &SendDeselect;
}
EventFunction<IMoveHandler> EventExecution::moveHandler()
{
    return &SendMove;
}
EventFunction<ISubmitHandler> EventExecution::submitHandler()
{
    return &SendSubmit;
}
EventFunction<ICancelHandler> EventExecution::cancelHandler()
{
    return &SendCancel;
}

void EventExecution::GetEventChain(Ref<NuvroEngine::GameObject> root, TransformList* eventChain)
{
    // Cleared before the root is checked, so a list used before comes back empty for a missing
    // root rather than with its old chain.
    eventChain->Clear();
    if (root == nullptr)
        return;
    // The root comes first and the topmost parent last: for C below B below A the chain is C, B,
    // A.
    for (Ref<NuvroEngine::Transform> t = root->transform(); t != nullptr; t = t->parent())
        eventChain->Add(t);
}

// The pool is given no actions of its own and so does not empty a list. One returned other than
// through ReleaseHandlerList would bring its old components to the next borrower.
ObjectPool<EventExecution::ComponentList>& EventExecution::HandlerListPool()
{
    static ObjectPool<ComponentList> pool(nullptr, nullptr);
    return pool;
}

// Duplicates are not filtered out: a function added twice runs twice in each reset.
void EventDeliveryState::AddReset(void (*reset)())
{
    Resets().push_back(reset);
}

// The functions stay registered, so later resets run them again.
void EventDeliveryState::ResetAll()
{
    for (void (*reset)() : Resets())
        reset();
    depth = 0;
}

void EventExecution::ResetForTests()
{
    EventDeliveryState::ResetAll();
    HandlerListPool().Reset();
    // GetEventList borrows its temporary component lists from this pool.
    ListPool<Ref<NuvroEngine::Component>>::ResetForTests();
    ListPool<Ref<NuvroEngine::Transform>>::ResetForTests();
}

// Must not return: ValidateEventData would go on to hand its caller a null pointer. Missing data
// is reported as "null", since it has no class to name.
void EventExecution::RaiseInvalidEventData(BaseEventData* data, ScriptRuntime::Class* expected)
{
    const std::string actual = data != nullptr ? ScriptRuntime::GetObjectClass(data)->FullName() : std::string("null");
    ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Invalid type: " + actual + " passed to event expecting " + expected->FullName());
}

// The exception is created only to be logged, not raised, so Deliver goes on to the next handler
// after a component that does not fit the kind.
void EventExecution::LogWrongHandler(NuvroEngine::Component* component, const char* expected)
{
    const std::string received = component != nullptr ? ScriptRuntime::GetObjectClass(component)->FullName() : std::string("null");
    NuvroEngine::Debug::LogException(ScriptRuntime::CreateCorlibException(
        "System", "Exception", std::string("Type ") + expected + " expected " + received + " received."));
}

void EventExecution::LogHandlerError(const ScriptRuntime::ScriptException& exception)
{
    // Unwraps the script's own exception object, so the log gets that one and not the C++ carrier.
    // The cast is unchecked and relies on the carried object being a System::Exception.
    NuvroEngine::Debug::LogException(Ref<System::Exception>(static_cast<System::Exception*>(exception.GetException())));
}
} // namespace NuvroEngine::UI
