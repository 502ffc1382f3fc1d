/*
 * Runs a host's own client against the server in the same process. InternalConnectLocalServer
 * comes first and sets up the connection, its handlers and the spare records. PostInternalMessage,
 * InvokeHandlerOnClient and InvokeBytesOnClient all pass through Queue into m_InternalMessages,
 * and Update dispatches that list in order. Records circulate between the queue and
 * m_SpareMessages, while two lists trade places during a pass so that handlers can post as it
 * runs.
 */
#include "ScriptApi/Networking/NetworkLocalClient.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLocalConnections.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace NuvroEngine::Networking
{
namespace
{
// A frame's length and type.
constexpr int32_t kFrameHeaderBytes = 4;
} // namespace

void NetworkLocalClient::ctor()
{
    NetworkClient::ctor();
    // Both lists must exist before the first Update. The spare list is not made until the client
    // connects, which is why Queue and Update test it for null.
    m_InternalMessages = ScriptRuntime::New<MessageList>();
    m_FreeMessages = ScriptRuntime::New<MessageList>();
}

void NetworkLocalClient::InternalConnectLocalServer(bool generateConnectMsg)
{
    // The pool is built once and kept when the same client connects again.
    if (m_SpareMessages.Get() == nullptr)
    {
        m_SpareMessages = ScriptRuntime::New<MessageList>();
        for (int32_t i = 0; i < kSpareMessages; ++i)
            m_SpareMessages->Add(ScriptRuntime::New<NetworkInternalMessage>());
    }
    m_LocalServer = NetworkServer::instance();
    Ref<NetworkLocalServerConnection> conn = ScriptRuntime::New<NetworkLocalServerConnection>(m_LocalServer);
    m_Connection = conn;
    SetHandlers(m_Connection);
    // The server assigns the connection id when it takes in this client, so the connection has to
    // exist by now.
    m_Connection->m_ConnectionId = NetworkServer::AddLocalClient(Ref<NetworkLocalClient>(this));
    m_ConnectState = ConnectState::Connected;
    SetActive(true);
    NetworkClientScene::RegisterSystemHandlers(Ref<NetworkClient>(this), true);
    // The connect message is only queued, so its handler runs in a later Update, when the setup
    // here, m_Connected included, is complete.
    if (generateConnectMsg)
        PostInternalMessage(NetworkMessageType::Connect);
    m_Connected = true;
}

void NetworkLocalClient::Disconnect()
{
    NetworkClientScene::HandleClientDisconnect(m_Connection);
    // Guards against a second disconnect message when Disconnect is called again.
    if (m_Connected)
    {
        // Queued, not invoked: the handler runs on the next Update, which needs m_Connection, and
        // this method does not clear it.
        PostInternalMessage(NetworkMessageType::Disconnect);
        m_Connected = false;
    }
    m_ConnectState = ConnectState::Disconnected;
    if (m_Connection.Get() != nullptr)
        NetworkServer::RemoveLocalClient(m_Connection);
}

// Reuses a spare record if there is one and allocates only when the pool is empty or not yet made.
void NetworkLocalClient::Queue(Ref<ByteArray> buffer, int32_t channelId)
{
    Ref<NetworkInternalMessage> record;
    if (m_SpareMessages.Get() != nullptr && m_SpareMessages->Count() > 0)
    {
        // Taking the last record means no others have to shift.
        const int32_t last = m_SpareMessages->Count() - 1;
        record = (*m_SpareMessages.Get())[last];
        m_SpareMessages->RemoveAt(last);
    }
    else
    {
        record = ScriptRuntime::New<NetworkInternalMessage>();
    }
    // Both fields are overwritten, so nothing remains from the record's previous use.
    record->buffer = std::move(buffer);
    record->channelId = channelId;
    m_InternalMessages->Add(record);
}

// Queues a frame with no payload: 4 bytes of header, just enough to pass the length check in
// Update.
void NetworkLocalClient::PostInternalMessage(int16_t msgType)
{
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    writer->StartMessage(msgType);
    writer->FinishMessage();
    Queue(writer->AsArray(), 0);
}

void NetworkLocalClient::InvokeHandlerOnClient(int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId)
{
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    writer->StartMessage(msgType);
    // The message is written out at once, so changing the object afterwards does not affect what
    // the handler reads.
    msg->Serialize(writer);
    writer->FinishMessage();
    Queue(writer->AsArray(), channelId);
}

// The bytes must already form a whole frame with length and type. The queue keeps this reference
// until Update, without copying the array.
void NetworkLocalClient::InvokeBytesOnClient(Ref<ByteArray> buffer, int32_t channelId)
{
    Queue(std::move(buffer), channelId);
}

void NetworkLocalClient::Update()
{
    if (m_InternalMessages->Count() == 0)
        return;
    // Held for the pass: a handler may stop the client.
    Ref<NetworkLocalClient> self(this);
    // Messages posted by the handlers below land in the other list and wait a frame.
    Ref<MessageList> processing = m_InternalMessages;
    // The free list is empty here, because each completed pass ends by clearing it.
    m_InternalMessages = m_FreeMessages;
    m_FreeMessages = processing;
    if (m_DispatchMessage.Get() == nullptr)
        m_DispatchMessage = ScriptRuntime::New<NetworkMessage>();
    for (int32_t i = 0; i < processing->Count(); ++i)
    {
        Ref<NetworkInternalMessage> record = (*processing.Get())[i];
        // A frame of exactly 4 bytes is valid and has an empty payload; anything shorter has no
        // complete type to read.
        if (record->buffer.Get() == nullptr || record->buffer->Length() < kFrameHeaderBytes)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("local client drops a message shorter than a frame header");
        }
        else if (m_Connection.Get() != nullptr)
        {
            // One reader and one message serve all frames. The next frame overwrites them, so a
            // handler must not keep either after it returns.
            if (m_DispatchReader.Get() == nullptr)
                m_DispatchReader = ScriptRuntime::New<NetworkReader>(record->buffer);
            else
                m_DispatchReader->Replace(record->buffer);
            // Skips the length. The type is read next, which leaves the reader at the payload for
            // the handler.
            m_DispatchReader->ReadInt16();
            m_DispatchMessage->channelId = record->channelId;
            m_DispatchMessage->conn = m_Connection;
            m_DispatchMessage->reader = m_DispatchReader;
            m_DispatchMessage->msgType = m_DispatchReader->ReadInt16();
            m_Connection->InvokeHandler(m_DispatchMessage);
            m_Connection->m_LastMessageTime = Time::time();
        }
        // Lets go of the frame before the record is pooled. The pool may outgrow its first 64: if
        // 70 frames wait at once, 6 records are newly made and all 70 come back.
        record->buffer = nullptr;
        if (m_SpareMessages.Get() != nullptr)
            m_SpareMessages->Add(record);
    }
    // Example: A and B are queued and A's handler posts C. A and B are dispatched, then C is moved
    // into the emptied list, which becomes the queue again.
    processing->Clear();
    // Whatever the handlers posted is next frame's work, in the order they posted it.
    for (const Ref<NetworkInternalMessage>& posted : *m_InternalMessages.Get())
        processing->Add(posted);
    m_InternalMessages->Clear();
    // Restores the two roles: the emptied list is free for the next pass and the other holds the
    // waiting frames.
    m_FreeMessages = m_InternalMessages;
    m_InternalMessages = processing;
}

void NetworkLocalClient::AddLocalPlayer(Ref<NetworkPlayerController> player)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("local client adds player " + ObjectNameText(player->gameObject.Get()) + " on connection " +
                        std::to_string(m_Connection->connectionId()));
    // Marked ready directly, with no ready message going through the queue.
    m_Connection->set_isReady(true);
    m_Connection->SetPlayerController(player);
    if (Ref<NetworkIdentity> identity = player->identity; identity.Get() != nullptr)
    {
        // Registers the controller's own object under its net id, so client lookups by that id
        // find the very object the server uses.
        NetworkClientScene::SetLocalObject(identity->netId(), identity->gameObject());
        identity->set_connectionToServer(m_Connection);
    }
    NetworkClientScene::InternalAddPlayer(player->identity, player->playerControllerId);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Registered under the name of a type nested in NetworkLocalClient, although in C++ it is a class
// of its own.
NUVRO_SCRIPT_CLASS(NetworkInternalMessage, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkLocalClient/InternalMessage")
{
    c.Field("buffer", &NetworkInternalMessage::buffer);
    c.Field("channelId", &NetworkInternalMessage::channelId);
}

NUVRO_SCRIPT_CLASS(NetworkLocalClient, NetworkClient, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkLocalClient")
{
    constexpr auto kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_InternalMessages", &NetworkLocalClient::m_InternalMessages, kept);
    c.Field("m_FreeMessages", &NetworkLocalClient::m_FreeMessages, kept);
    c.Field("m_SpareMessages", &NetworkLocalClient::m_SpareMessages, kept);
    c.Field("m_LocalServer", &NetworkLocalClient::m_LocalServer, kept);
    c.Field("m_DispatchMessage", &NetworkLocalClient::m_DispatchMessage, kept);
    c.Field("m_DispatchReader", &NetworkLocalClient::m_DispatchReader, kept);
    c.Field("m_Connected", &NetworkLocalClient::m_Connected, kept);
    c.Method(".ctor", &NetworkLocalClient::ctor);
    // Disconnect and Update are registered as virtual because they override the base client's, so
    // calls made through a NetworkClient reach these versions.
    c.Method("Disconnect", &NetworkLocalClient::Disconnect).Virtual();
    c.Method("Update", &NetworkLocalClient::Update).Virtual();
    c.Method("InternalConnectLocalServer", &NetworkLocalClient::InternalConnectLocalServer);
    c.Method("PostInternalMessage", &NetworkLocalClient::PostInternalMessage);
    c.Method("InvokeHandlerOnClient", &NetworkLocalClient::InvokeHandlerOnClient);
    c.Method("InvokeBytesOnClient", &NetworkLocalClient::InvokeBytesOnClient);
    c.Method("AddLocalPlayer", &NetworkLocalClient::AddLocalPlayer);
}
