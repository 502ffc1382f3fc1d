// What the immediate-mode GUI adds to the player: its module, whose load makes the GUI
// driver and its display states and fills the hook tables through which the driver
// reaches the script side (the GUI utility's begin, end and capture methods, the
// behaviours' OnGUI methods and window functions, the target-display attribute, the
// master event, the real time of input, the mouse-event sender's moved mark) and
// gives the script host the script style class; its unload takes all of it down again. The GUI's internal calls register themselves with the script runtime.

#include "PlatformBindings/IMGUI/IMGUIRegistration.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ScriptBindings/CoreModuleScriptClasses.h"
#include "Runtime/ScriptBindings/CoreModuleScriptInvokers.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptInvokers.h"
#include "Runtime/ScriptBindings/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
namespace GUIProxy = Scripting::NuvroEngine::GUIProxy;
namespace GUIUtilityProxy = Scripting::NuvroEngine::GUIUtilityProxy;
namespace EventProxy = Scripting::NuvroEngine::EventProxy;
namespace GUITargetAttributeProxy = Scripting::NuvroEngine::GUITargetAttributeProxy;

ModuleDescriptor s_IMGUIModule = {"IMGUI", false};

NovaBehaviour* FindNovaBehaviour(int32_t instanceID) { return dynamic_cast<NovaBehaviour*>(Object::IDToPointer(instanceID)); }

// The driver's list holds script behaviours only: they are the ones with OnGUI methods.
class NovaGUIBehaviourAccess : public IGUIBehaviourAccess
{
public:
    int32_t GetInstanceID(Behaviour& behaviour) override { return behaviour.GetInstanceID(); }
    Behaviour* FindBehaviour(int32_t instanceID) override { return FindNovaBehaviour(instanceID); }
    int32_t GetDisplayMask(Behaviour& behaviour) override
    {
        const NovaBehaviour* script = dynamic_cast<const NovaBehaviour*>(&behaviour);
        return script != nullptr ? script->GetGUIDisplayMask() : 1;
    }
    bool UsesGUILayout(Behaviour& behaviour) override
    {
        const NovaBehaviour* script = dynamic_cast<const NovaBehaviour*>(&behaviour);
        return script == nullptr || script->GetUseGUILayout();
    }
    bool DoGUI(Behaviour& behaviour, int32_t layout, int32_t skinMode, int32_t displayIndex) override
    {
        NovaBehaviour* script = dynamic_cast<NovaBehaviour*>(&behaviour);
        return script != nullptr && script->DoGUI(layout, skinMode, displayIndex);
    }
    ObjectGUIState& GetControls(Behaviour& behaviour) override { return GetIMGUIModule()->GetControls(behaviour.GetInstanceID()); }
};

NovaGUIBehaviourAccess s_BehaviourAccess;

void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layout) { GUIUtilityProxy::BeginGUI(skinMode, instanceID, layout); }
void EndGUI(int32_t layout) { GUIUtilityProxy::EndGUI(layout); }

// The exception comes back to the module, which decides whether it is logged.
ScriptingExceptionPtr InvokeOnGUI(ScriptingMethodPtr method, int32_t instanceID)
{
    NovaBehaviour* behaviour = FindNovaBehaviour(instanceID);
    if (behaviour == nullptr || method == nullptr)
        return nullptr;
    ScriptMethodCall call(behaviour->GetInstance(), method);
    call.logExceptions = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    return exception;
}

bool EndGUIFromException(ScriptingExceptionPtr exception) { return GUIUtilityProxy::EndGUIFromException(exception); }
void LogGUIException(ScriptingExceptionPtr exception, int32_t instanceID) { Scripting::LogException(exception, instanceID, nullptr, true); }

// Capture changes swallow what the script side throws; a changed mark logs it.
void TakeCapture()
{
    ScriptingExceptionPtr ignored = nullptr;
    GUIUtilityProxy::TakeCapture(&ignored);
}
void RemoveCapture()
{
    ScriptingExceptionPtr ignored = nullptr;
    GUIUtilityProxy::RemoveCapture(&ignored);
}
void MarkGUIChanged() { GUIUtilityProxy::MarkGUIChanged(); }

// Without the GUI's script assembly there is no attribute to read: every display mask is 1.
bool GetGUITargetDisplays(ScriptingClassPtr klass, int32_t& mask)
{
    if (GetIMGUIScriptingClasses().guiTargetAttribute_GetGUITargetAttrValue == nullptr)
        return false;
    ScriptingExceptionPtr exception = nullptr;
    mask = GUITargetAttributeProxy::GetGUITargetAttrValue(Scripting::GetClassTypeObject(klass), "OnGUI", &exception);
    return exception == nullptr;
}

void MakeMasterEventCurrent(int32_t displayIndex)
{
    if (GetIMGUIScriptingClasses().event_Internal_MakeMasterEventCurrent != nullptr)
        EventProxy::Internal_MakeMasterEventCurrent(displayIndex);
}

// The mouse-event sender then knows the mouse moved over GUI; what its method throws is
// logged.
void SetMouseMoved()
{
    if (GetNovaManagerPtr() == nullptr || Scripting::GetDomain() == nullptr || GetCoreModuleScriptClasses().sendMouseEvents_SetMouseMoved == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    Scripting::NuvroEngine::SendMouseEventsProxy::SetMouseMoved(&exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0, nullptr, true);
}

// The style proxy is filled at every start of the script domain, before the script
// host builds its transfer tables.
ScriptingClassPtr GUIStyleClass() { return GetGUIStyleProxy().klass; }

double RealtimeSinceStartup()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

void CallWindowFunction(GUIWindow& window)
{
    GUIProxy::CallWindowDelegate(window.function, window.id, window.instanceID, window.skin, window.forceRect ? 1 : 0, window.rect.width,
                                 window.rect.height, window.style);
}
void HoldScriptObject(ScriptingObjectPtr object) { ScriptRuntime::Retain(object); }
void ReleaseScriptObject(ScriptingObjectPtr object) { ScriptRuntime::Release(object); }

void LoadIMGUIPlayerModule()
{
    if (GetIMGUIModule() != nullptr)
        return;
    LoadIMGUIModule();
    IMGUIModule* module = GetIMGUIModule();
    module->GetManager().SetBehaviourAccess(&s_BehaviourAccess);
    GUIBehaviourHooks behaviourHooks;
    behaviourHooks.beginGUI = &BeginGUI;
    behaviourHooks.endGUI = &EndGUI;
    behaviourHooks.invokeOnGUI = &InvokeOnGUI;
    behaviourHooks.endGUIFromException = &EndGUIFromException;
    behaviourHooks.logException = &LogGUIException;
    behaviourHooks.getGUITargetDisplays = &GetGUITargetDisplays;
    module->SetHooks(behaviourHooks);
    module->SetStyleClassSource(&GUIStyleClass);
    GUIManagerHooks managerHooks;
    managerHooks.makeMasterEventCurrent = &MakeMasterEventCurrent;
    managerHooks.realtime = &RealtimeSinceStartup;
    managerHooks.setMouseMoved = &SetMouseMoved;
    module->GetManager().SetHooks(managerHooks);
    GUIScriptCallbacks callbacks;
    callbacks.takeCapture = &TakeCapture;
    callbacks.removeCapture = &RemoveCapture;
    callbacks.markGUIChanged = &MarkGUIChanged;
    SetGUIScriptCallbacks(callbacks);
    GUIWindowHooks windowHooks;
    windowHooks.callWindowFunction = &CallWindowFunction;
    windowHooks.hold = &HoldScriptObject;
    windowHooks.release = &ReleaseScriptObject;
    SetGUIWindowHooks(windowHooks);
}

void UnloadIMGUIPlayerModule()
{
    if (GetIMGUIModule() == nullptr)
        return;
    SetGUIWindowHooks(GUIWindowHooks());
    SetGUIScriptCallbacks(GUIScriptCallbacks());
    UnloadIMGUIModule();
}

ModuleDeclaration s_IMGUIDeclaration("IMGUI", &RegisterIMGUIModule);
} // namespace

void RegisterIMGUIModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_IMGUIModule);
    registry.moduleInitialize.Register(&LoadIMGUIPlayerModule);
    registry.moduleCleanup.Register(&UnloadIMGUIPlayerModule);
}
