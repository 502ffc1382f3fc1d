#pragma once
// One transport connection as the package sees it, on either side: a send buffer per
// channel of the host topology, typed messages framed by the connection's writer, and
// received transport data cut into frames that go to the handler of their type.

#include <cstdint>
#include <unordered_set>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Networking/NetworkChannelBuffer.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkIds.h"
#include "ScriptApi/NetworkingModule/TransportConfig.h"

namespace NuvroEngine::Networking
{
class NetworkIdentity;

// One player object of a connection; an empty slot has the controller id -1.
class NetworkPlayerController : public ScriptRuntime::Object
{
public:
    // Out of line: the identity's class is complete only there.
    ~NetworkPlayerController() override;
    void ctor() { playerControllerId = -1; }
    // The identity is the object's NetworkIdentity, none when it has none.
    void ctor(Ref<NuvroEngine::GameObject> go, int16_t controllerId);
    bool IsValid() const { return playerControllerId != -1; }
    Ref<System::String> ToString() const;

    int16_t playerControllerId;
    Ref<NetworkIdentity> identity;
    Ref<NuvroEngine::GameObject> gameObject;
};

class NetworkConnection : public ScriptRuntime::Object
{
public:
    using ChannelArray = ScriptRuntime::Array<Ref<NetworkChannelBuffer>>;
    using PlayerControllerList = System::Collections::Generic::List<Ref<NetworkPlayerController>>;
    using IdentityList = System::Collections::Generic::List<Ref<NetworkIdentity>>;
    using ObjectIdList = System::Collections::Generic::List<NetworkObjectId>;
    // Of a frame's payload bytes, the log of a frame shows at most these.
    static constexpr int32_t kMaxLoggedBytes = 148;
    // A packet holds at most this many frames; the rest of a longer one is dropped.
    static constexpr int32_t kMaxFramesPerPacket = 4096;

    void ctor();

    virtual void Initialize(Ref<System::String> networkAddress, int32_t networkHostId, int32_t networkConnectionId, Ref<HostTopology> hostTopology);
    void SetHandlers(Ref<NetworkHandlerTable> handlers);
    void Disconnect();
    // Dispose (true); the connection is then no longer finalised.
    void Dispose();
    virtual void Dispose(bool disposing);
    // The finaliser: a connection nobody disposed runs Dispose (false) when its last
    // reference goes, so its channels' queued packets go back to the pool.
    static void Finalize(ScriptRuntime::Object* object);

    bool SetChannelOption(int32_t channelId, ChannelOption option, int32_t value);
    void SetMaxDelay(float seconds);
    void FlushChannels();
    bool CheckChannel(int32_t channelId);

    virtual bool Send(int16_t msgType, Ref<NetworkMessageBase> msg);
    virtual bool SendByChannel(int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId);
    virtual bool SendBytes(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId);
    virtual bool SendWriter(Ref<NetworkWriter> writer, int32_t channelId);
    virtual bool TransportSend(Ref<ByteArray> bytes, uint16_t numBytes, uint8_t channelId, uint8_t* error);
    virtual void TransportReceive(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId);

    // Frames one after another; a malformed or unhandled frame drops the rest of the
    // packet with a log, and this connection's dispatch ends there.
    void HandleReader(Ref<NetworkReader> reader, int32_t receivedSize, int32_t channelId);
    bool InvokeHandler(int16_t msgType, Ref<NetworkReader> reader, int32_t channelId);
    bool InvokeHandlerNoData(int16_t msgType) { return InvokeHandler(msgType, nullptr, 0); }
    bool InvokeHandler(Ref<NetworkMessage> message);
    void HandleFragment(Ref<NetworkReader> reader, int32_t channelId);

    void SetPlayerController(Ref<NetworkPlayerController> player);
    bool GetPlayerController(int16_t playerControllerId, Ref<NetworkPlayerController>* player);
    void RemovePlayerController(int16_t playerControllerId);

    // The objects this connection observes; the server shows an added one to it and hides
    // a removed one unless it is being destroyed.
    void AddToVisList(Ref<NetworkIdentity> identity);
    void RemoveFromVisList(Ref<NetworkIdentity> identity, bool isDestroyed);
    // Every observed object forgets this connection.
    void RemoveObservers();
    void AddOwnedObject(Ref<NetworkIdentity> identity);
    void RemoveOwnedObject(Ref<NetworkIdentity> identity);

    virtual Ref<System::String> ToString() const;

    int32_t hostId() const { return m_HostId; }
    int32_t connectionId() const { return m_ConnectionId; }
    bool isReady() const { return m_IsReady; }
    void set_isReady(bool value) { m_IsReady = value; }
    Ref<System::String> address() const { return m_Address; }
    float lastMessageTime() const { return m_LastMessageTime; }
    bool logNetworkMessages() const { return m_LogNetworkMessages; }
    void set_logNetworkMessages(bool value) { m_LogNetworkMessages = value; }
    uint8_t lastError() const { return m_LastError; }
    void set_lastError(uint8_t value) { m_LastError = value; }
    Ref<PlayerControllerList> playerControllers() const { return m_PlayerControllers; }
    Ref<ChannelArray> channels() const { return m_Channels; }
    Ref<IdentityList> visibleObjects() const { return m_VisibleObjects; }
    // None until the first owned object.
    Ref<ObjectIdList> clientOwnedObjects() const { return m_ClientOwnedObjects; }
    int32_t ChannelCount() const { return m_Channels.Get() != nullptr ? m_Channels->Length() : 0; }
    bool disposed() const { return m_Disposed; }

    // Reliable channels: codes 3, 4, 5 and 7; sequenced: 2 and 5.
    static bool IsReliableQoS(QosKind qos);
    static bool IsSequencedQoS(QosKind qos);

    Ref<ChannelArray> m_Channels;
    Ref<PlayerControllerList> m_PlayerControllers;
    Ref<NetworkMessage> m_DispatchMessage;
    Ref<IdentityList> m_VisibleObjects;
    // The same objects, for a constant-time membership test.
    std::unordered_set<const NetworkIdentity*> m_VisibleSet;
    Ref<NetworkWriter> m_Writer;
    Ref<NetworkHandlerTable::HandlerDictionary> m_HandlerDictionary;
    Ref<NetworkHandlerTable> m_HandlerTable;
    Ref<ObjectIdList> m_ClientOwnedObjects;
    Ref<NetworkMessage> m_InvokeMessage;
    uint8_t m_LastError;
    int32_t m_HostId;
    int32_t m_ConnectionId;
    bool m_IsReady;
    Ref<System::String> m_Address;
    float m_LastMessageTime;
    bool m_LogNetworkMessages;
    bool m_Disposed;

private:
    void LogSend(const uint8_t* bytes, int32_t count);
};
} // namespace NuvroEngine::Networking
