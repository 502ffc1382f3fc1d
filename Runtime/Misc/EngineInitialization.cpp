#include "Runtime/Misc/EngineInitialization.h"

#include <cstdlib>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Misc/UnusedAssets.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
bool s_EngineGraphicsInitialized = false;
DebugAlertHook s_DebugAlertHook = nullptr;
bool s_NativeDebuggerPauseShown = false;
bool s_ManagedDebuggerPauseShown = false;
BootConfig::Parameter<bool> s_WaitForNativeDebugger("wait-for-native-debugger", false);
BootConfig::Parameter<bool> s_WaitForManagedDebugger("wait-for-managed-debugger", false);
PostSceneLoadStepFunction s_PostSceneLoadSteps[kPostSceneLoadStepCount] = {};
EngineLifecycleStepFunction s_LifecycleSteps[kEngineLifecycleStepCount] = {};

// Replaces one entry of a step table; an index outside it changes nothing.
template<typename Function, size_t Count>
Function ReplaceStep(Function (&steps)[Count], int step, Function function)
{
    Assert(step >= 0 && size_t(step) < Count);
    if (step < 0 || size_t(step) >= Count)
        return nullptr;
    const Function previous = steps[step];
    steps[step] = function;
    return previous;
}

void RunLifecycleStep(EngineLifecycleStep step)
{
    if (s_LifecycleSteps[step] != nullptr)
        s_LifecycleSteps[step]();
}

// Listed in the exit-play-mode callbacks once graphics start; the step may come later.
void ClearIntermediateRenderersOnExitPlayMode()
{
    RunLifecycleStep(kExitPlayModeClearIntermediateRenderers);
}

void ShowDebugAlert(const char* message)
{
    if (s_DebugAlertHook != nullptr)
        s_DebugAlertHook("Debug", message);
    else
        PrintConsole("Debug: %s\n", message);
}
void RegisterCoreManagerClasses()
{
    RegisterDelayedCallManagerClass();
    RegisterBuildSettingsClass();
    RegisterRuntimeInitializeOnLoadManagerClass();
    RegisterPlayerSettingsClass();
    RegisterInputManagerClass();
    RegisterTimeManagerClass();
}

void RegisterCoreObjectClasses()
{
    RegisterGameObjectClasses();
    RegisterQualitySettingsClass();
}

// Whether InitializeEngine started the file reader thread (a caller may run its own).
bool s_EngineStartedAsyncRead = false;
// Likewise for the job system, which culling and rendering schedule their work on.
bool s_EngineStartedJobSystem = false;

bool IsSceneRoot(GameObject& gameObject)
{
    Nuvro::Component* transform = gameObject.GetTransformComponent();
    return transform == nullptr || !transform->Is<Transform>() || static_cast<Transform*>(transform)->GetParent() == nullptr;
}

// Runs the modules' clean-up and empties the module registry, so that the next start
// registers every module and class again into the new type registry.
void ForgetModuleRegistrations()
{
    ModuleCallbackRegistry& registry = GetModuleCallbackRegistry();
    registry.moduleCleanup.Invoke();
    registry.moduleInitialize.Clear();
    registry.modulePerModule.Clear();
    registry.moduleCleanup.Clear();
    registry.afterClassRegistration.Clear();
    registry.modules.clear();
    ResetClassRegistration();
}

void DestroyRootGameObjects(bool spareHideFlag4)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(GameObject::GetTypeStatic(), ids, false);
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<GameObject>() || object->IsPersistent() || (spareHideFlag4 && object->HasHideFlagValue4()))
            continue;
        if (IsSceneRoot(*static_cast<GameObject*>(object)))
            DestroyObjectImmediate(object, false);
    }
}

// The hierarchies of persistent game objects (prefabs loaded from resources or bundles),
// each as a whole from its root. Left to the loose pass below, which frees objects one by
// one in instance-id order, a prefab's behaviour went before a child transform whose
// detach still sent its father's game object the children-changed message, which then
// reached the freed behaviour. Their behaviours never woke, so no script code runs.
void DestroyPersistentRootGameObjects(bool spareHideFlag4)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(GameObject::GetTypeStatic(), ids, false);
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<GameObject>() || !object->IsPersistent() || (spareHideFlag4 && object->HasHideFlagValue4()))
            continue;
        if (IsSceneRoot(*static_cast<GameObject*>(object)))
            DestroyObjectImmediateUnchecked(object);
    }
}

// Every object that is not a game manager, under the registry lock the caller holds.
void DestroyNonManagers(bool spareHideFlag4)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(Object::GetTypeStatic(), ids, false);
    for (int32_t id : ids)
    {
        // An earlier destruction may have taken this one along.
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || object->Is<GameManager>() || (spareHideFlag4 && object->HasHideFlagValue4()))
            continue;
        Object::DestroyNoLock(object);
    }
}
} // namespace

bool InitializeEngine()
{
    s_EngineStartedJobSystem = !JobSystemExists();
    if (s_EngineStartedJobSystem)
        InitJobSystem();
    StartBatchDeleteThread();
    InitializeObjectModel();
    // Every module linked into the program registers its classes, between the engine
    // core's managers and its game-object and component classes.
    CoreClassRegistrationSteps coreSteps;
    coreSteps.first = &RegisterCoreManagerClasses;
    coreSteps.last = &RegisterCoreObjectClasses;
    RegisterAllClassesOnce(GetModuleCallbackRegistry(), coreSteps);
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    // Loaded objects are told in the order of their class's integration group, which
    // needs the registered classes' rows.
    CreateIntegrationGroupTable();
    RegisterIntegrationGroups();
    s_EngineStartedAsyncRead = GetAsyncReadManagerPointer() == nullptr;
    InitAsyncReadManager();
    // Messages are numbered before the classes' start-up hooks register their handlers.
    GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
    ManagerSlots::Resolve();
    SetupComponentRequirements();
    GetModuleCallbackRegistry().moduleInitialize.Invoke();
    GetTypeRegistry()->CallInitializeCallbacks();
    InstallCorePlayerLoopCallbacks();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;
    PrintConsole("Initialize engine version: %s\n", GetEngineVersionWithRevision());
    RunLifecycleStep(kEngineGraphicsStartShaderRuntime);
    GetTypeRegistry()->CallPostInitializeCallbacks();
    GetMessageDispatchTable().Build();
    RegisterBuiltinResources();
    RunLifecycleStep(kEngineGraphicsInternVertexFormats);
    RunLifecycleStep(kEngineGraphicsLoadErrorShader);
    if (IsManagerPresent(kGraphicsSettings))
        RunLifecycleStep(kEngineGraphicsPrepareGraphicsSettings);
    // Listed once however often graphics start again.
    CallbackList<>& exitPlayMode = GetGlobalCallbacks().exitPlayMode;
    exitPlayMode.Unregister(&ClearIntermediateRenderersOnExitPlayMode);
    exitPlayMode.Register(&ClearIntermediateRenderersOnExitPlayMode);
    s_EngineGraphicsInitialized = true;
    GetGlobalCallbacks().didInitialiseEngineGraphics.Invoke();
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return s_EngineGraphicsInitialized;
}

bool CleanupEngineGraphics()
{
    if (!s_EngineGraphicsInitialized)
        return true;
    RunLifecycleStep(kCleanupVertexFormats);
    RunLifecycleStep(kCleanupBuiltinResourceGraphics);
    RunLifecycleStep(kCleanupGlobalPropertySheet);
    RunLifecycleStep(kCleanupStopRenderWorker);
    s_EngineGraphicsInitialized = false;
    return true;
}

PostSceneLoadStepFunction SetPostSceneLoadStep(PostSceneLoadStep step, PostSceneLoadStepFunction function)
{
    return ReplaceStep(s_PostSceneLoadSteps, step, function);
}

EngineLifecycleStepFunction SetEngineLifecycleStep(EngineLifecycleStep step, EngineLifecycleStepFunction function)
{
    return ReplaceStep(s_LifecycleSteps, step, function);
}

EngineLifecycleStepFunction GetEngineLifecycleStep(EngineLifecycleStep step)
{
    Assert(step >= 0 && step < kEngineLifecycleStepCount);
    return step >= 0 && step < kEngineLifecycleStepCount ? s_LifecycleSteps[step] : nullptr;
}

void PostSceneLoadCleanup()
{
    GetGlobalCallbacks().afterSceneLoadCleanup.Invoke();
    for (PostSceneLoadStepFunction step : s_PostSceneLoadSteps)
        if (step != nullptr)
            step();
    if (Object* physics = GetManagerFromContext(kPhysicsManager))
        physics->OnLoaded(kDefaultAwakeFromLoad);
    // The calls run by the time manager's clock, which the player always has with them.
    Object* delayed = GetManagerFromContext(kDelayedCallManager);
    if (delayed != nullptr && delayed->Is<DelayedCallManager>() && IsManagerPresent(kTimeManager))
        static_cast<DelayedCallManager*>(delayed)->Update(16);
}

void CleanupAllObjects()
{
    GetGlobalCallbacks().beforeCleanupObjects.Invoke();
    DestroyRootGameObjects(true);
    DestroyRootGameObjects(false);
    RunLifecycleStep(kCleanupDisableScriptBehaviours);
    DestroyPersistentRootGameObjects(true);

    // The managers below are forgotten by the persistent manager while the registry
    // is locked; its lock comes first, as in its own order.
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.LockManager();
    InstanceIDMap::Lock();
    RunLifecycleStep(kCleanupTextRendering);
    RunLifecycleStep(kCleanupPooledRenderBuffers);
    RunLifecycleStep(kCleanupShaderPassState);
    DestroyNonManagers(true);
    GetGlobalCallbacks().cleanupObjects.Invoke();
    DestroyNonManagers(false);
    // The managers from the last slot down; the player settings stay to the very end,
    // since the others read them while they go.
    for (int slot = kManagerCount - 1; slot > kPlayerSettings; --slot)
        if (Object* manager = GetManagerFromContext(slot))
        {
            if (manager->IsPersistent())
                persistentManager.MakeObjectUnpersistent(manager->GetInstanceID(), 1);
            Object::DestroyNoLock(manager);
            SetManagerInContext(slot, nullptr);
        }
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(Object::GetTypeStatic(), ids, false);
    for (int32_t id : ids)
        if (Object* object = Object::IDToPointer(id))
            Object::DestroyNoLock(object);
    SetManagerInContext(kPlayerSettings, nullptr);
    RunLifecycleStep(kCleanupMaterialPassState);
    InstanceIDMap::Unlock();
    persistentManager.UnlockManager();
    GetGlobalCallbacks().afterCleanupObjects.Invoke();
}

void CleanupEngine()
{
    RunLifecycleStep(kCleanupFlushGraphicsDevice);
    RemoveCorePlayerLoopCallbacks();
    // Built-in objects go first, while the persistent manager still knows their file.
    GetBuiltinResourceRegistry().DestroyAllResources();
    CleanupAllObjects();
    ClearManagerContext();
    CleanupPlayerLoop();
    EndOfFrameCallbacks::Destroy();
    GetMessageDispatchTable().Clear();
    GetTypeRegistry()->CallCleanupCallbacks();
    ForgetModuleRegistrations();
    UnregisterGameObjectMessages();
    CleanupComponentRequirements();
    RunLifecycleStep(kCleanupSharedGpuBuffers);
    RunLifecycleStep(kCleanupRenderBufferManager);
    CleanupEngineGraphics();
    if (s_EngineStartedAsyncRead)
        CleanupAsyncReadManager();
    s_EngineStartedAsyncRead = false;
    if (s_EngineStartedJobSystem)
    {
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    s_EngineStartedJobSystem = false;
    StopBatchDeleteThread();
    DestroyIntegrationGroupTable();
    CleanupObjectModel();
}

void SetDebugAlertHook(DebugAlertHook hook)
{
    s_DebugAlertHook = hook;
}

void WaitForNativeDebuggerIfRequested()
{
    if (s_NativeDebuggerPauseShown || !s_WaitForNativeDebugger)
        return;
    ShowDebugAlert("You can attach a native debugger now if you want");
    s_NativeDebuggerPauseShown = true;
}

void WaitForManagedDebuggerIfRequested()
{
    if (s_ManagedDebuggerPauseShown)
        return;
    // The environment is asked first; the boot option only when the variable is absent.
    if (std::getenv("NUVRO_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr && !s_WaitForManagedDebugger)
        return;
    ShowDebugAlert("You can attach a managed debugger now if you want");
    s_ManagedDebuggerPauseShown = true;
}

void ResetDebuggerPauses()
{
    s_NativeDebuggerPauseShown = false;
    s_ManagedDebuggerPauseShown = false;
}
