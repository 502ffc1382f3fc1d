#include "Modules/XR/VR/Bindings/XRTrackingEventBindings.h"

#include "Modules/XR/XRTrackingEvents.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

namespace
{
class ScriptTrackingEventReceiver final : public XRTrackingEventReceiver
{
public:
    void ReceiveTrackingEvent(const XRTrackingEvent& event) override
    {
        // The class is looked up without complaint before the cache that insists on its
        // method: a run without the XR module has nobody to tell.
        if (!ScriptRuntime::IsInitialized() || Scripting::FindClassInAssembly("NuvroEngine.XRModule.dll", "NuvroEngine.XR", "InputTracking") == nullptr)
            return;
        ScriptingMethodPtr method = GetXRScriptingClasses().inputTracking_InvokeTrackingEvent;
        if (method == nullptr)
            return;
        ScriptMethodCall call(method);
        call.AddEnum(event.eventType);
        call.AddEnum(event.nodeType);
        call.AddInt64(static_cast<int64_t>(event.deviceHandle));
        call.AddBool(event.tracked);
        // A raised exception (an unknown event type, a failing listener) is logged; the
        // next event still goes out.
        InvokeCachedMethod(call, nullptr);
    }
};

ScriptTrackingEventReceiver s_Receiver;

struct ReceiverInstaller
{
    ReceiverInstaller() { InstallXRTrackingEventReceiver(); }
} s_ReceiverInstaller;
} // namespace

void InstallXRTrackingEventReceiver()
{
    SetXRTrackingEventReceiver(&s_Receiver);
}
