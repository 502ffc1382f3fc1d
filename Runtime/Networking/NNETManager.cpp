#include "Runtime/Networking/NNETManager.h"

#include <cstring>
#include <mutex>
#include <new>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
NNETManager* s_Manager = nullptr;
ScriptingDomainPtr s_Domain = nullptr;

// The reactor thread reads the callbacks while the main thread may replace them: each
// side holds the lock only to copy or store, and a copy keeps its target alive.
std::mutex s_CallbackMutex;
NNETManager::EventAvailableCallback s_EventAvailable;
NNETManager::ReadyForSendCallback s_ReadyForSend;

struct UpdateMethodCache
{
    bool initialized = false;
    ScriptingMethodPtr method = nullptr;
};
UpdateMethodCache s_UpdateMethod;

ScriptingMethodPtr LookUpUpdateMethod()
{
    NovaManager* manager = GetNovaManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingClassPtr identity = manager->FindClassInAssembly("NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkIdentity");
    if (identity == nullptr)
        return nullptr;
    dynamic_array<ScriptingMethodPtr> methods(kMemTempAlloc);
    Scripting::GetClassMethods(identity, methods);
    for (ScriptingMethodPtr method : methods)
    {
        if (std::strcmp(Scripting::GetMethodName(method), "NNetStaticUpdate") == 0)
            return method;
    }
    return nullptr;
}

void RefreshUpdateMethod()
{
    s_UpdateMethod.method = LookUpUpdateMethod();
}

void ReleaseUpdateMethod()
{
    s_UpdateMethod.method = nullptr;
}

// Runs a script callback on the calling thread; its exceptions are logged and the
// transport goes on.
template <typename Callback, typename... Arguments>
void RaiseCallback(const Callback& stored, Arguments... arguments)
{
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(s_CallbackMutex);
        callback = stored;
    }
    if (!callback)
        return;
    ScriptingThreadAttachScope attach(s_Domain);
    try
    {
        callback(arguments...);
    }
    catch (const ScriptRuntime::ScriptException& raised)
    {
        Scripting::LogException(raised.GetException(), 0, nullptr, true);
    }
}

void EventAvailableTrampoline(int hostId)
{
    RaiseCallback(s_EventAvailable, int32_t(hostId));
}

void ReadyForSendTrampoline(int hostId, int connectionId)
{
    RaiseCallback(s_ReadyForSend, int32_t(hostId), int32_t(connectionId));
}

void ShutdownAtCleanup(void*)
{
    NNETManager::Shutdown();
}

StaticInitRegistration s_ShutdownRegistration(nullptr, ShutdownAtCleanup, 0);

ModuleDescriptor s_NetworkingModule = {"Networking", false};

ModuleDeclaration s_NetworkingDeclaration("Networking", &RegisterNetworkingModule);
} // namespace

void RegisterNetworkingModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_NetworkingModule);
}

NNETManager::NNETManager(const NNET::GlobalConfig& config) : NNET::NetLibraryManager(config) {}

NNETManager::~NNETManager() = default;

NNETManager& NNETManager::InitializeClass()
{
    return InitializeClassWithConfig(nullptr);
}

NNETManager& NNETManager::InitializeClassWithConfig(NNET::GlobalConfig* config)
{
    if (s_Manager != nullptr)
        return *s_Manager;
    NNET::GlobalConfig defaults;
    if (config != nullptr)
    {
        // Only callbacks set before the start reach the reactor.
        std::lock_guard<std::mutex> lock(s_CallbackMutex);
        if (s_EventAvailable)
            config->eventAvailable = EventAvailableTrampoline;
        if (s_ReadyForSend)
            config->readyForSend = ReadyForSendTrampoline;
    }
    s_Domain = Scripting::GetDomain();
    void* memory = AllocateLabeled(sizeof(NNETManager), kMemNnet, 64, __FILE__, __LINE__);
    s_Manager = new (memory) NNETManager(config != nullptr ? *config : defaults);
    SetPlayerLoopCallback(kPlayerLoopPreLateUpdateNNetUpdate, &NNETManager::NNetUpdate);
    GetGlobalCallbacks().playerPauseChanged.Register(&NNETManager::PauseChanged);
    SetINetwork(s_Manager);
    return *s_Manager;
}

NNETManager& NNETManager::Get()
{
    if (s_Manager == nullptr)
        Scripting::RaiseNullReferenceException("Before using the library you should call Init() and do not forget to call Shutdown() afterwards");
    return *s_Manager;
}

bool NNETManager::IsStarted()
{
    return s_Manager != nullptr && s_Manager->State() != 0;
}

void NNETManager::SetNetworkEventAvailableCallback(const EventAvailableCallback& callback)
{
    EventAvailableCallback previous;
    std::lock_guard<std::mutex> lock(s_CallbackMutex);
    previous = s_EventAvailable;
    s_EventAvailable = callback;
}

void NNETManager::SetConnectionReadyForSendCallback(const ReadyForSendCallback& callback)
{
    ReadyForSendCallback previous;
    std::lock_guard<std::mutex> lock(s_CallbackMutex);
    previous = s_ReadyForSend;
    s_ReadyForSend = callback;
}

void NNETManager::NNetUpdate()
{
    if (!IsPlayModeActiveThisFrame())
        return;
    if (!s_UpdateMethod.initialized)
    {
        s_UpdateMethod.initialized = true;
        s_UpdateMethod.method = LookUpUpdateMethod();
        RegisterScriptingClassCacheCallbacks(RefreshUpdateMethod, ReleaseUpdateMethod);
    }
    if (s_UpdateMethod.method == nullptr)
    {
        s_UpdateMethod.method = LookUpUpdateMethod();
        return;
    }
    ScriptMethodCall call(s_UpdateMethod.method);
    call.Invoke();
}

void NNETManager::PauseChanged(bool suspended)
{
    if (suspended && IsStarted())
        LogString("Network layer will still work after application suspends");
}

void NNETManager::Shutdown()
{
    if (s_Manager == nullptr)
        return;
    if (GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreLateUpdateNNetUpdate] == &NNETManager::NNetUpdate)
        SetPlayerLoopCallback(kPlayerLoopPreLateUpdateNNetUpdate, nullptr);
    {
        std::lock_guard<std::mutex> lock(s_CallbackMutex);
        s_EventAvailable = EventAvailableCallback();
        s_ReadyForSend = ReadyForSendCallback();
    }
    SetINetwork(nullptr);
    GetGlobalCallbacks().playerPauseChanged.Unregister(&NNETManager::PauseChanged);
    // The reactor thread is stopped and joined before the callbacks' owners go.
    s_Manager->~NNETManager();
    FreeLabeled(s_Manager, kMemNnet);
    s_Manager = nullptr;
    s_Domain = nullptr;
    if (s_UpdateMethod.initialized)
        UnregisterScriptingClassCacheCallbacks(RefreshUpdateMethod, ReleaseUpdateMethod);
    s_UpdateMethod = UpdateMethodCache();
}
