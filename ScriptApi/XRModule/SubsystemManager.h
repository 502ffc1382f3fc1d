#pragma once
// The script side of the XR subsystem registry: a script subsystem stands for a native one
// whose pointer it holds (0 when detached); the manager reports subsystems to analytics
// and has the engine build its map of subsystem classes before its first use.

#include <cstdint>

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

class Internal_SubsystemInstances : public ScriptRuntime::Object
{
public:
    // Attaches the script subsystem to its native one and binds them both ways.
    static void Internal_InitializeManagedInstance(void* pointer, IntegratedSubsystem* instance);
};
} // namespace NuvroEngine::Experimental
