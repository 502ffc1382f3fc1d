#pragma once
// The one transport of the process: started by the first script call that initialises it,
// pumped once a frame through "PreLateUpdate/NNetUpdate", destroyed at the engine's static
// clean-up. It carries the two script callbacks: the reactor thread only queues their
// notices, and the frame step raises them on the main thread.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Networking/NetLibraryManager.h"

// The result byte of every script-facing transport call, and a disconnect's reason.
enum NetworkErrorCode : uint8_t
{
    kNetworkErrorOk = 0,
    kNetworkErrorWrongHost = 1,
    kNetworkErrorWrongConnection = 2,
    kNetworkErrorWrongChannel = 3,
    kNetworkErrorNoResources = 4,
    kNetworkErrorBadMessage = 5,
    kNetworkErrorTimeout = 6,
    kNetworkErrorMessageTooLong = 7,
    kNetworkErrorWrongOperation = 8,
    kNetworkErrorVersionMismatch = 9,
    kNetworkErrorChannelConfigMismatch = 10,
};

struct ModuleCallbackRegistry;

// The transport's entry in the module registry; its callbacks only mark it started.
void RegisterNetworkingModule(ModuleCallbackRegistry& registry);

class NNETManager : public INetwork, public NNET::NetLibraryManager
{
public:
    typedef ScriptRuntime::Delegate<void(int32_t)> EventAvailableCallback;
    typedef ScriptRuntime::Delegate<void(int32_t, int32_t)> ReadyForSendCallback;

    // Start the transport unless it runs; a running one keeps its first configuration.
    static NNETManager& InitializeClass();
    // The script callbacks set before this call go into the record's callback slots.
    // Main thread only, as are the two setters.
    static NNETManager& InitializeClassWithConfig(NNET::GlobalConfig* config);
    // The running transport; raises NullReferenceException before it is started.
    static NNETManager& Get();
    static bool IsStarted();
    static void SetNetworkEventAvailableCallback(const EventAvailableCallback& callback);
    static void SetConnectionReadyForSendCallback(const ReadyForSendCallback& callback);

    // Engine side: the per-frame step (it first raises the callbacks' queued notices, in
    // their order), the pause hook and the clean-up.
    static void NNetUpdate();
    static void PauseChanged(bool suspended);
    static void Shutdown();

    NNETManager* GetManager() { return this; }
    NNET::NetLibraryManager* GetLibrary() { return this; }

private:
    explicit NNETManager(const NNET::GlobalConfig& config);
    ~NNETManager() override;
};
