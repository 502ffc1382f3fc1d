#pragma once
// The script side of the XR subsystem registry: a script subsystem stands for a native one
// whose pointer it holds (0 when detached); the manager reports subsystems to analytics
// and has the engine build its map of subsystem classes before its first use. The engine
// fills and empties the two registries of descriptors and instances by name when it
// (re)loads its subsystems; descriptors written in script join the standalone list.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::Experimental
{
class IntegratedSubsystemDescriptor : public ScriptRuntime::Object
{
public:
    void* m_Ptr = nullptr;
};

class IntegratedSubsystem : public ScriptRuntime::Object
{
public:
    // The native subsystem; the engine reads it as the call's self pointer.
    void* m_Ptr = nullptr;
    ScriptRuntime::Ref<IntegratedSubsystemDescriptor> m_subsystemDescriptor;

    // Gives the native subsystem a weak handle on `subsystem`; a detached subsystem
    // raises ArgumentNullException.
    void SetHandle(IntegratedSubsystem* subsystem);
};

class SubsystemManager : public ScriptRuntime::Object
{
public:
    // The class initialisation: the engine builds its class map first.
    static void StaticConstructor();
    static void ReportSingleSubsystemAnalytics(ScriptRuntime::Ref<System::String> id);
    static void StaticConstructScriptingClassMap();
};

// A descriptor defined by script code rather than by a native plug-in.
class SubsystemDescriptor : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> id;
};

class Internal_SubsystemDescriptors : public ScriptRuntime::Object
{
public:
    template<typename T>
    using List = System::Collections::Generic::List<ScriptRuntime::Ref<T>>;

    // False, and nothing reported, for a descriptor already in the standalone list.
    static bool Internal_AddDescriptor(SubsystemDescriptor* descriptor);
    static void Internal_InitializeManagedDescriptor(void* pointer, IntegratedSubsystemDescriptor* descriptor);
    // Detaches every integrated descriptor, then empties their list; standalone ones stay.
    static void Internal_ClearManagedDescriptors();

    static List<IntegratedSubsystemDescriptor>& integratedDescriptors();
    static List<SubsystemDescriptor>& standaloneDescriptors();
};

class Internal_SubsystemInstances : public ScriptRuntime::Object
{
public:
    template<typename T>
    using List = System::Collections::Generic::List<ScriptRuntime::Ref<T>>;

    // Attaches the script subsystem to its native one, binds them both ways and lists it.
    static void Internal_InitializeManagedInstance(void* pointer, IntegratedSubsystem* instance);
    // Detaches every integrated instance, then empties both lists.
    static void Internal_ClearManagedInstances();
    // Detaches and unlists every integrated instance on this native subsystem.
    static void Internal_RemoveInstanceByPtr(void* pointer);

    static List<IntegratedSubsystem>& integratedInstances();
    static List<ScriptRuntime::Object>& standaloneInstances();
};
} // namespace NuvroEngine::Experimental
