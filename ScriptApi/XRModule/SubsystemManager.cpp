#include "ScriptApi/XRModule/SubsystemManager.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Experimental
{
namespace
{
using ScriptRuntime::InternalCall;
InternalCall<void(ScriptRuntime::Object*, ScriptRuntime::Object*)> s_SubsystemSetHandle(
    "NuvroEngine.Experimental.IntegratedSubsystem::SetHandle(NuvroEngine.Experimental.IntegratedSubsystem)");
InternalCall<void(ScriptRuntime::Object*)> s_SubsystemReportAnalytics("NuvroEngine.Experimental.SubsystemManager::ReportSingleSubsystemAnalytics(System.String)");
InternalCall<void()> s_SubsystemConstructClassMap("NuvroEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap()");
} // namespace

void IntegratedSubsystem::SetHandle(IntegratedSubsystem* subsystem)
{
    s_SubsystemSetHandle(this, subsystem);
}

void SubsystemManager::StaticConstructor()
{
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
    instance->m_Ptr = pointer;
    instance->SetHandle(instance);
}
} // namespace NuvroEngine::Experimental

NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::IntegratedSubsystemDescriptor, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental",
                   "IntegratedSubsystemDescriptor")
{
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::IntegratedSubsystem, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental",
                   "IntegratedSubsystem")
{
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::SubsystemManager, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental", "SubsystemManager")
{
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::Internal_SubsystemInstances, ScriptRuntime::Object, "NuvroEngine.XRModule.dll", "NuvroEngine.Experimental",
                   "Internal_SubsystemInstances")
{
}
