#pragma once
// Continuous event collectors over script objects: each sample is the boxed result of the
// object's parameterless "Invoke" (a script delegate or any object with such a method).
// One factory kind per script value type, by its type name:
//   "System.Single" float, "System.Double" double, "System.Int32" 32-bit int,
//   "System.Int64" 64-bit int (so that large values keep all their bits).
// Main thread, like the manager.

#include <map>

#include "Modules/NuvroAnalytics/ContinuousEventManager.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"

namespace NuvroEngine::Analytics::ContinuousEvent
{
template<typename T>
class CollectorScriptingObjectT final : public CollectorT<T>
{
public:
    explicit CollectorScriptingObjectT(ScriptingObjectPtr object);
    ~CollectorScriptingObjectT() override;
    CollectorScriptingObjectT(const CollectorScriptingObjectT&) = delete;
    CollectorScriptingObjectT& operator=(const CollectorScriptingObjectT&) = delete;

    // Takes the new object and looks its "Invoke" up again.
    void Rebind(ScriptingObjectPtr object);
    // 0 when the object has no such method, the call throws, or its result is null or
    // smaller than T.
    T Collect() override;

private:
    ScriptObjectHandle m_Object;
    ScriptingMethodPtr m_Method = nullptr;
};

template<typename T>
class FactoryForScriptingObjectT final : public Factory
{
public:
    explicit FactoryForScriptingObjectT(ScriptingObjectPtr object);
    ~FactoryForScriptingObjectT() override;
    FactoryForScriptingObjectT(const FactoryForScriptingObjectT&) = delete;
    FactoryForScriptingObjectT& operator=(const FactoryForScriptingObjectT&) = delete;

    // A collector on the factory's object, kept under the config's collector name unless one
    // is kept there already.
    EventData* CreateEventData(const EventDataConfig& config) override;
    void Rebind(const core::string& collectorName, ScriptingObjectPtr object);
    ScriptingObjectPtr GetObject() const { return m_Object.Resolve(); }
    size_t CountCollectors() const { return m_Collectors.size(); }

private:
    ScriptObjectHandle m_Object;
    std::map<core::string, CollectorScriptingObjectT<T>*> m_Collectors;
};

template<typename T>
class ScriptingObjectTypeToFactoryT final : public ScriptingObjectTypeToFactory
{
public:
    Factory* CreateFactory(ScriptingObjectPtr object) override;
    // The factory must be one of this kind.
    void Rebind(Factory& factory, const core::string& collectorName, ScriptingObjectPtr object) override;
    // The event must be one of this value type; a count beyond the array's length is cut
    // to it.
    void SetHistogramThresholds(EventData& event, int32_t count, ScriptingArrayPtr values) override;
};

// Fills the manager's table of script value types.
void RegisterScriptTypeFactories(Manager& manager);

extern template class CollectorScriptingObjectT<float>;
extern template class CollectorScriptingObjectT<double>;
extern template class CollectorScriptingObjectT<int32_t>;
extern template class CollectorScriptingObjectT<int64_t>;
extern template class FactoryForScriptingObjectT<float>;
extern template class FactoryForScriptingObjectT<double>;
extern template class FactoryForScriptingObjectT<int32_t>;
extern template class FactoryForScriptingObjectT<int64_t>;
extern template class ScriptingObjectTypeToFactoryT<float>;
extern template class ScriptingObjectTypeToFactoryT<double>;
extern template class ScriptingObjectTypeToFactoryT<int32_t>;
extern template class ScriptingObjectTypeToFactoryT<int64_t>;
} // namespace NuvroEngine::Analytics::ContinuousEvent
