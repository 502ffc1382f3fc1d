/*
 * Keeps the script-side lists of subsystem descriptors and instances, and ties the integrated ones
 * to their native counterparts through m_Ptr. The engine's calls, registered by name at the end,
 * attach an object and list it, and later detach it by setting m_Ptr to null, so that a script
 * still holding the object does not keep an old pointer. Integrated and standalone objects have
 * separate lists, which the functions reach through accessors that make them on first use.
 * Standalone descriptors are also reported to analytics when they are added.
 */
#include "ScriptApi/XRModule/SubsystemManager.h"

#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/XRModule/IntegratedSubsystemCalls.h"
#include "ScriptApi/Calls/XRModule/SubsystemManagerCalls.h"

namespace NuvroEngine::Experimental
{
namespace
{
using ScriptRuntime::ScriptCall;
ScriptCall<IntegratedSubsystemCalls::SetHandle> s_SubsystemSetHandle;
ScriptCall<SubsystemManagerCalls::ReportSingleSubsystemAnalytics> s_SubsystemReportAnalytics;
ScriptCall<SubsystemManagerCalls::StaticConstructScriptingClassMap> s_SubsystemConstructClassMap;

template<typename T>
using ScriptList = System::Collections::Generic::List<ScriptRuntime::Ref<T>>;

// Each registry's lists, made empty on first use in a run.
template<typename T>
ScriptList<T>& ListOf(ScriptRuntime::RunObject<ScriptList<T>>& slot)
{
    return *slot.GetOrMake([] { return ScriptRuntime::New<ScriptList<T>>(); });
}
ScriptRuntime::RunObject<ScriptList<IntegratedSubsystemDescriptor>> s_IntegratedDescriptors;
ScriptRuntime::RunObject<ScriptList<SubsystemDescriptor>> s_StandaloneDescriptors;
ScriptRuntime::RunObject<ScriptList<IntegratedSubsystem>> s_IntegratedInstances;
ScriptRuntime::RunObject<ScriptList<ScriptRuntime::Object>> s_StandaloneInstances;

// The entry as a subsystem; anything else in the list raises InvalidCastException.
IntegratedSubsystem& AsSubsystem(const ScriptRuntime::Ref<IntegratedSubsystem>& entry)
{
    // Null is tested first because the class lookup needs an object, and because it raises a
    // different exception from an entry of the wrong class.
    if (entry.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // The entry's C++ type does not prove what the object is, so its runtime class is tested
    // before a caller touches m_Ptr.
    if (!ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(entry.Get()), ScriptRuntime::ClassOf<IntegratedSubsystem>()))
        ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
    return *entry.Get();
}
} // namespace

void IntegratedSubsystem::SetHandle(IntegratedSubsystem* subsystem)
{
    // The receiver and the argument are passed separately; Internal_InitializeManagedInstance
    // gives the same object as both.
    s_SubsystemSetHandle(this, subsystem);
}

void SubsystemManager::StaticConstructor()
{
    // Has no effect on the lists in this namespace; all it does is ask the engine to construct its
    // class map.
    StaticConstructScriptingClassMap();
}

void SubsystemManager::ReportSingleSubsystemAnalytics(ScriptRuntime::Ref<System::String> id)
{
    s_SubsystemReportAnalytics(id.Get());
}

void SubsystemManager::StaticConstructScriptingClassMap()
{
    s_SubsystemConstructClassMap();
}

void Internal_SubsystemInstances::Internal_InitializeManagedInstance(void* pointer, IntegratedSubsystem* instance)
{
    // The order matters: the object already carries its native pointer when SetHandle calls the
    // engine, and it is listed only after that call has returned. If the call raises, the instance
    // stays out of the list.
    instance->m_Ptr = pointer;
    instance->SetHandle(instance);
    integratedInstances().Add(ScriptRuntime::Ref<IntegratedSubsystem>(instance));
}

void Internal_SubsystemInstances::Internal_ClearManagedInstances()
{
    ScriptList<IntegratedSubsystem>& instances = integratedInstances();
    // Instances are detached while the list can still reach them, and the list is emptied
    // afterwards. A null entry or one of the wrong class raises from AsSubsystem, which leaves the
    // entries before it detached and both lists still filled.
    for (int32_t i = 0; i < instances.Count(); ++i)
        AsSubsystem(instances[i]).m_Ptr = nullptr;
    instances.Clear();
    // Standalone entries are held as plain objects with no m_Ptr to reset, so emptying the list is
    // enough.
    standaloneInstances().Clear();
}

void Internal_SubsystemInstances::Internal_RemoveInstanceByPtr(void* pointer)
{
    // Every entry on the pointer leaves before any is detached, so an instance listed
    // twice leaves twice.
    ScriptList<IntegratedSubsystem>& instances = integratedInstances();
    // Holds the matches after they have left the list, so that they can still be detached at the
    // end.
    std::vector<ScriptRuntime::Ref<IntegratedSubsystem>> removed;
    // Walking from the end means RemoveAt shifts only entries that were already examined. With
    // pointers p, q, p the loop removes index 2, keeps index 1 and removes index 0, leaving the
    // entry on q. If nothing matches, the list is unchanged.
    for (int32_t i = instances.Count() - 1; i >= 0; --i)
    {
        if (AsSubsystem(instances[i]).m_Ptr != pointer)
            continue;
        removed.push_back(instances[i]);
        instances.RemoveAt(i);
    }
    // Resetting m_Ptr inside the loop above would break the match for a second listing of the same
    // object: its pointer would already be null, and for any other pointer that entry would stay
    // behind.
    for (const ScriptRuntime::Ref<IntegratedSubsystem>& instance : removed)
        instance->m_Ptr = nullptr;
}

ScriptList<IntegratedSubsystem>& Internal_SubsystemInstances::integratedInstances()
{
    // The list comes back by reference, so what callers add or remove changes the shared list
    // itself.
    return ListOf(s_IntegratedInstances);
}

ScriptList<ScriptRuntime::Object>& Internal_SubsystemInstances::standaloneInstances()
{
    return ListOf(s_StandaloneInstances);
}

bool Internal_SubsystemDescriptors::Internal_AddDescriptor(SubsystemDescriptor* descriptor)
{
    ScriptList<SubsystemDescriptor>& descriptors = standaloneDescriptors();
    // Duplicates are found by object identity, not by id: two descriptors with equal ids are both
    // added, while the same object given again returns false and is not reported a second time.
    for (int32_t i = 0; i < descriptors.Count(); ++i)
        if (descriptors[i].Get() == descriptor)
            return false;
    descriptors.Add(ScriptRuntime::Ref<SubsystemDescriptor>(descriptor));
    if (descriptor == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Reached only for a descriptor that was just added, so one report goes out for each
    // successful addition.
    SubsystemManager::ReportSingleSubsystemAnalytics(descriptor->id);
    return true;
}

void Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(void* pointer, IntegratedSubsystemDescriptor* descriptor)
{
    // Raises before anything is changed, so a null descriptor never enters the list from here.
    if (descriptor == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    descriptor->m_Ptr = pointer;
    // Unlike Internal_AddDescriptor, this does not look for duplicates: a descriptor initialised
    // twice is listed twice and carries the later pointer.
    integratedDescriptors().Add(ScriptRuntime::Ref<IntegratedSubsystemDescriptor>(descriptor));
}

void Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors()
{
    ScriptList<IntegratedSubsystemDescriptor>& descriptors = integratedDescriptors();
    // Null entries are skipped here, whereas clearing the instances raises on them. The standalone
    // descriptors are not touched and stay listed.
    for (int32_t i = 0; i < descriptors.Count(); ++i)
        if (descriptors[i].Get() != nullptr)
            descriptors[i]->m_Ptr = nullptr;
    descriptors.Clear();
}

ScriptList<IntegratedSubsystemDescriptor>& Internal_SubsystemDescriptors::integratedDescriptors()
{
    return ListOf(s_IntegratedDescriptors);
}

ScriptList<SubsystemDescriptor>& Internal_SubsystemDescriptors::standaloneDescriptors()
{
    return ListOf(s_StandaloneDescriptors);
}
} // namespace NuvroEngine::Experimental

NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::IntegratedSubsystemDescriptor, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental",
                   "IntegratedSubsystemDescriptor")
{
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::IntegratedSubsystem, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental",
                   "IntegratedSubsystem")
{
    c.Field("m_subsystemDescriptor", &NuvroEngine::Experimental::IntegratedSubsystem::m_subsystemDescriptor);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::SubsystemManager, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental", "SubsystemManager")
{
}
namespace
{
// The engine passes native pointers as System.IntPtr values.
void InitializeManagedDescriptorCall(System::IntPtr pointer, NuvroEngine::Experimental::IntegratedSubsystemDescriptor* descriptor)
{
    // Unwraps the pointer so that the registry functions can work with a plain void*; the two
    // wrappers below do the same.
    NuvroEngine::Experimental::Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(pointer.m_value, descriptor);
}
void InitializeManagedInstanceCall(System::IntPtr pointer, NuvroEngine::Experimental::IntegratedSubsystem* instance)
{
    NuvroEngine::Experimental::Internal_SubsystemInstances::Internal_InitializeManagedInstance(pointer.m_value, instance);
}
void RemoveInstanceByPtrCall(System::IntPtr pointer)
{
    NuvroEngine::Experimental::Internal_SubsystemInstances::Internal_RemoveInstanceByPtr(pointer.m_value);
}
} // namespace

NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::SubsystemDescriptor, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental",
                   "SubsystemDescriptor")
{
    c.Field("id", &NuvroEngine::Experimental::SubsystemDescriptor::id);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::Internal_SubsystemDescriptors, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental",
                   "Internal_SubsystemDescriptors")
{
    using Descriptors = NuvroEngine::Experimental::Internal_SubsystemDescriptors;
    c.Method("Internal_AddDescriptor", &Descriptors::Internal_AddDescriptor);
    // Methods that take a native pointer are registered through the wrappers above, because their
    // C++ signature differs from the one the engine calls. The others are registered directly.
    c.Method("Internal_InitializeManagedDescriptor", &InitializeManagedDescriptorCall);
    c.Method("Internal_ClearManagedDescriptors", &Descriptors::Internal_ClearManagedDescriptors);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::Internal_SubsystemInstances, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental",
                   "Internal_SubsystemInstances")
{
    using Instances = NuvroEngine::Experimental::Internal_SubsystemInstances;
    c.Method("Internal_InitializeManagedInstance", &InitializeManagedInstanceCall);
    c.Method("Internal_ClearManagedInstances", &Instances::Internal_ClearManagedInstances);
    // Goes through its wrapper for the same reason, while Internal_ClearManagedInstances takes no
    // argument and needs none.
    c.Method("Internal_RemoveInstanceByPtr", &RemoveInstanceByPtrCall);
}
