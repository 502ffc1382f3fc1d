/*
 * Owns the single network manager and carries notices from the transport's reactor thread to
 * script callbacks on the main thread. Trampolines given to the transport queue notices under a
 * mutex, and NNetUpdate, installed in a player loop slot, raises them once per step and then
 * invokes the scripts' static update method. Callbacks have to be set before
 * InitializeClassWithConfig, since the trampolines are installed only at that point. Shutdown
 * undoes the registrations, destroys the manager and clears the shared state, so that a later
 * start begins afresh.
 */
#include "Runtime/Networking/NNETManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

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
#include "Runtime/Utilities/StaticInit.h"

namespace
{
NNETManager* s_Manager = nullptr;

// The script callbacks are touched on the main thread alone. The reactor thread only
// queues a notice, and only while the flag of its callback says one is set; the next
// frame step raises the queued notices. A notice already waiting is not queued twice, so
// the queue holds at most one notice per host and one per connection.
NNETManager::EventAvailableCallback s_EventAvailable;
NNETManager::ReadyForSendCallback s_ReadyForSend;
// The reactor thread reads these flags instead of the callbacks themselves, which the main thread
// may be replacing at that moment.
std::atomic<bool> s_EventAvailableSet{false};
std::atomic<bool> s_ReadyForSendSet{false};

struct TransportNotice
{
    int32_t hostId;
    // -1 for an event notice; the connection that may send again otherwise.
    int32_t connectionId;
    // QueueNotice finds duplicates with this: {3, -1} and {3, 7} are different notices, while a
    // second {3, 7} is dropped as long as the first one waits.
    bool operator==(const TransportNotice&) const = default;
};
std::mutex s_NoticeMutex;
std::vector<TransportNotice> s_PendingNotices;

struct UpdateMethodCache
{
    // Tells "never looked up" from "looked up and not found", and also records that the class
    // cache callbacks are registered and must be removed at shutdown.
    bool initialized = false;
    ScriptingMethodPtr method = nullptr;
};
UpdateMethodCache s_UpdateMethod;

// Gives null when the manager, the class or the method is absent, which NNetUpdate takes as a
// reason to try again. The match is by name alone, so the first method with that name is taken.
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

// Registered together with ReleaseUpdateMethod as the class cache callbacks: one drops the method
// pointer, the other looks it up anew.
void RefreshUpdateMethod()
{
    s_UpdateMethod.method = LookUpUpdateMethod();
}

void ReleaseUpdateMethod()
{
    s_UpdateMethod.method = nullptr;
}

void QueueNotice(TransportNotice notice)
{
    std::lock_guard<std::mutex> lock(s_NoticeMutex);
    // A linear search is enough here, because dropping duplicates keeps the list short.
    if (std::find(s_PendingNotices.begin(), s_PendingNotices.end(), notice) == s_PendingNotices.end())
        s_PendingNotices.push_back(notice);
}

// The reactor thread's side.
void EventAvailableTrampoline(int hostId)
{
    if (s_EventAvailableSet.load(std::memory_order_acquire))
        QueueNotice({int32_t(hostId), -1});
}

void ReadyForSendTrampoline(int hostId, int connectionId)
{
    if (s_ReadyForSendSet.load(std::memory_order_acquire))
        QueueNotice({int32_t(hostId), int32_t(connectionId)});
}

// Runs a script callback; its exceptions are logged and the transport goes on.
template <typename Callback, typename... Arguments>
void RaiseCallback(const Callback& stored, Arguments... arguments)
{
    // A copy, so that a callback that replaces itself finishes with its own target.
    const Callback callback = stored;
    if (!callback)
        return;
    try
    {
        callback(arguments...);
    }
    catch (const ScriptRuntime::ScriptException& raised)
    {
        // Caught for each callback separately, so one that throws does not keep the remaining
        // notices from being raised.
        Scripting::LogException(raised.GetException(), 0, nullptr, true);
    }
}

// The main thread's side: the notices queued since the last step, in their order.
void RaisePendingNotices()
{
    std::vector<TransportNotice> notices;
    {
        std::lock_guard<std::mutex> lock(s_NoticeMutex);
        // Taking the whole list lets the callbacks run without the lock. The reactor can go on
        // queuing meanwhile, and a callback may call Shutdown, which locks the same non-recursive
        // mutex. What is left of this batch then finds the callbacks empty and does nothing.
        notices.swap(s_PendingNotices);
    }
    for (const TransportNotice& notice : notices)
    {
        if (notice.connectionId < 0)
            RaiseCallback(s_EventAvailable, notice.hostId);
        else
            RaiseCallback(s_ReadyForSend, notice.hostId, notice.connectionId);
    }
}

void DropPendingNotices()
{
    std::lock_guard<std::mutex> lock(s_NoticeMutex);
    s_PendingNotices.clear();
}

void ShutdownAtCleanup(void*)
{
    NNETManager::Shutdown();
}

// Registers a cleanup step only; Shutdown returns at once if scripts have already called it.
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

// When a manager exists it is returned as it is and the given configuration is ignored. Otherwise
// the trampolines are written into the caller's own configuration object before the manager is
// built from it.
NNETManager& NNETManager::InitializeClassWithConfig(NNET::GlobalConfig* config)
{
    if (s_Manager != nullptr)
        return *s_Manager;
    NNET::GlobalConfig defaults;
    if (config != nullptr)
    {
        // Only callbacks set before the start reach the reactor.
        if (s_EventAvailable)
            config->eventAvailable = EventAvailableTrampoline;
        if (s_ReadyForSend)
            config->readyForSend = ReadyForSendTrampoline;
    }
    // Memory comes from the engine's labelled allocator with 64-byte alignment, so Shutdown must
    // call the destructor itself and free with the same label rather than use delete.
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
    // A manager can exist without being started, so its state is checked as well.
    return s_Manager != nullptr && s_Manager->State() != 0;
}

void NNETManager::SetNetworkEventAvailableCallback(const EventAvailableCallback& callback)
{
    s_EventAvailable = callback;
    // Stored after the callback is assigned; an empty callback clears the flag, and the trampoline
    // then queues nothing more.
    s_EventAvailableSet.store(bool(callback), std::memory_order_release);
}

void NNETManager::SetConnectionReadyForSendCallback(const ReadyForSendCallback& callback)
{
    s_ReadyForSend = callback;
    s_ReadyForSendSet.store(bool(callback), std::memory_order_release);
}

void NNETManager::NNetUpdate()
{
    // Comes before the play mode check, so notices are delivered even in frames where the scripts'
    // update is skipped.
    RaisePendingNotices();
    if (!IsPlayModeActiveThisFrame())
        return;
    if (!s_UpdateMethod.initialized)
    {
        s_UpdateMethod.initialized = true;
        s_UpdateMethod.method = LookUpUpdateMethod();
        // Runs once per manager lifetime, guarded by the initialized flag; Shutdown removes the
        // pair again.
        RegisterScriptingClassCacheCallbacks(RefreshUpdateMethod, ReleaseUpdateMethod);
    }
    if (s_UpdateMethod.method == nullptr)
    {
        // Retried in each active frame until the method turns up. A method found here is first
        // invoked in the next frame.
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
    // The slot is cleared only if it still holds this function, so a callback installed by someone
    // else is left alone.
    if (GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreLateUpdateNNetUpdate] == &NNETManager::NNetUpdate)
        SetPlayerLoopCallback(kPlayerLoopPreLateUpdateNNetUpdate, nullptr);
    // Clearing the callbacks also clears their flags, so the reactor stops queuing while the
    // manager is being torn down. Scripts must set their callbacks again before the next start.
    SetNetworkEventAvailableCallback(EventAvailableCallback());
    SetConnectionReadyForSendCallback(ReadyForSendCallback());
    SetINetwork(nullptr);
    GetGlobalCallbacks().playerPauseChanged.Unregister(&NNETManager::PauseChanged);
    // The reactor thread is stopped and joined before the callbacks' owners go.
    s_Manager->~NNETManager();
    FreeLabeled(s_Manager, kMemNnet);
    s_Manager = nullptr;
    // Done after the reactor has been joined, when nothing can queue any more; otherwise old host
    // and connection numbers could reach the callbacks of the next session.
    DropPendingNotices();
    if (s_UpdateMethod.initialized)
        UnregisterScriptingClassCacheCallbacks(RefreshUpdateMethod, ReleaseUpdateMethod);
    // Resets the initialized flag too, so the next session looks the method up and registers
    // again.
    s_UpdateMethod = UpdateMethodCache();
}
