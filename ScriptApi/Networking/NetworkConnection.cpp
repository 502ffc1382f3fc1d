/*
 * Carries messages between the script side and one remote peer. Outgoing messages are serialized
 * into a reused writer and handed to the buffer of their channel, and TransportSend adds the host
 * and connection ids on the way to the transport. Incoming packets are cut into frames, and each
 * frame goes to the handler registered for its type. Initialize has to build the channels before
 * anything can be sent, and SetHandlers has to supply the handlers before anything can be
 * received. The connection also tracks the peer's players, visible objects and owned objects,
 * which Disconnect and Dispose partly undo.
 */
#include "ScriptApi/Networking/NetworkConnection.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"
#include "ScriptApi/Networking/NetworkServer.h"

namespace NuvroEngine::Networking
{
namespace
{
// Of a received frame's payload, the log shows at most these bytes.
constexpr int32_t kMaxLoggedPayload = 152;

// Writes two hex digits and a space for each byte, so 0A FF comes out as "0A FF " with the space
// at the end. A count of 0 gives an empty text.
std::string ByteText(const uint8_t* bytes, int32_t count)
{
    std::string text;
    char hex[4];
    for (int32_t i = 0; i < count; ++i)
    {
        std::snprintf(hex, sizeof(hex), "%02X", bytes[i]);
        text += hex;
        text += ' ';
    }
    return text;
}

Ref<System::String> EmptyText()
{
    return System::String::Empty();
}
} // namespace

// ReliableStateUpdate counts as reliable here but not as sequenced below; ReliableSequenced is the
// one kind that is both.
bool NetworkConnection::IsReliableQoS(QosKind qos)
{
    return qos == QosKind::Reliable || qos == QosKind::ReliableFragmented || qos == QosKind::ReliableSequenced || qos == QosKind::ReliableStateUpdate;
}

bool NetworkConnection::IsSequencedQoS(QosKind qos)
{
    return qos == QosKind::UnreliableSequenced || qos == QosKind::ReliableSequenced;
}

// An id of -1 means no host yet, which Disconnect relies on. HandleReader and InvokeHandler have a
// message object each, so a handler that calls InvokeHandler during a dispatch does not overwrite
// the message it was given. The channels are left to Initialize.
void NetworkConnection::ctor()
{
    m_PlayerControllers = ScriptRuntime::New<PlayerControllerList>();
    m_DispatchMessage = ScriptRuntime::New<NetworkMessage>();
    m_VisibleObjects = ScriptRuntime::New<IdentityList>();
    m_InvokeMessage = ScriptRuntime::New<NetworkMessage>();
    m_HostId = -1;
    m_ConnectionId = -1;
}

// Builds one buffer per configured channel, placed at the index equal to its channel id, so the
// send methods can index m_Channels directly. A null topology or a configuration asking for
// platform-specific protocols raises before any channel is made.
void NetworkConnection::Initialize(Ref<System::String> networkAddress, int32_t networkHostId, int32_t networkConnectionId, Ref<HostTopology> hostTopology)
{
    m_Writer = ScriptRuntime::New<NetworkWriter>();
    m_Address = std::move(networkAddress);
    m_HostId = networkHostId;
    m_ConnectionId = networkConnectionId;
    if (hostTopology.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("hostTopology").Get());
    Ref<ConnectionConfig> config = hostTopology->DefaultConfig();
    const int32_t channelCount = config->ChannelCount();
    const int32_t packetSize = config->m_PacketSize;
    const int32_t fragmentSize = config->m_FragmentSize;
    if (config->UsePlatformSpecificProtocols())
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "this platform has no platform-specific protocols");
    m_Channels = ScriptRuntime::NewArray<Ref<NetworkChannelBuffer>>(channelCount);
    for (int32_t i = 0; i < channelCount; ++i)
    {
        const QosKind qos = config->GetChannel(static_cast<uint8_t>(i));
        const bool fragmented = qos == QosKind::UnreliableFragmented || qos == QosKind::ReliableFragmented;
        // A fragmented channel must hold a whole message put together from pieces, so it gets room
        // for 128 fragments: a fragment size of 500 gives 64000 bytes. Other channels get one
        // packet.
        const int32_t bufferSize = fragmented ? fragmentSize * 128 : packetSize;
        (*m_Channels.Get())[i] = ScriptRuntime::New<NetworkChannelBuffer>(Ref<NetworkConnection>(this), bufferSize, static_cast<uint8_t>(i),
                                                                           IsReliableQoS(qos), IsSequencedQoS(qos));
    }
}

// The dictionary is fetched once and kept, so that dispatch need not go through the table. A null
// table clears it too, after which incoming messages find no handler.
void NetworkConnection::SetHandlers(Ref<NetworkHandlerTable> handlers)
{
    m_HandlerTable = std::move(handlers);
    m_HandlerDictionary = m_HandlerTable.Get() != nullptr ? m_HandlerTable->GetHandlers() : nullptr;
}

// Local state is reset and the client scene told first, even without a host. With host id -1 the
// method stops there, so neither the transport nor the observers are touched. The transport's
// error is not passed on, and the channels stay until Dispose.
void NetworkConnection::Disconnect()
{
    m_Address = EmptyText();
    m_IsReady = false;
    NetworkClientScene::HandleClientDisconnect(Ref<NetworkConnection>(this));
    if (m_HostId == -1)
        return;
    uint8_t error = 0;
    NetworkManager::ActiveTransport()->Disconnect(m_HostId, m_ConnectionId, &error);
    RemoveObservers();
}

// Once the clean-up has been done here, the finalizer has nothing left to do, so it is called off.
void NetworkConnection::Dispose()
{
    Dispose(true);
    ScriptRuntime::SuppressFinalize(this);
}

// The runtime hands over a plain Object. The cast holds because this function is registered as the
// finalizer of NetworkConnection.
void NetworkConnection::Finalize(ScriptRuntime::Object* object)
{
    static_cast<NetworkConnection*>(object)->Dispose(false);
}

// The explicit call and the finalizer do the same work, so the flag has no effect. A second call
// returns at once.
void NetworkConnection::Dispose(bool disposing)
{
    (void)disposing;
    if (m_Disposed)
        return;
    // The array can be missing if Initialize did not get as far as making it, and single entries
    // can be null if it stopped while filling them.
    if (m_Channels.Get() != nullptr)
        for (const Ref<NetworkChannelBuffer>& channel : *m_Channels.Get())
            if (channel.Get() != nullptr)
                channel->Dispose();
    // From here on CheckChannel takes its "no channels" path, so a send after disposal returns
    // false instead of reaching a disposed buffer.
    m_Channels = nullptr;
    // The objects this peer had authority over go back to the server.
    if (m_ClientOwnedObjects.Get() != nullptr && NetworkServer::s_Instance.Get() != nullptr)
        for (NetworkObjectId netId : *m_ClientOwnedObjects.Get())
            if (Ref<NuvroEngine::GameObject> owned = NetworkServer::FindLocalObject(netId); owned != nullptr)
                if (Ref<NetworkIdentity> identity = owned->GetComponent<NetworkIdentity>(); identity != nullptr)
                    identity->ClearClientOwner();
    m_ClientOwnedObjects = nullptr;
    m_Disposed = true;
}

// An id out of range gives false without a log entry, unlike CheckChannel on the send path.
bool NetworkConnection::SetChannelOption(int32_t channelId, ChannelOption option, int32_t value)
{
    if (channelId < 0 || channelId >= ChannelCount())
        return false;
    return (*m_Channels.Get())[channelId]->SetOption(option, value);
}

void NetworkConnection::SetMaxDelay(float seconds)
{
    if (m_Channels.Get() == nullptr)
        return;
    for (const Ref<NetworkChannelBuffer>& channel : *m_Channels.Get())
        channel->set_maxDelay(seconds);
}

// Gives each channel the chance to send what it has gathered, in order of channel id.
void NetworkConnection::FlushChannels()
{
    if (m_Channels.Get() == nullptr)
        return;
    for (int32_t i = 0; i < m_Channels->Length(); ++i)
        (*m_Channels.Get())[i]->CheckInternalQueue();
}

// The gate in front of both send paths. Missing channels are logged as a warning, an id out of
// range as an error: with two channels, ids 0 and 1 pass while 2 and -1 fail. The enabled checks
// come first so that no text is built for a level that is off.
bool NetworkConnection::CheckChannel(int32_t channelId)
{
    if (m_Channels.Get() == nullptr)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("channel " + std::to_string(channelId) + ": the connection has no channels");
        return false;
    }
    if (channelId < 0 || channelId >= m_Channels->Length())
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("channel " + std::to_string(channelId) + " is out of range, the connection has " + std::to_string(m_Channels->Length()) +
                              " channels");
        return false;
    }
    return true;
}

// Channel 0 is the default, so the configuration needs at least one channel for this to succeed.
bool NetworkConnection::Send(int16_t msgType, Ref<NetworkMessageBase> msg)
{
    return SendByChannel(msgType, std::move(msg), 0);
}

// One writer serves all messages of this connection, so Serialize must not send on the same
// connection: the inner message would be written into the outer one. FinishMessage has to follow
// Serialize, since the body's size is not known before. The message must not be null.
bool NetworkConnection::SendByChannel(int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId)
{
    if (m_Writer.Get() == nullptr)
        m_Writer = ScriptRuntime::New<NetworkWriter>();
    m_Writer->StartMessage(msgType);
    msg->Serialize(m_Writer);
    m_Writer->FinishMessage();
    return SendWriter(m_Writer, channelId);
}

// Logging comes before the channel check, so the log also shows a message that is then refused.
// The smaller of numBytes and the array's length keeps the log from reading past the end.
bool NetworkConnection::SendBytes(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId)
{
    if (m_LogNetworkMessages && bytes.Get() != nullptr)
        LogSend(bytes->begin(), std::min(numBytes, bytes->Length()));
    if (!CheckChannel(channelId))
        return false;
    return (*m_Channels.Get())[channelId]->SendBytes(std::move(bytes), numBytes);
}

// The writer's bytes are copied for the log alone, so with logging off this costs nothing.
bool NetworkConnection::SendWriter(Ref<NetworkWriter> writer, int32_t channelId)
{
    if (m_LogNetworkMessages)
    {
        Ref<ByteArray> copy = writer->ToArray();
        LogSend(copy->begin(), copy->Length());
    }
    if (!CheckChannel(channelId))
        return false;
    return (*m_Channels.Get())[channelId]->SendWriter(std::move(writer));
}

// Reads the header back from the bytes: size, then signed type, both low byte first. The bytes 02
// 00 64 00 AA BB are logged as 2 bytes of type 100 with "AA BB ". Fewer than 4 bytes hold no
// header and are skipped.
void NetworkConnection::LogSend(const uint8_t* bytes, int32_t count)
{
    if (count < 4)
        return;
    const int32_t size = bytes[0] | (bytes[1] << 8);
    const int32_t type = static_cast<int16_t>(bytes[2] | (bytes[3] << 8));
    // Caps the body, not the header: a count of 10 shows 6 bytes, and a longer message shows at
    // most kMaxLoggedBytes.
    const int32_t shown = std::min(count, kMaxLoggedBytes + 4) - 4;
    NetworkLog::Log("connection " + std::to_string(m_ConnectionId) + " sends " + std::to_string(size) + " bytes of type " + std::to_string(type) + ": " +
                    ByteText(bytes + 4, shown));
}

bool NetworkConnection::TransportSend(Ref<ByteArray> bytes, uint16_t numBytes, uint8_t channelId, uint8_t* error)
{
    return NetworkManager::ActiveTransport()->Send(m_HostId, m_ConnectionId, channelId, std::move(bytes), numBytes, error);
}

// The size passed on is capped by the array's length, so HandleReader can rely on it for its own
// bounds.
void NetworkConnection::TransportReceive(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId)
{
    if (bytes.Get() == nullptr)
        return;
    Ref<NetworkReader> reader = ScriptRuntime::New<NetworkReader>(bytes);
    HandleReader(std::move(reader), std::min(numBytes, bytes->Length()), channelId);
}

// Walks the packet frame by frame: 2 bytes of size, 2 of type, then the body. In a packet of 12
// bytes whose first frame has size 2, that frame takes 6 bytes and the next starts with 6 left. A
// bad frame, a missing handler or a raising handler ends the packet, and what follows is not read.
void NetworkConnection::HandleReader(Ref<NetworkReader> reader, int32_t receivedSize, int32_t channelId)
{
    // Position is unsigned. Widening it to 64 bits keeps the comparison signed, so a negative
    // receivedSize ends the loop at once instead of turning into a huge limit.
    for (int32_t frames = 0; int64_t(reader->Position()) < receivedSize; ++frames)
    {
        const uint32_t left = static_cast<uint32_t>(receivedSize) - reader->Position();
        // Fewer than 4 bytes cannot hold a header. This test also protects the subtraction left -
        // 4 further down from wrapping around. The frame limit bounds the work one packet can
        // cause, even with empty bodies.
        if (frames >= kMaxFramesPerPacket || left < 4)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("connection " + std::to_string(m_ConnectionId) + " drops " + std::to_string(left) + " bytes that hold no whole frame");
            return;
        }
        const uint16_t size = reader->ReadUInt16();
        const int16_t msgType = reader->ReadInt16();
        // The claimed size is checked before the body is read: with 10 bytes left, 6 can be body,
        // so a claim of 7 is dropped.
        if (size > left - 4)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("connection " + std::to_string(m_ConnectionId) + " drops a frame of type " + std::to_string(msgType) + " claiming " +
                                  std::to_string(size) + " bytes, " + std::to_string(left - 4) + " are there");
            return;
        }
        // The handler gets a reader over its own body alone. It cannot read into the next frame,
        // and the outer reader already stands at that frame however much the handler reads.
        Ref<ByteArray> payload = reader->ReadBytes(size);
        Ref<NetworkReader> payloadReader = ScriptRuntime::New<NetworkReader>(payload);
        if (m_LogNetworkMessages)
            NetworkLog::Log("connection " + std::to_string(m_ConnectionId) + " received " + std::to_string(size) + " bytes of type " + std::to_string(msgType) +
                            ": " + ByteText(payload->begin(), std::min<int32_t>(size, kMaxLoggedPayload)));
        Ref<NetworkMessageCallback> handler;
        if (m_HandlerDictionary.Get() == nullptr || !m_HandlerDictionary->TryGetValue(msgType, &handler))
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("no handler for message type " + std::to_string(msgType) + " on connection " + std::to_string(m_ConnectionId));
            return;
        }
        // The same message object is filled again for each frame, so a handler must take what it
        // needs before it returns. Afterwards reader and conn are cleared, which also lets go of
        // the references.
        m_DispatchMessage->msgType = msgType;
        m_DispatchMessage->reader = payloadReader;
        m_DispatchMessage->conn = Ref<NetworkConnection>(this);
        m_DispatchMessage->channelId = channelId;
        // A body that does not decode ends this packet, not the caller's whole update.
        try
        {
            handler->Invoke(m_DispatchMessage);
        }
        catch (const ScriptRuntime::ScriptException&)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("connection " + std::to_string(m_ConnectionId) + " drops a malformed message of type " + std::to_string(msgType));
            m_DispatchMessage->reader = nullptr;
            m_DispatchMessage->conn = nullptr;
            return;
        }
        m_DispatchMessage->reader = nullptr;
        m_DispatchMessage->conn = nullptr;
        // Reached only after a handler has returned normally, so frames that were dropped or
        // raised do not count as a sign of life.
        m_LastMessageTime = NuvroEngine::Time::time();
    }
}

// Runs a handler directly on a reader that already stands at the body, without a frame header.
// Nothing is caught here: an exception goes to the caller, which is HandleReader's catch when the
// call comes from within a dispatch.
bool NetworkConnection::InvokeHandler(int16_t msgType, Ref<NetworkReader> reader, int32_t channelId)
{
    Ref<NetworkMessageCallback> handler;
    if (m_HandlerDictionary.Get() == nullptr || !m_HandlerDictionary->TryGetValue(msgType, &handler))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("no handler for message type " + std::to_string(msgType) + " on connection " + std::to_string(m_ConnectionId));
        return false;
    }
    m_InvokeMessage->msgType = msgType;
    m_InvokeMessage->conn = Ref<NetworkConnection>(this);
    m_InvokeMessage->reader = std::move(reader);
    m_InvokeMessage->channelId = channelId;
    handler->Invoke(m_InvokeMessage);
    m_InvokeMessage->reader = nullptr;
    m_InvokeMessage->conn = nullptr;
    return true;
}

// Passes the caller's message through unchanged, conn included, and unlike the overload above
// gives false without logging when there is no handler.
bool NetworkConnection::InvokeHandler(Ref<NetworkMessage> message)
{
    Ref<NetworkMessageCallback> handler;
    if (message.Get() == nullptr || m_HandlerDictionary.Get() == nullptr || !m_HandlerDictionary->TryGetValue(message->msgType, &handler))
        return false;
    handler->Invoke(std::move(message));
    return true;
}

// Adds one piece to the channel's buffer and goes on only when the buffer reports a complete
// message. That message has the same 4-byte header as a plain frame, so anything shorter is
// dropped.
void NetworkConnection::HandleFragment(Ref<NetworkReader> reader, int32_t channelId)
{
    if (channelId < 0 || channelId >= ChannelCount())
        return;
    Ref<NetworkChannelBuffer> channel = (*m_Channels.Get())[channelId];
    if (!channel->HandleFragment(reader))
        return;
    Ref<NetworkByteBuffer> assembled = channel->fragmentBuffer();
    const uint32_t count = assembled->Position();
    if (count < 4)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("connection " + std::to_string(m_ConnectionId) + " drops a fragmented message of " + std::to_string(count) + " bytes");
        return;
    }
    // Copied out of the channel's buffer, so the handler reads bytes that later fragments cannot
    // overwrite.
    Ref<ByteArray> bytes = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(count));
    std::copy(assembled->Data(), assembled->Data() + count, bytes->begin());
    Ref<NetworkReader> message = ScriptRuntime::New<NetworkReader>(bytes);
    // The size field is read just to step over it. It has 16 bits and a reassembled message may be
    // longer, so the length comes from count instead.
    message->ReadUInt16();
    const int16_t msgType = message->ReadInt16();
    // Fragments do not nest: a reassembled end marker would hand the same bytes on again.
    if (msgType == NetworkChannelBuffer::kFragmentMessageType)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("connection " + std::to_string(m_ConnectionId) + " drops a fragmented message that is itself a fragment");
        return;
    }
    InvokeHandler(msgType, std::move(message), channelId);
}

// The controller id is also the index, so gaps are filled with blank controllers: storing id 2 in
// an empty list adds three and then replaces the last. An id already in use is overwritten. The id
// must not be negative.
void NetworkConnection::SetPlayerController(Ref<NetworkPlayerController> player)
{
    while (m_PlayerControllers->Count() <= player->playerControllerId)
        m_PlayerControllers->Add(ScriptRuntime::New<NetworkPlayerController>());
    (*m_PlayerControllers.Get())[player->playerControllerId] = player;
}

// The result is null whenever false is returned. The search goes by the stored id and IsValid, so
// blank slots are passed over.
bool NetworkConnection::GetPlayerController(int16_t playerControllerId, Ref<NetworkPlayerController>* player)
{
    *player = nullptr;
    for (const Ref<NetworkPlayerController>& controller : *m_PlayerControllers.Get())
        if (controller.Get() != nullptr && controller->IsValid() && controller->playerControllerId == playerControllerId)
        {
            *player = controller;
            return true;
        }
    return false;
}

// The slot is replaced by a blank controller, not removed, because removal would shift later
// controllers away from the index that equals their id. A slot that is already blank ends in the
// error log.
void NetworkConnection::RemovePlayerController(int16_t playerControllerId)
{
    if (playerControllerId >= 0 && playerControllerId < m_PlayerControllers->Count())
    {
        Ref<NetworkPlayerController>& slot = (*m_PlayerControllers.Get())[playerControllerId];
        if (slot.Get() != nullptr && slot->IsValid() && slot->playerControllerId == playerControllerId)
        {
            slot = ScriptRuntime::New<NetworkPlayerController>();
            return;
        }
    }
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("RemovePlayerController: no player controller " + std::to_string(playerControllerId));
}

// The set answers whether an identity is already listed, and the list keeps the references; both
// must change together. A repeated call adds no second entry but still calls ShowTo.
void NetworkConnection::AddToVisList(Ref<NetworkIdentity> identity)
{
    if (m_VisibleSet.insert(identity.Get()).second)
        m_VisibleObjects->Add(identity);
    NetworkServer::ShowTo(std::move(identity), Ref<NetworkConnection>(this));
}

// For a destroyed object the peer is not told to hide it from here. Removing an identity that is
// not listed leaves the list alone.
void NetworkConnection::RemoveFromVisList(Ref<NetworkIdentity> identity, bool isDestroyed)
{
    if (m_VisibleSet.erase(identity.Get()) != 0)
        m_VisibleObjects->Remove(identity);
    if (!isDestroyed)
        NetworkServer::HideFrom(std::move(identity), Ref<NetworkConnection>(this));
}

void NetworkConnection::RemoveObservers()
{
    // Works on a copy, so the loop stays valid even if an identity changes the visible list while
    // it drops this observer. List and set are then emptied together.
    const std::vector<Ref<NetworkIdentity>> visible(m_VisibleObjects->begin(), m_VisibleObjects->end());
    for (const Ref<NetworkIdentity>& identity : visible)
        if (identity.Get() != nullptr)
            identity->RemoveObserverInternal(Ref<NetworkConnection>(this));
    m_VisibleObjects->Clear();
    m_VisibleSet.clear();
}

// Stores network ids, not references, which is why Dispose has to look the objects up again. The
// list is made on first use, and an id is entered once.
void NetworkConnection::AddOwnedObject(Ref<NetworkIdentity> identity)
{
    if (m_ClientOwnedObjects.Get() == nullptr)
        m_ClientOwnedObjects = ScriptRuntime::New<ObjectIdList>();
    if (!m_ClientOwnedObjects->Contains(identity->netId()))
        m_ClientOwnedObjects->Add(identity->netId());
}

void NetworkConnection::RemoveOwnedObject(Ref<NetworkIdentity> identity)
{
    if (m_ClientOwnedObjects.Get() != nullptr)
        m_ClientOwnedObjects->Remove(identity->netId());
}

NetworkPlayerController::~NetworkPlayerController() = default;

void NetworkPlayerController::ctor(Ref<NuvroEngine::GameObject> go, int16_t controllerId)
{
    gameObject = std::move(go);
    // Looks at the field, not at the parameter, which has just been moved from. Without a game
    // object the identity stays null.
    identity = gameObject != nullptr ? gameObject->GetComponent<NetworkIdentity>() : nullptr;
    playerControllerId = controllerId;
}

Ref<System::String> NetworkPlayerController::ToString() const
{
    constexpr char kNone[] = "(none)";
    const std::string id = identity.Get() != nullptr ? std::to_string(identity->netId().m_Value) : kNone;
    // Asks whether the object is alive, not just whether the reference is set, before reading its
    // name. With neither identity nor object, controller 0 gives "controller 0 object (none)
    // (none)".
    const std::string name = IsAlive(gameObject.Get()) ? ObjectNameText(gameObject.Get()) : kNone;
    return System::String::New("controller " + std::to_string(playerControllerId) + " object " + id + " " + name);
}

// For host 0, connection 1, not ready and with two channels this gives "host 0 connection 1 ready
// no channels 2".
Ref<System::String> NetworkConnection::ToString() const
{
    return System::String::New("host " + std::to_string(m_HostId) + " connection " + std::to_string(m_ConnectionId) + " ready " + (m_IsReady ? "yes" : "no") +
                               " channels " + std::to_string(ChannelCount()));
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Makes the class known to the script runtime under its script names. The casts on the two
// constructors pick one overload each, since the bare name would be ambiguous.
NUVRO_SCRIPT_CLASS(NetworkPlayerController, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkPlayerController")
{
    c.Field("playerControllerId", &NetworkPlayerController::playerControllerId);
    c.Field("identity", &NetworkPlayerController::identity);
    c.Field("gameObject", &NetworkPlayerController::gameObject);
    c.Method(".ctor", static_cast<void (NetworkPlayerController::*)()>(&NetworkPlayerController::ctor));
    c.Method(".ctor", static_cast<void (NetworkPlayerController::*)(Ref<NuvroEngine::GameObject>, int16_t)>(&NetworkPlayerController::ctor));
    c.Method("ToString", &NetworkPlayerController::ToString);
    c.Method("get_IsValid", &NetworkPlayerController::IsValid);
}

// The strings are the names scripts see and can differ from the C++ ones, as with hostId for
// m_HostId; renaming a member here must leave its string alone. Fields marked kept are registered
// as private.
NUVRO_SCRIPT_CLASS(NetworkConnection, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkConnection")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_Channels", &NetworkConnection::m_Channels, kept);
    c.Field("m_PlayerControllers", &NetworkConnection::m_PlayerControllers, kept);
    c.Field("m_DispatchMessage", &NetworkConnection::m_DispatchMessage, kept);
    c.Field("m_VisibleObjects", &NetworkConnection::m_VisibleObjects, kept);
    c.Field("m_Writer", &NetworkConnection::m_Writer, kept);
    c.Field("m_HandlerDictionary", &NetworkConnection::m_HandlerDictionary, kept);
    c.Field("m_HandlerTable", &NetworkConnection::m_HandlerTable, kept);
    c.Field("m_ClientOwnedObjects", &NetworkConnection::m_ClientOwnedObjects, kept);
    c.Field("m_InvokeMessage", &NetworkConnection::m_InvokeMessage, kept);
    c.Field("m_LastError", &NetworkConnection::m_LastError, kept);
    c.Field("hostId", &NetworkConnection::m_HostId);
    c.Field("connectionId", &NetworkConnection::m_ConnectionId);
    c.Field("isReady", &NetworkConnection::m_IsReady);
    c.Field("address", &NetworkConnection::m_Address);
    c.Field("lastMessageTime", &NetworkConnection::m_LastMessageTime);
    c.Field("logNetworkMessages", &NetworkConnection::m_LogNetworkMessages);
    c.Field("m_Disposed", &NetworkConnection::m_Disposed, kept);
    c.Finalizer(&NetworkConnection::Finalize);
    c.Method(".ctor", &NetworkConnection::ctor);
    c.Method("Initialize", &NetworkConnection::Initialize).Virtual();
    c.Method("SetHandlers", &NetworkConnection::SetHandlers);
    c.Method("Disconnect", &NetworkConnection::Disconnect);
    // Of the two Dispose overloads the one with the flag is registered, and the cast selects it.
    c.Method("Dispose", static_cast<void (NetworkConnection::*)(bool)>(&NetworkConnection::Dispose)).Virtual();
    c.Method("SetChannelOption", &NetworkConnection::SetChannelOption);
    c.Method("SetMaxDelay", &NetworkConnection::SetMaxDelay);
    c.Method("FlushChannels", &NetworkConnection::FlushChannels);
    c.Method("CheckChannel", &NetworkConnection::CheckChannel);
    c.Method("Send", &NetworkConnection::Send).Virtual();
    c.Method("SendByChannel", &NetworkConnection::SendByChannel).Virtual();
    c.Method("SendBytes", &NetworkConnection::SendBytes).Virtual();
    c.Method("SendWriter", &NetworkConnection::SendWriter).Virtual();
    c.Method("TransportReceive", &NetworkConnection::TransportReceive).Virtual();
    c.Method("TransportSend", &NetworkConnection::TransportSend).Virtual();
    c.Method("HandleFragment", &NetworkConnection::HandleFragment);
    c.Method("SetPlayerController", &NetworkConnection::SetPlayerController);
    c.Method("GetPlayerController", &NetworkConnection::GetPlayerController);
    c.Method("RemovePlayerController", &NetworkConnection::RemovePlayerController);
    c.Method("ToString", &NetworkConnection::ToString);
    c.Method("get_playerControllers", &NetworkConnection::playerControllers);
    c.Method("get_clientOwnedObjects", &NetworkConnection::clientOwnedObjects);
    c.Method("AddToVisList", &NetworkConnection::AddToVisList);
    c.Method("RemoveFromVisList", &NetworkConnection::RemoveFromVisList);
    c.Method("RemoveObservers", &NetworkConnection::RemoveObservers);
    c.Method("AddOwnedObject", &NetworkConnection::AddOwnedObject);
    c.Method("RemoveOwnedObject", &NetworkConnection::RemoveOwnedObject);
    c.Method("get_lastError", &NetworkConnection::lastError);
    c.Method("set_lastError", &NetworkConnection::set_lastError);
}
