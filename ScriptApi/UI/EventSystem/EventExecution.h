#pragma once
// Delivery of UI events to the components that handle them. The handlers of a game object
// for a kind are its components, in component order, that implement the kind's interface
// and, when they are behaviours, are active and enabled; an object that is none or
// inactive has none. An error raised by one handler is logged and the others still run.
//
// Handler lists come from a pool and each hierarchy dispatch walks a chain list of its
// own, so a handler may send further events, also up a hierarchy, while one is delivered.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/EventSystem/EventData.h"
#include "ScriptApi/UI/EventSystem/EventInterfaces.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace NuvroEngine::UI
{
// Calls one handler's method of its kind with the event data.
template<typename T>
using EventFunction = void (*)(T* handler, BaseEventData* eventData);

class EventExecution
{
public:
    using ComponentList = System::Collections::Generic::List<Ref<NuvroEngine::Component>>;
    using TransformList = System::Collections::Generic::List<Ref<NuvroEngine::Transform>>;

    static EventFunction<IPointerEnterHandler> pointerEnterHandler();
    static EventFunction<IPointerExitHandler> pointerExitHandler();
    static EventFunction<IPointerDownHandler> pointerDownHandler();
    static EventFunction<IPointerUpHandler> pointerUpHandler();
    static EventFunction<IPointerClickHandler> pointerClickHandler();
    static EventFunction<IPotentialDragHandler> potentialDragHandler();
    static EventFunction<IBeginDragHandler> beginDragHandler();
    static EventFunction<IDragHandler> dragHandler();
    static EventFunction<IEndDragHandler> endDragHandler();
    static EventFunction<IDropHandler> dropHandler();
    static EventFunction<IScrollHandler> scrollHandler();
    static EventFunction<IUpdateSelectedHandler> updateSelectedHandler();
    static EventFunction<ISelectHandler> selectHandler();
    static EventFunction<IDeselectHandler> deselectHandler();
    static EventFunction<IMoveHandler> moveHandler();
    static EventFunction<ISubmitHandler> submitHandler();
    static EventFunction<ICancelHandler> cancelHandler();

    // The event data as TData; other data raises an argument error naming both types.
    template<typename TData>
    static TData* ValidateEventData(BaseEventData* data)
    {
        auto* typed = dynamic_cast<TData*>(data);
        if (typed == nullptr)
            RaiseInvalidEventData(data, ScriptRuntime::ClassOf<TData>());
        return typed;
    }

    // The root's transform, then each parent up to the top; empty for a root that is none.
    static void GetEventChain(Ref<NuvroEngine::GameObject> root, TransformList* eventChain);

    template<typename T>
    static bool ShouldSendToComponent(NuvroEngine::Component* component)
    {
        if (dynamic_cast<T*>(component) == nullptr)
            return false;
        if (auto* behaviour = dynamic_cast<NuvroEngine::Behaviour*>(component))
            return behaviour->isActiveAndEnabled();
        return true;
    }

    template<typename T>
    static void GetEventList(NuvroEngine::GameObject* gameObject, ComponentList* results)
    {
        if (results == nullptr)
            ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Results array is null\nParameter name: results");
        if (gameObject == nullptr || gameObject->m_CachedPtr == nullptr || !gameObject->activeInHierarchy())
            return;
        ScriptRuntime::Ref<ComponentList> components = ListPool<Ref<NuvroEngine::Component>>::Get();
        gameObject->GetComponents<NuvroEngine::Component>(components);
        for (int32_t i = 0; i < components->Count(); ++i)
            if (ShouldSendToComponent<T>((*components.Get())[i].Get()))
                results->Add((*components.Get())[i]);
        ListPool<Ref<NuvroEngine::Component>>::Release(std::move(components));
    }

    template<typename T>
    static bool CanHandleEvent(NuvroEngine::GameObject* gameObject)
    {
        ScriptRuntime::Ref<ComponentList> handlers = HandlerListPool().Get();
        GetEventList<T>(gameObject, handlers.Get());
        const bool any = handlers->Count() > 0;
        HandlerListPool().Release(std::move(handlers));
        return any;
    }

    // The first object from the root up that has a handler of the kind; none when none has.
    template<typename T>
    static Ref<NuvroEngine::GameObject> GetEventHandler(Ref<NuvroEngine::GameObject> root)
    {
        if (root == nullptr)
            return nullptr;
        for (Ref<NuvroEngine::Transform> t = root->transform(); t != nullptr; t = t->parent())
        {
            Ref<NuvroEngine::GameObject> gameObject = t->gameObject();
            if (CanHandleEvent<T>(gameObject.Get()))
                return gameObject;
        }
        return nullptr;
    }

    // Delivers to every handler of the target; true when there was at least one.
    template<typename T>
    static bool Execute(Ref<NuvroEngine::GameObject> target, Ref<BaseEventData> eventData, EventFunction<T> functor)
    {
        ScriptRuntime::Ref<ComponentList> handlers = HandlerListPool().Get();
        GetEventList<T>(target.Get(), handlers.Get());
        const int32_t count = handlers->Count();
        for (int32_t i = 0; i < count; ++i)
        {
            NuvroEngine::Component* component = (*handlers.Get())[i].Get();
            T* handler = dynamic_cast<T*>(component);
            if (handler == nullptr)
            {
                LogWrongHandler(component, T::kTypeName);
                continue;
            }
            try
            {
                functor(handler, eventData.Get());
            }
            catch (const ScriptRuntime::ScriptException& exception)
            {
                LogHandlerError(exception);
            }
        }
        HandlerListPool().Release(std::move(handlers));
        return count > 0;
    }

    // Delivers along the root's chain and stops at the first object that had a handler,
    // which is returned; none when no object had one.
    template<typename T>
    static Ref<NuvroEngine::GameObject> ExecuteHierarchy(Ref<NuvroEngine::GameObject> root, Ref<BaseEventData> eventData, EventFunction<T> callbackFunction)
    {
        ScriptRuntime::Ref<TransformList> chain = ListPool<Ref<NuvroEngine::Transform>>::Get();
        GetEventChain(root, chain.Get());
        Ref<NuvroEngine::GameObject> handled;
        for (int32_t i = 0; i < chain->Count(); ++i)
        {
            Ref<NuvroEngine::GameObject> gameObject = (*chain.Get())[i]->gameObject();
            if (Execute<T>(gameObject, eventData, callbackFunction))
            {
                handled = std::move(gameObject);
                break;
            }
        }
        ListPool<Ref<NuvroEngine::Transform>>::Release(std::move(chain));
        return handled;
    }

    static ObjectPool<ComponentList>& HandlerListPool();
    // The pools hold script lists: tests reset them before the runtime stops.
    static void ResetForTests();

private:
    [[noreturn]] static void RaiseInvalidEventData(BaseEventData* data, ScriptRuntime::Class* expected);
    static void LogWrongHandler(NuvroEngine::Component* component, const char* expected);
    static void LogHandlerError(const ScriptRuntime::ScriptException& exception);
};
} // namespace NuvroEngine::UI
