/*
 * Lets a script object supply the samples of a continuous event. The manager looks up a factory
 * kind by script type name, the kind makes a factory for one object, and the factory makes events
 * whose collectors call that object's "Invoke". Collectors are reference counted and shared
 * between the factory's map and the events, while strong handles keep the script objects alive.
 * Rebinding swaps the script object under an existing collector, so its event need not be
 * recreated.
 */
#include "PlatformBindings/NuvroAnalytics/ContinuousEventScriptCollectors.h"

#include <cstring>
#include <vector>

#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

namespace NuvroEngine::Analytics::ContinuousEvent
{
namespace
{
// The 0 asks for the overload without parameters. A null object gives a null method, which Collect
// later turns into a zero sample.
ScriptingMethodPtr FindInvoke(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    return Scripting::GetMethodByName(Scripting::GetObjectClass(object), "Invoke", 0);
}
} // namespace

template<typename T>
CollectorScriptingObjectT<T>::CollectorScriptingObjectT(ScriptingObjectPtr object)
{
    Rebind(object);
}

template<typename T>
CollectorScriptingObjectT<T>::~CollectorScriptingObjectT()
{
    ScriptObjectHandle::Release(m_Object);
}

// Object and method change together, because the method was looked up on the old object's class
// and may not fit the new one.
template<typename T>
void CollectorScriptingObjectT<T>::Rebind(ScriptingObjectPtr object)
{
    ScriptObjectHandle::Release(m_Object);
    ScriptObjectHandle::AcquireStrong(m_Object, object);
    m_Method = FindInvoke(object);
}

template<typename T>
T CollectorScriptingObjectT<T>::Collect()
{
    ScriptingObjectPtr object = m_Object.Resolve();
    if (m_Method == nullptr || object == nullptr)
        return T();
    // A script exception is caught in the local variable and ends here as a zero sample; it does
    // not reach the caller.
    ScriptMethodCall call(object, m_Method);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = call.Invoke(&exception);
    if (exception != nullptr || result == nullptr)
        return T();
    // Only a boxed value is read, and one smaller than T (an int where a 64-bit value is
    // expected) not past its end into the box's padding.
    ScriptingClassPtr resultClass = Scripting::GetObjectClass(result);
    // For T = int64_t a boxed Int32 has 4 bytes, 4 < 8, and the sample is 0. Larger values pass,
    // and their first bytes are copied without conversion, so the script's return type should
    // match T.
    if (!Scripting::ClassIsValueType(resultClass) || Scripting::GetClassArrayElementSize(resultClass) < static_cast<int>(sizeof(T)))
        return T();
    T value;
    std::memcpy(&value, Scripting::UnboxObject(result), sizeof(T));
    return value;
}

template<typename T>
FactoryForScriptingObjectT<T>::FactoryForScriptingObjectT(ScriptingObjectPtr object)
{
    ScriptObjectHandle::AcquireStrong(m_Object, object);
}

template<typename T>
FactoryForScriptingObjectT<T>::~FactoryForScriptingObjectT()
{
    // Gives back the map's references only; a collector that an event still holds outlives the
    // factory.
    for (auto& [name, collector] : m_Collectors)
        collector->Release();
    ScriptObjectHandle::Release(m_Object);
}

// The new collector starts with the creator's reference. The map adds one if the name was free,
// and the creator's is dropped last, after the event has been given the collector. With a name
// already in use, the first collector stays in the map and the new one lives through its event
// alone.
template<typename T>
EventData* FactoryForScriptingObjectT<T>::CreateEventData(const EventDataConfig& config)
{
    auto* collector = new CollectorScriptingObjectT<T>(m_Object.Resolve());
    auto* event = new EventDataT<T>(collector);
    if (m_Collectors.emplace(config.collectorName, collector).second)
        collector->AddRef();
    collector->Release();
    return event;
}

// The factory's own object changes even if the name is unknown, so events created later use the
// new object. Of the existing collectors only the one kept under this name follows; the others
// stay on their old object.
template<typename T>
void FactoryForScriptingObjectT<T>::Rebind(const core::string& collectorName, ScriptingObjectPtr object)
{
    ScriptObjectHandle::Release(m_Object);
    ScriptObjectHandle::AcquireStrong(m_Object, object);
    auto found = m_Collectors.find(collectorName);
    if (found != m_Collectors.end())
        found->second->Rebind(object);
}

template<typename T>
Factory* ScriptingObjectTypeToFactoryT<T>::CreateFactory(ScriptingObjectPtr object)
{
    return new FactoryForScriptingObjectT<T>(object);
}

template<typename T>
void ScriptingObjectTypeToFactoryT<T>::Rebind(Factory& factory, const core::string& collectorName, ScriptingObjectPtr object)
{
    // The cast is unchecked: a factory made for another T would be treated as the wrong type.
    static_cast<FactoryForScriptingObjectT<T>&>(factory).Rebind(collectorName, object);
}

template<typename T>
void ScriptingObjectTypeToFactoryT<T>::SetHistogramThresholds(EventData& event, int32_t count, ScriptingArrayPtr values)
{
    const int32_t available = Scripting::GetArrayLength(values);
    // With 3 values in the array, a count of 5 becomes 3 and a count of -1 becomes 0. The lower
    // limit matters because a negative count cast to size_t would ask for an enormous vector.
    if (count > available)
        count = available;
    if (count < 0)
        count = 0;
    std::vector<T> copied(static_cast<size_t>(count));
    // Elements are addressed in steps of sizeof(T) and copied as raw bytes, so the script array
    // must hold values of type T.
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(&copied[static_cast<size_t>(i)], Scripting::GetArrayElementAddress(values, i, sizeof(T)), sizeof(T));
    static_cast<EventDataT<T>&>(event).SetHistogramThresholds(count, copied.data());
}

void RegisterScriptTypeFactories(Manager& manager)
{
    // Each name must stand beside the C++ type of the same size and format, since samples and
    // thresholds are copied byte by byte.
    const struct
    {
        const char* typeName;
        ScriptingObjectTypeToFactory* factory;
    } kinds[] = {
        {"System.Single", new ScriptingObjectTypeToFactoryT<float>()},
        {"System.Double", new ScriptingObjectTypeToFactoryT<double>()},
        {"System.Int32", new ScriptingObjectTypeToFactoryT<int32_t>()},
        {"System.Int64", new ScriptingObjectTypeToFactoryT<int64_t>()},
    };
    for (const auto& kind : kinds)
    {
        manager.RegisterScriptTypeFactory(kind.typeName, kind.factory);
        // Drops the creating reference once the manager has been given the factory, which leaves
        // its lifetime to the manager.
        kind.factory->Release();
    }
}

// The template bodies are in this source file and the header declares these instantiations extern,
// so other sources link to the ones made here. A further value type needs its lines here and in
// the header as well as a row in the table above.
template class CollectorScriptingObjectT<float>;
template class CollectorScriptingObjectT<double>;
template class CollectorScriptingObjectT<int32_t>;
template class CollectorScriptingObjectT<int64_t>;
template class FactoryForScriptingObjectT<float>;
template class FactoryForScriptingObjectT<double>;
template class FactoryForScriptingObjectT<int32_t>;
template class FactoryForScriptingObjectT<int64_t>;
template class ScriptingObjectTypeToFactoryT<float>;
template class ScriptingObjectTypeToFactoryT<double>;
template class ScriptingObjectTypeToFactoryT<int32_t>;
template class ScriptingObjectTypeToFactoryT<int64_t>;
} // namespace NuvroEngine::Analytics::ContinuousEvent
