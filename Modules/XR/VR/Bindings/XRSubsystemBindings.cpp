#include "Modules/XR/VR/Bindings/XRSubsystemBindings.h"

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Modules/XR/VR/XRSubsystemManager.h"
#include "ScriptApi/Calls/XRModule/IntegratedSubsystemCalls.h"
#include "ScriptApi/Calls/XRModule/SubsystemManagerCalls.h"

namespace
{
void SubsystemManager_ReportSingleSubsystemAnalytics(ScriptingStringPtr id)
{
    ScriptStringArgument text(id);
    GetXRScriptSubsystemManager().ReportSingleSubsystemAnalytics(text.GetString().c_str());
}

// The script side's class map, then its descriptor objects made anew from the manager's.
void SubsystemManager_StaticConstructScriptingClassMap()
{
    GetXRScriptSubsystemManager().BuildScriptingClassMap();
    GetXRSubsystemManager().CreateManagedDescriptors();
}

// The script subsystem's first field (m_Ptr, where engine wrappers keep their native
// pointer) holds its native peer, the instance's XRSubsystem part; the peer holds its
// script object weakly, so the script side's collection decides the object's life.
void IntegratedSubsystem_SetHandle(ScriptingObjectPtr self, ScriptingObjectPtr scriptObject)
{
    XRSubsystem& subsystem = Scripting::RequireSelf(static_cast<XRSubsystem*>(Scripting::GetCachedPtr(self)));
    ScriptObjectHandle& handle = subsystem.GetScriptObject();
    ScriptObjectHandle::Release(handle);
    ScriptObjectHandle::AcquireWeak(handle, scriptObject);
}

struct XRSubsystemCallsRegistrar
{
    XRSubsystemCallsRegistrar() { AddInternalCallRegistrar(&RegisterXRSubsystemInternalCalls); }
} s_XRSubsystemCallsRegistrar;
} // namespace

void RegisterXRSubsystemInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(SubsystemManagerCalls, NUVRO_SUBSYSTEM_MANAGER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(IntegratedSubsystemCalls, NUVRO_INTEGRATED_SUBSYSTEM_CALLS);
}
