#pragma once
// Delivery of UI events to the components that handle them. The handlers of a game object
// for a kind are its components, in component order, that implement the kind's interface
// and, when they are behaviours, are active and enabled; an object that is none or
// inactive has none. An error raised by one handler is logged and the others still run.
//
// Deliveries read each object's handlers from a cache that is found again whenever the
// engine's structure changed, so a handler may change it and send further events, also up
// a hierarchy, while one is delivered.

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/EventSystem/EventData.h"
#include "ScriptApi/UI/EventSystem/EventHandlerCache.h"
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
        // Data of exactly the class asked for, as most is, needs no search of its bases.
        if (data != nullptr && &typeid(*data) == &typeid(TData))
            return static_cast<TData*>(data);
        auto* typed = dynamic_cast<TData*>(data);
        if (typed == nullptr)
            RaiseInvalidEventData(data, ScriptRuntime::ClassOf<TData>());
        return typed;
    }

    // The root's transform, then each parent up to the top; empty for a root that is none.
    static void GetEventChain(Ref<NuvroEngine::GameObject> root, TransformList* eventChain);

    // The component as a handler of kind T; null when it is none.
    template<typename T>
    static T* HandlerOf(NuvroEngine::Component* component)
    {
        if (component == nullptr)
            return nullptr;
        const HandlerShape shape = ShapeOf<T>(component);
        return shape.handles ? reinterpret_cast<T*>(reinterpret_cast<char*>(component) + shape.offset) : nullptr;
    }

    template<typename T>
    static bool ShouldSendToComponent(NuvroEngine::Component* component)
    {
        if (component == nullptr)
            return false;
        const HandlerShape shape = ShapeOf<T>(component);
        if (!shape.handles)
            return false;
        if (shape.behaviour)
            return static_cast<NuvroEngine::Behaviour*>(component)->isActiveAndEnabled();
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
        ReleaseHandlerList(std::move(handlers));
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
    static bool Execute(const Ref<NuvroEngine::GameObject>& target, const Ref<BaseEventData>& eventData, EventFunction<T> functor)
    {
        return ExecuteOn<T>(target.Get(), eventData.Get(), functor);
    }

    // Execute for a target and data the caller holds. The handlers are all found before
    // the first is called, so what a handler changes decides nothing of this delivery.
    template<typename T>
    static bool ExecuteOn(NuvroEngine::GameObject* target, BaseEventData* eventData, EventFunction<T> functor)
    {
        if (target == nullptr)
            return false;
        EventDeliveryScope delivery;
        auto& handlers = EventHandlerCache<T>::Current();
        return Deliver<T>(CachedHandlersOf<T>(handlers, target), eventData, functor);
    }

    // Delivers along the root's chain and stops at the first object that had a handler,
    // which is returned; none when no object had one. Until that object no handler runs,
    // so the chain is the one the root had when the dispatch began, and the root's entry
    // keeps the entry of that object while the structure stays.
    template<typename T>
    static Ref<NuvroEngine::GameObject> ExecuteHierarchy(const Ref<NuvroEngine::GameObject>& root, const Ref<BaseEventData>& eventData,
                                                         EventFunction<T> callbackFunction)
    {
        // A game object is destroyed once its native object is gone.
        if (root.Get() == nullptr || root.Get()->m_CachedPtr == nullptr)
            return nullptr;
        EventDeliveryScope delivery;
        // The walk goes from transform to parent transform, as the chain is made of
        // transforms; the root's own is looked up when its entry is first walked from.
        // No handler runs before the walk ends, so the structure it reads stays as it was.
        auto& handlers = EventHandlerCache<T>::Current();
        typename EventHandlerCache<T>::Entry& first = CachedHandlersOf<T>(handlers, root.Get());
        if (!first.handlingKnown)
        {
            typename EventHandlerCache<T>::Entry* entry = &first;
            NuvroEngine::Transform* transform = nullptr;
            while (entry->handlers.empty())
            {
                EventHandlerCache<T>::FindParent(*entry, transform);
                // The walk goes on past a destroyed object to its transform's parent.
                if (entry->parent.Get() == nullptr)
                {
                    entry = nullptr;
                    break;
                }
                transform = entry->parentTransform.Get();
                entry = &CachedHandlersOf<T>(handlers, entry->parent.Get());
            }
            first.handling = entry;
            first.handlingKnown = true;
        }
        if (first.handling == nullptr)
            return nullptr;
        Deliver<T>(*first.handling, eventData.Get(), callbackFunction);
        return first.handling->gameObject;
    }

    // Lists handed out are empty; give them back through ReleaseHandlerList.
    static ObjectPool<ComponentList>& HandlerListPool();
    // Empties the list and returns it to the pool. Emptied here rather than by the pool's
    // release action, which takes the list through a delegate call with a counted copy.
    static void ReleaseHandlerList(ScriptRuntime::Ref<ComponentList>&& list)
    {
        list->Clear();
        HandlerListPool().Release(std::move(list));
    }
    // The pools hold script lists: tests reset them before the runtime stops.
    static void ResetForTests();

private:
    // The object's handlers of kind T under the engine's current structure.
    template<typename T>
    static typename EventHandlerCache<T>::Entry& CachedHandlersOf(typename EventHandlerCache<T>::Table& handlers, NuvroEngine::GameObject* gameObject)
    {
        return handlers.Find(gameObject, [gameObject](typename EventHandlerCache<T>::Entry& entry) {
            ScriptRuntime::Ref<ComponentList> found = HandlerListPool().Get();
            CollectHandlers<T>(gameObject, found);
            const int32_t count = found->Count();
            entry.components.reserve(static_cast<size_t>(count));
            entry.handlers.reserve(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
            {
                entry.components.push_back((*found.Get())[i]);
                entry.handlers.push_back(HandlerOf<T>(entry.components.back().Get()));
            }
            ReleaseHandlerList(std::move(found));
        });
    }

    // Calls every handler of the entry; true when it has any. The entry stays whole
    // while they run, whatever they change.
    template<typename T>
    static bool Deliver(const typename EventHandlerCache<T>::Entry& entry, BaseEventData* eventData, EventFunction<T> functor)
    {
        const size_t count = entry.handlers.size();
        for (size_t i = 0; i < count; ++i)
        {
            T* handler = entry.handlers[i];
            if (handler == nullptr)
            {
                LogWrongHandler(entry.components[i].Get(), T::kTypeName);
                continue;
            }
            try
            {
                functor(handler, eventData);
            }
            catch (const ScriptRuntime::ScriptException& exception)
            {
                LogHandlerError(exception);
            }
        }
        return count > 0;
    }

    // GetEventList into the list itself: the object's components are fetched into it and
    // those that do not count are dropped in place, sparing a second list and a copy of
    // every handler reference.
    template<typename T>
    static void CollectHandlers(NuvroEngine::GameObject* gameObject, const ScriptRuntime::Ref<ComponentList>& list)
    {
        if (gameObject == nullptr || gameObject->m_CachedPtr == nullptr || !gameObject->activeInHierarchy())
            return;
        gameObject->GetComponents<NuvroEngine::Component>(list);
        ComponentList& components = *list.Get();
        const int32_t count = components.Count();
        int32_t kept = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!ShouldSendToComponent<T>(components[i].Get()))
                continue;
            if (kept != i)
                components[kept] = std::move(components[i]);
            ++kept;
        }
        while (components.Count() > kept)
            components.RemoveAt(components.Count() - 1);
    }

    // What a component's class is to deliveries of one kind: whether it handles the kind,
    // where its handler part lies within the object, and whether it is a behaviour. A
    // class's layout is fixed, so this is found once per class with dynamic casts, which
    // cost most of a delivery when made for every component of every object reached.
    struct HandlerShape
    {
        bool handles = false;
        bool behaviour = false;
        std::ptrdiff_t offset = 0;
    };
    // Main thread only, as every delivery is.
    template<typename T>
    static HandlerShape ShapeOf(NuvroEngine::Component* component)
    {
        // The classes met lately, in slots chosen by their type record's address, answer
        // without a hashed look-up; a class whose slot holds another goes to the map.
        struct RecentShape
        {
            const std::type_info* type = nullptr;
            HandlerShape shape;
        };
        static RecentShape recent[kRecentShapeSlots];
        const std::type_info* type = &typeid(*component);
        RecentShape& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kRecentShapeSlots];
        if (slot.type != type)
            slot = RecentShape{type, FindShape<T>(component, type)};
        return slot.shape;
    }
    template<typename T>
    static HandlerShape FindShape(NuvroEngine::Component* component, const std::type_info* type)
    {
        // Keyed by the class's type record itself: its name is not hashed on every look-up.
        static std::unordered_map<const std::type_info*, HandlerShape> shapes;
        auto found = shapes.find(type);
        if (found != shapes.end())
            return found->second;
        HandlerShape shape;
        if (T* handler = dynamic_cast<T*>(component))
        {
            shape.handles = true;
            shape.offset = reinterpret_cast<char*>(handler) - reinterpret_cast<char*>(component);
        }
        shape.behaviour = dynamic_cast<NuvroEngine::Behaviour*>(component) != nullptr;
        shapes.emplace(type, shape);
        return shape;
    }
    static constexpr std::uintptr_t kRecentShapeSlots = 32;

    [[noreturn]] static void RaiseInvalidEventData(BaseEventData* data, ScriptRuntime::Class* expected);
    static void LogWrongHandler(NuvroEngine::Component* component, const char* expected);
    static void LogHandlerError(const ScriptRuntime::ScriptException& exception);
};
} // namespace NuvroEngine::UI
