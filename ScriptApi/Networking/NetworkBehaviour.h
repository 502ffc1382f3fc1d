#pragma once
// The base of every networked script component: the way to its object's identity, the
// dirty bits and send timing of its synchronised state, the hooks the identity calls,
// the sending of remote-call frames its caller has written, and the class-wide table of
// remote-call invokers by hash through which received calls reach a component.

#include <cstdint>
#include <string>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkIds.h"

namespace NuvroEngine::Networking
{
class NetworkBehaviour;
class NetworkConnection;
class NetworkIdentity;
class NetworkReader;
class NetworkWriter;

enum class NetworkInvokeKind : int32_t
{
    Command = 0,
    ClientRpc = 1,
    SyncEvent = 2,
    SyncList = 3,
};

// A received call's handler: the target component and the reader at the arguments,
// with the name of the method it stands for.
struct NetworkInvokeDelegate
{
    ScriptRuntime::Delegate<void(Ref<NetworkBehaviour>, Ref<NetworkReader>)> function;
    std::string methodName;

    explicit operator bool() const { return static_cast<bool>(function); }
};

class NetworkInvoker : public ScriptRuntime::Object
{
public:
    // Kind, class and method joined by ":".
    Ref<System::String> ToString() const;
    std::string Text() const;

    NetworkInvokeKind invokeKind;
    ScriptRuntime::Class* invokeClass;
    NetworkInvokeDelegate invokeFunction;

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
};

class NetworkBehaviour : public NuvroEngine::NovaBehaviour
{
public:
    // Dirty-state channel for "nothing due".
    static constexpr int32_t kNoChannel = -1;
    static constexpr float kDefaultSendInterval = 0.1f;

    virtual bool InvokeCommand(int32_t cmdHash, Ref<NetworkReader> reader);
    virtual bool InvokeRpc(int32_t cmdHash, Ref<NetworkReader> reader);
    virtual bool InvokeSyncEvent(int32_t cmdHash, Ref<NetworkReader> reader);
    virtual bool InvokeSyncList(int32_t cmdHash, Ref<NetworkReader> reader);
    virtual bool OnSerialize(Ref<NetworkWriter> writer, bool initialState);
    virtual void OnDeserialize(Ref<NetworkReader> reader, bool initialState);
    virtual void PreStartClient() {}
    virtual void OnNetworkDestroy() {}
    virtual void OnStartServer() {}
    virtual void OnStartClient() {}
    virtual void OnStartLocalPlayer() {}
    virtual void OnStartAuthority() {}
    virtual void OnStopAuthority() {}
    // The behaviours may add connections to the set; true means this one chose.
    virtual bool OnRebuildObservers(Ref<System::Collections::Generic::List<Ref<NetworkConnection>>> observers, bool initialize);
    virtual void OnSetLocalVisibility(bool visible) { (void)visible; }
    virtual bool OnCheckObserver(Ref<NetworkConnection> conn);
    virtual int32_t GetNetworkChannel() { return 0; }
    virtual float GetNetworkSendInterval() { return kDefaultSendInterval; }

    // The identity of the game object, looked up once; none (with an error) without one.
    Ref<NetworkIdentity> netIdentity();
    bool isServer();
    bool isClient();
    bool isLocalPlayer();
    bool localPlayerAuthority();
    bool hasAuthority();
    NetworkObjectId netId();
    Ref<NetworkConnection> connectionToServer();
    Ref<NetworkConnection> connectionToClient();
    int16_t playerControllerId();
    uint32_t syncVarDirtyBits() const { return m_SyncVarDirtyBits; }
    bool syncVarHookGuard() const { return m_SyncVarHookGuard; }
    void set_syncVarHookGuard(bool value) { m_SyncVarHookGuard = value; }
    float lastSendTime() const { return m_LastSendTime; }

    void SetDirtyBit(uint32_t dirtyBit) { m_SyncVarDirtyBits |= dirtyBit; }
    void ClearAllDirtyBits();
    int32_t GetDirtyChannel();
    // An equal value leaves the field and the bits; another one is stored and marks the bit.
    template<typename T>
    void SetSyncVar(const T& value, T* field, uint32_t dirtyBit)
    {
        if (*field == value)
            return;
        if (LogFilter::isDeveloperEnabled())
            LogSyncVarChange(dirtyBit, ValueText(*field), ValueText(value));
        SetDirtyBit(dirtyBit);
        *field = value;
    }
    void SetSyncVarGameObject(Ref<NuvroEngine::GameObject> newGameObject, Ref<NuvroEngine::GameObject>* gameObjectField, uint32_t dirtyBit,
                              NetworkObjectId* netIdField);

    // Each sends the frame the caller started and wrote; a refusal is logged and nothing
    // is sent.
    void SendCommandInternal(Ref<NetworkWriter> writer, int32_t channelId, Ref<System::String> cmdName);
    void SendRpcInternal(Ref<NetworkWriter> writer, int32_t channelId, Ref<System::String> rpcName);
    void SendTargetRpcInternal(Ref<NetworkConnection> conn, Ref<NetworkWriter> writer, int32_t channelId, Ref<System::String> rpcName);
    void SendEventInternal(Ref<NetworkWriter> writer, int32_t channelId, Ref<System::String> eventName);

    // The class-wide invoker table; the first registration of a hash wins, whatever its kind.
    static void RegisterCommandDelegate(ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func);
    static void RegisterRpcDelegate(ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func);
    static void RegisterEventDelegate(ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func);
    static void RegisterSyncListDelegate(ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func);
    static bool ContainsCommandDelegate(int32_t cmdHash);
    // Present with another kind: an error and false; absent: false.
    static bool GetInvokerForHash(int32_t cmdHash, NetworkInvokeKind kind, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func);
    static bool GetInvokerForHashCommand(int32_t cmdHash, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func);
    static bool GetInvokerForHashClientRpc(int32_t cmdHash, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func);
    static bool GetInvokerForHashSyncEvent(int32_t cmdHash, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func);
    static bool GetInvokerForHashSyncList(int32_t cmdHash, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func);
    static Ref<System::String> GetInvoker(int32_t cmdHash);
    static std::string GetCmdHashHandlerName(int32_t cmdHash);
    static std::string GetCmdHashCmdName(int32_t cmdHash);
    static std::string GetCmdHashRpcName(int32_t cmdHash);
    static std::string GetCmdHashEventName(int32_t cmdHash);
    static std::string GetCmdHashListName(int32_t cmdHash);
    static void DumpInvokers();
    static void ResetForTests();

    static const char* KindName(NetworkInvokeKind kind);

    uint32_t m_SyncVarDirtyBits;
    float m_LastSendTime;
    bool m_SyncVarHookGuard;
    Ref<NetworkIdentity> m_NetIdentity;

private:
    bool InvokeOfKind(int32_t cmdHash, NetworkInvokeKind kind, Ref<NetworkReader> reader);
    void LogSyncVarChange(uint32_t dirtyBit, const std::string& oldValue, const std::string& newValue);
    template<typename T>
    static std::string ValueText(const T& value)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return std::to_string(value);
        else
            return "?";
    }
    static void Register(NetworkInvokeKind kind, ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func);
};
} // namespace NuvroEngine::Networking
