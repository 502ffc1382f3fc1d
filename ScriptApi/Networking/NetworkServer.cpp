/*
 * Runs the server side of the networking layer through one lazily made instance, with static
 * methods that forward to its host object. Listen and ListenRelay open the host, mark the server
 * active and register the built-in message handlers. Host events come back through the adapter,
 * which passes them to the server's own connect, disconnect, data and error methods. Update drives
 * the host first and the spawned objects after it. The send methods choose their targets, which
 * are all connections, the ready ones or the observers of an object, and Shutdown closes the
 * connections and drops the instance.
 */
#include "ScriptApi/Networking/NetworkServer.h"

#include <mutex>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLocalConnections.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace NuvroEngine::Networking
{
// Made by instance() on first use and cleared by Shutdown, after which the next call to instance()
// makes a new server.
Ref<NetworkServer> NetworkServer::s_Instance;
// Set once a host has been opened and cleared by Shutdown, even when there is no instance. Making
// the instance alone does not set it.
bool NetworkServer::s_Active = false;
// Copied from the default channel configuration when the built-in handlers are registered.
// Shutdown leaves it as it is.
uint16_t NetworkServer::s_MaxPacketSize = 0;
// Survives Shutdown; ResetForTests drops it.
Ref<RemovePlayerMessage> NetworkServer::s_RemovePlayerMessage;

namespace
{
std::mutex& InstanceLock()
{
    // A function-local static is made on first use, so the lock exists however early instance() is
    // called.
    static std::mutex lock;
    return lock;
}

// Made on first registration and reused, so every server registers the same objects.
struct BuiltInHandlers
{
    Ref<NetworkMessageCallback> ready, command, transform, childTransform, removePlayer, animation, animationParameters, animationTrigger, fragment;
};

BuiltInHandlers& Handlers()
{
    static BuiltInHandlers handlers;
    return handlers;
}

Ref<NetworkMessageCallback> Cached(Ref<NetworkMessageCallback>& slot, void (*function)(Ref<NetworkMessage>), const char* name)
{
    // The callback is made only while the slot is empty. Later calls return the stored one and
    // ignore the function and name passed in.
    if (slot.Get() == nullptr)
        slot = NetworkMessageCallback::Of(NetworkMessageCallback::Function(function), name);
    return slot;
}

Ref<NetworkIdentity> IdentityOf(const Ref<NuvroEngine::GameObject>& obj)
{
    // A null or destroyed object gives a null identity, so callers need only one null test for a
    // missing object and a missing component.
    if (!NuvroEngine::Object::op_Implicit(obj.Get()))
        return nullptr;
    return obj->GetComponent<NetworkIdentity>();
}

// The errors an object update may raise for an object destroyed under it.
bool IsDestroyedObjectError(const ScriptRuntime::ScriptException& failure)
{
    // Matches two families, the runtime's NullReferenceException and the engine's own null
    // reference exception, each by exact class or by derivation. Any other error gives false, and
    // UpdateObjects then throws it on.
    const ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(failure.GetException());
    const ScriptRuntime::Class* nullReference = ScriptRuntime::FindCorlibClass("System", "NullReferenceException");
    return klass == nullReference || ScriptRuntime::ClassHasParent(klass, nullReference) ||
           ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<NuvroEngine::EngineNullReferenceException>()) ||
           klass == ScriptRuntime::ClassOf<NuvroEngine::EngineNullReferenceException>();
}
} // namespace

// Ties the host to its server. The callbacks use m_Owner without a null test, so the owner must be
// a live server.
void NetworkServer::NetworkServerHostAdapter::ctor(Ref<NetworkServer> owner)
{
    NetworkHostServer::ctor();
    m_Owner = owner.Get();
}

// The connection id is dropped here: the server's handler takes only the error code, as there is
// no connection object to hand over.
void NetworkServer::NetworkServerHostAdapter::OnConnectError(int32_t connectionId, uint8_t error)
{
    (void)connectionId;
    m_Owner->OnConnectError(error);
}

void NetworkServer::NetworkServerHostAdapter::OnDataError(Ref<NetworkConnection> conn, uint8_t error)
{
    m_Owner->OnDataError(std::move(conn), error);
}

void NetworkServer::NetworkServerHostAdapter::OnDisconnectError(Ref<NetworkConnection> conn, uint8_t error)
{
    m_Owner->OnDisconnectError(std::move(conn), error);
}

void NetworkServer::NetworkServerHostAdapter::OnConnected(Ref<NetworkConnection> conn)
{
    m_Owner->OnConnected(std::move(conn));
}

void NetworkServer::NetworkServerHostAdapter::OnDisconnected(Ref<NetworkConnection> conn)
{
    m_Owner->OnDisconnected(std::move(conn));
}

void NetworkServer::NetworkServerHostAdapter::OnData(Ref<NetworkConnection> conn, int32_t receivedSize, int32_t channelId)
{
    m_Owner->OnData(std::move(conn), receivedSize, channelId);
}

// Builds the parts that the other methods use without null tests: the object table, the local
// connection list and the host. The active transport is initialised before the host is made. When
// instance() makes the server, s_Instance is still null and the instance lock is held while this
// runs, so nothing called from here may go through instance().
void NetworkServer::ctor()
{
    m_LocalConnections = ScriptRuntime::New<ConnectionList>();
    m_MaxDelay = 0.1f;
    NetworkManager::ActiveTransport()->Init();
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("network server made, protocol 1");
    m_Objects = ScriptRuntime::New<NetworkObjectTable>();
    m_Host = ScriptRuntime::New<NetworkServerHostAdapter>(Ref<NetworkServer>(this));
}

// Never returns null: the server is made when there is none. The static accessors below go through
// it, so even reading a property after Shutdown creates a fresh server without the earlier
// configuration.
Ref<NetworkServer> NetworkServer::instance()
{
    if (s_Instance.Get() == nullptr)
    {
        std::lock_guard<std::mutex> lock(InstanceLock());
        // Tested again under the lock, because another caller may have made the server between the
        // first test and taking the lock. Without this a second server would replace the first.
        if (s_Instance.Get() == nullptr)
            s_Instance = ScriptRuntime::New<NetworkServer>();
    }
    return s_Instance;
}

// Closes the connections while s_Instance is still set, so that a disconnect handler calling a
// static method reaches this server instead of making a new one. The local Ref keeps the server
// alive until the block ends. Calling it with no server just clears the active flag.
void NetworkServer::Shutdown()
{
    if (Ref<NetworkServer> server = s_Instance; server.Get() != nullptr)
    {
        server->m_Host->DisconnectAllConnections();
        if (server->m_LocalConnection.Get() != nullptr)
        {
            // Disconnected before it is disposed, and cleared so that nothing reaches the disposed
            // connection through the server.
            server->m_LocalConnection->Disconnect();
            server->m_LocalConnection->Dispose();
            server->m_LocalConnection = nullptr;
        }
        server->m_LocalClientActive = false;
        server->m_Host->Stop();
        s_Instance = nullptr;
    }
    s_Active = false;
}

void NetworkServer::Update()
{
    // Held for the pass: a handler may shut the server down under it.
    Ref<NetworkServer> server = s_Instance;
    if (server.Get() == nullptr)
        return;
    // The host goes first, so the object pass sees what the message handlers changed. If a handler
    // shuts the server down, the object pass still runs on the held instance.
    server->m_Host->Update();
    server->UpdateObjects();
}

// Updates the state of each object in the table and, on some passes, removes entries whose objects
// have been destroyed.
void NetworkServer::UpdateObjects()
{
    // The identities are copied out first, since UpdateState may lead to objects being added or
    // removed, which would upset a loop over the table itself. The Refs also keep them alive for
    // the pass.
    std::vector<Ref<NetworkIdentity>> identities;
    for (const auto& entry : m_Objects->GetObjects()->Entries())
        identities.push_back(entry.value);
    for (const Ref<NetworkIdentity>& identity : identities)
    {
        try
        {
            identity->UpdateState();
        }
        catch (const ScriptRuntime::ScriptException& failure)
        {
            // An object destroyed during the pass is skipped so that the rest still get their
            // update. Any other error leaves the method at once, before the remaining objects and
            // the sweep.
            if (!IsDestroyedObjectError(failure))
                throw;
        }
    }
    // The count rises on each pass that gets this far, and the sweep runs when its value before
    // the increment is a multiple of kSweepInterval, zero included.
    if (m_UpdateCount++ % kSweepInterval != 0)
        return;
    // Ids are gathered first and removed afterwards, because removing an entry here would change
    // the table being walked. The identity is tested before its game object is asked for, so a
    // destroyed identity is never used.
    for (const auto& entry : m_Objects->GetObjects()->Entries())
        if (!NuvroEngine::Object::op_Implicit(entry.value.Get()) || !NuvroEngine::Object::op_Implicit(entry.value->gameObject().Get()))
            m_RemoveIds.insert(entry.key);
    if (m_RemoveIds.empty())
        return;
    for (NetworkObjectId id : m_RemoveIds)
        m_Objects->RemoveObject(id);
    // The set is a member kept between sweeps, so it must be emptied: an id left in it would be
    // removed again by the next sweep, even if it was in use by then.
    m_RemoveIds.clear();
}

bool NetworkServer::localClientActive()
{
    return instance()->m_LocalClientActive;
}

Ref<NetworkServer::ConnectionList> NetworkServer::localConnections()
{
    return instance()->m_LocalConnections;
}

Ref<NetworkObjectTable::ObjectDictionary> NetworkServer::objects()
{
    return instance()->m_Objects->GetObjects();
}

Ref<NetworkServer::ConnectionList> NetworkServer::connections()
{
    return instance()->m_Host->connections();
}

Ref<NetworkHandlerTable::HandlerDictionary> NetworkServer::handlers()
{
    return instance()->m_Host->handlers();
}

Ref<HostTopology> NetworkServer::hostTopology()
{
    return instance()->m_Host->hostTopology();
}

int32_t NetworkServer::listenPort()
{
    return instance()->m_Host->listenPort();
}

int32_t NetworkServer::serverHostId()
{
    return instance()->m_Host->serverHostId();
}

void NetworkServer::set_useWebSockets(bool value)
{
    instance()->m_Host->set_useWebSockets(value);
}

int32_t NetworkServer::channelCount()
{
    // Read through plain pointers: every state pass of every object asks.
    if (s_Instance.Get() == nullptr)
        instance();
    HostTopology* topology = s_Instance->m_Host->m_HostTopology.Get();
    // Without a topology or a default configuration the count is 0, not an error.
    if (topology == nullptr || topology->m_DefConfig.Get() == nullptr)
        return 0;
    return topology->m_DefConfig->ChannelCount();
}

bool NetworkServer::Configure(Ref<ConnectionConfig> config, int32_t maxConnections)
{
    return instance()->m_Host->Configure(std::move(config), maxConnections);
}

bool NetworkServer::Configure(Ref<HostTopology> topology)
{
    return instance()->m_Host->Configure(std::move(topology));
}

bool NetworkServer::Listen(int32_t port)
{
    // Listening on a port alone passes a null address to the host.
    return OpenHost(nullptr, port);
}

bool NetworkServer::Listen(Ref<System::String> ipAddress, int32_t port)
{
    return OpenHost(std::move(ipAddress), port);
}

// Shared by both Listen overloads. When the host cannot listen, it returns false with the active
// flag unchanged and no handlers registered.
bool NetworkServer::OpenHost(Ref<System::String> ipAddress, int32_t port)
{
    if (!instance()->m_Host->Listen(std::move(ipAddress), port))
        return false;
    s_Active = true;
    RegisterBuiltInHandlers();
    return true;
}

// Takes the same steps as OpenHost but has no result to test: the server counts as active once the
// host's call returns.
void NetworkServer::ListenRelay(Ref<System::String> relayIp, int32_t relayPort, MatchNetworkId networkId, MatchSourceId sourceId, MatchNodeId nodeId)
{
    instance()->m_Host->ListenRelay(std::move(relayIp), relayPort, networkId, sourceId, nodeId);
    s_Active = true;
    RegisterBuiltInHandlers();
}

// Connects the built-in message types to their static handler functions. It runs after each
// successful open, and the callbacks come from the cache, so listening again registers the same
// objects.
void NetworkServer::RegisterBuiltInHandlers()
{
    Ref<NetworkServerHostAdapter> host = instance()->m_Host;
    // Must stay a reference: with a copy, the callbacks made by Cached would be lost and made anew
    // each time.
    BuiltInHandlers& cached = Handlers();
    host->RegisterSystemHandler(NetworkMessageType::Ready, Cached(cached.ready, &OnClientReadyMessage, "OnClientReadyMessage"));
    host->RegisterSystemHandler(NetworkMessageType::Command, Cached(cached.command, &OnCommandMessage, "OnCommandMessage"));
    host->RegisterSystemHandler(NetworkMessageType::LocalPlayerTransform, Cached(cached.transform, &OnClientTransformMessage, "OnClientTransformMessage"));
    host->RegisterSystemHandler(NetworkMessageType::LocalChildTransform, Cached(cached.childTransform, &OnClientChildTransformMessage, "OnClientChildTransformMessage"));
    host->RegisterSystemHandler(NetworkMessageType::RemovePlayer, Cached(cached.removePlayer, &OnRemovePlayerMessage, "OnRemovePlayerMessage"));
    host->RegisterSystemHandler(NetworkMessageType::Animation, Cached(cached.animation, &OnAnimationServerMessage, "OnAnimationServerMessage"));
    host->RegisterSystemHandler(NetworkMessageType::AnimationParameters,
                                Cached(cached.animationParameters, &OnAnimationParametersServerMessage, "OnAnimationParametersServerMessage"));
    host->RegisterSystemHandler(NetworkMessageType::AnimationTrigger, Cached(cached.animationTrigger, &OnAnimationTriggerServerMessage, "OnAnimationTriggerServerMessage"));
    host->RegisterSystemHandler(NetworkMessageType::Fragment, Cached(cached.fragment, &OnFragmentMessage, "OnFragmentMessage"));
    // Read after the host has been opened. With no topology or default configuration,
    // s_MaxPacketSize keeps its earlier value.
    Ref<HostTopology> topology = host->hostTopology();
    if (topology.Get() != nullptr && topology->DefaultConfig().Get() != nullptr)
        s_MaxPacketSize = topology->DefaultConfig()->m_PacketSize;
}

void NetworkServer::RegisterHandler(int16_t msgType, Ref<NetworkMessageCallback> handler)
{
    instance()->m_Host->RegisterHandler(msgType, std::move(handler));
}

Ref<NetworkConnection> NetworkServer::FindConnection(int32_t connectionId)
{
    return instance()->m_Host->FindConnection(connectionId);
}

// The send delay is set before the Connect handler runs, so that anything the handler sends
// already uses it. The script channel list goes out after the handler, and its result is not used.
void NetworkServer::OnConnected(Ref<NetworkConnection> conn)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("server: connection " + std::to_string(conn->connectionId()));
    conn->SetMaxDelay(m_MaxDelay);
    conn->InvokeHandlerNoData(NetworkMessageType::Connect);
    SendScriptChannels(conn);
}

// The Disconnect handler runs first, while the connection is still usable, as it is the one
// expected to destroy the player objects. The connection is disposed last because the steps before
// it still read from it.
void NetworkServer::OnDisconnected(Ref<NetworkConnection> conn)
{
    conn->InvokeHandlerNoData(NetworkMessageType::Disconnect);
    // Only warns and destroys nothing. Controller slots may be null, so each is tested before its
    // game object is read.
    for (const Ref<NetworkPlayerController>& controller : *conn->playerControllers().Get())
        if (controller.Get() != nullptr && NuvroEngine::Object::op_Implicit(controller->gameObject.Get()) && LogFilter::isWarningEnabled())
            NetworkLog::Warning("a player object of the closed connection is still alive: the disconnect handler did not destroy it");
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("server: connection closed " + std::to_string(conn->connectionId()));
    // Taken off the objects it observes before it is disposed, so that no observer list is left
    // with a disposed connection.
    conn->RemoveObservers();
    conn->Dispose();
}

void NetworkServer::OnData(Ref<NetworkConnection> conn, int32_t receivedSize, int32_t channelId)
{
    // The data itself is not an argument: it lies in the host's message buffer, and receivedSize
    // tells how much of that buffer belongs to this message.
    conn->TransportReceive(m_Host->messageBuffer(), receivedSize, channelId);
}

void NetworkServer::OnConnectError(uint8_t error)
{
    // std::to_string widens the byte to int, so the code is logged as a number and not as a
    // character.
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("server: connect error " + std::to_string(error));
    // With no connection, DispatchError returns without calling a handler, so for a connect error
    // the log line is the only effect.
    DispatchError(nullptr, error);
}

void NetworkServer::OnDataError(Ref<NetworkConnection> conn, uint8_t error)
{
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("server: data error " + std::to_string(error));
    DispatchError(std::move(conn), error);
}

void NetworkServer::OnDisconnectError(Ref<NetworkConnection> conn, uint8_t error)
{
    // The text reads from the connection, so it has to be built before conn is moved into
    // DispatchError.
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("server: disconnect error " + std::to_string(error) + " on " + System::String::Utf8Of(conn->ToString()) + " id " +
                          std::to_string(conn->connectionId()));
    DispatchError(std::move(conn), error);
}

// Passes an error code to the connection's Error handler in the same form as a received message.
void NetworkServer::DispatchError(Ref<NetworkConnection> conn, uint8_t error)
{
    // Without a registered Error handler there is nobody to tell, so no message is built.
    if (!handlers()->ContainsKey(NetworkMessageType::Error))
        return;
    // A connect error has no connection to dispatch on.
    if (conn.Get() == nullptr)
        return;
    Ref<ErrorCodeMessage> message = ScriptRuntime::New<ErrorCodeMessage>();
    message->errorCode = error;
    // Handlers read their message from a NetworkReader, so the error is serialized into a writer
    // and read back from it without touching the network. The reader covers the writer's whole
    // storage, so its Length is not the size of the message.
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    message->Serialize(writer);
    Ref<NetworkReader> reader = ScriptRuntime::New<NetworkReader>(writer);
    conn->InvokeHandler(NetworkMessageType::Error, reader, 0);
}

// Sends a new connection the list of registered scripts with their channels. Returns false when
// there is no registry or it is disabled, otherwise the result of the send.
bool NetworkServer::SendScriptChannels(Ref<NetworkConnection> conn)
{
    Ref<NetworkScriptRegistry> registry = NetworkScriptRegistry::s_Instance;
    if (registry.Get() == nullptr || !registry->m_Enabled)
        return false;
    // A reference into the registry's own table, kept alive by the Ref above. The array is sized
    // from it and then filled in the same order, so the table must not change in between: two
    // entries fill slots 0 and 1.
    const auto& entries = registry->m_Scripts->Entries();
    Ref<ScriptChannelListMessage> message = ScriptRuntime::New<ScriptChannelListMessage>();
    message->scripts = ScriptRuntime::NewArray<NetworkScriptEntry>(static_cast<int32_t>(entries.size()));
    int32_t index = 0;
    for (const auto& entry : entries)
        (*message->scripts.Get())[index++] = NetworkScriptEntry{entry.key, static_cast<uint8_t>(entry.value)};
    return conn->Send(NetworkMessageType::ScriptChannels, message);
}

bool NetworkServer::SendToAll(int16_t msgType, Ref<NetworkMessageBase> msg)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("server: send to all, type " + std::to_string(msgType));
    bool result = true;
    // The list may hold null slots, which are skipped. Using &= keeps the loop going after a
    // failure: results of true, false and true return false, yet all three sends were made. With
    // no connections the result is true.
    for (const Ref<NetworkConnection>& conn : *connections().Get())
        if (conn.Get() != nullptr)
            result &= conn->Send(msgType, msg);
    return result;
}

// Sends to ready connections only. With a context object these are its observers, and without one
// all ready connections of the server.
bool NetworkServer::SendToReady(Ref<NuvroEngine::GameObject> contextObj, int16_t msgType, Ref<NetworkMessageBase> msg)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("server: send to ready, type " + std::to_string(msgType));
    if (!NuvroEngine::Object::op_Implicit(contextObj.Get()))
    {
        // In this branch the results of the sends are not collected, so the caller gets true
        // whatever they were.
        for (const Ref<NetworkConnection>& conn : *connections().Get())
            if (conn.Get() != nullptr && conn->isReady())
                conn->Send(msgType, msg);
        return true;
    }
    Ref<NetworkIdentity> identity = IdentityOf(contextObj);
    // False here means that nothing was sent, as the object has no identity or no observer list.
    // An empty list, in contrast, returns true.
    if (identity == nullptr || identity->observers().Get() == nullptr)
        return false;
    bool result = true;
    // The loop runs over a copy, so a change to the observer list cannot disturb it, and the Refs
    // keep the connections alive until the end.
    const std::vector<Ref<NetworkConnection>> observers(identity->observers()->begin(), identity->observers()->end());
    for (const Ref<NetworkConnection>& conn : observers)
        if (conn->isReady())
            result &= conn->Send(msgType, msg);
    return result;
}

// Unlike SendToReady, this does not ask whether an observer is ready, and a missing context object
// returns false instead of falling back to all connections.
bool NetworkServer::SendToAllObservers(Ref<NuvroEngine::GameObject> contextObj, int16_t msgType, Ref<NetworkMessageBase> msg)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("server: send to observers, type " + std::to_string(msgType));
    Ref<NetworkIdentity> identity = IdentityOf(contextObj);
    if (identity == nullptr || identity->observers().Get() == nullptr)
        return false;
    bool result = true;
    const std::vector<Ref<NetworkConnection>> observers(identity->observers()->begin(), identity->observers()->end());
    for (const Ref<NetworkConnection>& conn : observers)
        result &= conn->Send(msgType, msg);
    return result;
}

// Sends the contents of a finished writer as raw bytes. Raises an exception, before anything is
// sent, when the writer holds more than kMaxWriterBytes; exactly that many is still accepted.
void NetworkServer::SendWriterToReadyObservers(Ref<NuvroEngine::GameObject> contextObj, Ref<NetworkWriter> writer, int32_t channelId)
{
    if (writer->FullPosition() > static_cast<uint32_t>(kMaxWriterBytes))
        ScriptRuntime::Raise(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<NuvroEngine::NuvroException>(), "the writer holds more bytes than one message may carry").Get());
    // The array may be longer than what was written, so the segment's count has to travel with it.
    const ByteSegment segment = writer->AsArraySegment();
    SendBytesToReadyObservers(std::move(contextObj), segment.m_Array, segment.m_Count, channelId);
}

// Without a context object the bytes go to all ready connections, otherwise to the ready observers
// of the object. Nothing is returned: failed sends show up only as one warning for the whole pass.
void NetworkServer::SendBytesToReadyObservers(Ref<NuvroEngine::GameObject> contextObj, Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId)
{
    if (!NuvroEngine::Object::op_Implicit(contextObj.Get()))
    {
        bool success = true;
        for (const Ref<NetworkConnection>& conn : *connections().Get())
            if (conn.Get() != nullptr && conn->isReady())
                success &= conn->SendBytes(bytes, numBytes, channelId);
        if (!success && LogFilter::isWarningEnabled())
            NetworkLog::Warning("server: a send to the ready connections failed");
        return;
    }
    Ref<NetworkIdentity> identity = IdentityOf(contextObj);
    // The identity may be null here, which the callee handles. The context object is passed along
    // only to name the object in warnings.
    SendBytesToObserversOf(identity.Get(), contextObj.Get(), bytes, numBytes, channelId);
}

// For callers that already hold the identity: it saves the component lookup and uses the identity
// itself as the name in warnings. The size limit is the same as in SendWriterToReadyObservers.
void NetworkServer::SendWriterToReadyObserversOf(NetworkIdentity* identity, Ref<NetworkWriter> writer, int32_t channelId)
{
    if (writer->FullPosition() > static_cast<uint32_t>(kMaxWriterBytes))
        ScriptRuntime::Raise(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<NuvroEngine::NuvroException>(), "the writer holds more bytes than one message may carry").Get());
    const ByteSegment segment = writer->AsArraySegment();
    SendBytesToObserversOf(identity, identity, segment.m_Array, segment.m_Count, channelId);
}

// The common end of both raw byte paths. The pointers are not owned, so the caller must keep the
// identity and the context object alive during the call.
void NetworkServer::SendBytesToObserversOf(NetworkIdentity* identity, NuvroEngine::Object* contextObj, const Ref<ByteArray>& bytes, int32_t numBytes,
                                           int32_t channelId)
{
    if (identity == nullptr || identity->observers().Get() == nullptr)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("server: cannot send for " + ObjectNameText(contextObj) + ", it is not spawned");
        return;
    }
    bool success = true;
    // By index: a send changes no observer list.
    ConnectionList* observers = identity->observers().Get();
    for (int32_t i = 0; i < observers->Count(); ++i)
    {
        NetworkConnection* conn = (*observers)[i].Get();
        if (conn == nullptr)
        {
            if (LogFilter::isWarningEnabled())
                NetworkLog::Warning("server: cannot send for " + ObjectNameText(contextObj) + ", it is not spawned");
            return;
        }
        // Observers that are not ready are passed over and do not count as failures.
        if (conn->isReady())
            success &= conn->SendBytes(bytes, numBytes, channelId);
    }
    if (!success && LogFilter::isWarningEnabled())
        NetworkLog::Warning("server: a send to the observers failed for " + ObjectNameText(contextObj));
}

// Shutdown runs first, and the other lines clear the static state that it leaves behind. With the
// handler cache emptied, the next Listen makes new callbacks.
void NetworkServer::ResetForTests()
{
    Shutdown();
    s_MaxPacketSize = 0;
    s_RemovePlayerMessage = nullptr;
    Handlers() = BuiltInHandlers();
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkServer, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkServer")
{
    // The fields below share this private flag, and the static ones add kFieldStatic to it.
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_LocalClientActive", &NetworkServer::m_LocalClientActive, kept);
    c.Field("m_LocalConnections", &NetworkServer::m_LocalConnections, kept);
    c.Field("m_LocalConnection", &NetworkServer::m_LocalConnection, kept);
    c.Field("m_Objects", &NetworkServer::m_Objects, kept);
    c.Field("m_Host", &NetworkServer::m_Host, kept);
    c.Field("m_MaxDelay", &NetworkServer::m_MaxDelay, kept);
    c.StaticField("s_Instance", &NetworkServer::s_Instance, kept | ScriptRuntime::kFieldStatic);
    c.StaticField("s_RemovePlayerMessage", &NetworkServer::s_RemovePlayerMessage, kept | ScriptRuntime::kFieldStatic);
    c.Method(".ctor", &NetworkServer::ctor);
    c.Method("get_instance", &NetworkServer::instance);
    c.Method("get_active", &NetworkServer::active);
    c.Method("get_localClientActive", &NetworkServer::localClientActive);
    c.Method("get_connections", &NetworkServer::connections);
    c.Method("get_handlers", &NetworkServer::handlers);
    c.Method("get_listenPort", &NetworkServer::listenPort);
    c.Method("get_serverHostId", &NetworkServer::serverHostId);
    c.Method("Shutdown", &NetworkServer::Shutdown);
    c.Method("Update", &NetworkServer::Update).Attribute(ScriptRuntime::ClassOf<NetworkPlayerLoopAttribute>());
    // The cast picks the overload that takes only a port; it is the one Listen registered for
    // scripts.
    c.Method("Listen", static_cast<bool (*)(int32_t)>(&NetworkServer::Listen));
    c.Method("SendToAll", &NetworkServer::SendToAll);
    c.Method("SendToReady", &NetworkServer::SendToReady);
    c.Method("Spawn", &NetworkServer::Spawn);
    c.Method("Destroy", &NetworkServer::Destroy);
    c.Method("AddPlayerForConnection", &NetworkServer::AddPlayerForConnection);
    c.Method("ReplacePlayer", &NetworkServer::ReplacePlayer);
    c.Method("SpawnOwnedBy", &NetworkServer::SpawnOwnedBy);
    c.Method("SpawnObjects", &NetworkServer::SpawnObjects);
    c.Method("SetClientReady", &NetworkServer::SetClientReady);
    c.Method("SetClientNotReady", &NetworkServer::SetClientNotReady);
    c.Method("SetAllClientsNotReady", &NetworkServer::SetAllClientsNotReady);
    c.Method("FindLocalObject", &NetworkServer::FindLocalObject);
}

// The slash in the name marks a class nested in NetworkServer. The callbacks are registered as
// virtual because they override those of NetworkHostServer, the base class given here.
NUVRO_SCRIPT_CLASS(NetworkServer::NetworkServerHostAdapter, NetworkHostServer, "NuvroEngine.Networking.dll", "NuvroEngine.Networking",
                   "NetworkServer/NetworkServerHostAdapter")
{
    c.Method(".ctor", &NetworkServer::NetworkServerHostAdapter::ctor);
    c.Method("OnConnectError", &NetworkServer::NetworkServerHostAdapter::OnConnectError).Virtual();
    c.Method("OnDataError", &NetworkServer::NetworkServerHostAdapter::OnDataError).Virtual();
    c.Method("OnDisconnectError", &NetworkServer::NetworkServerHostAdapter::OnDisconnectError).Virtual();
    c.Method("OnConnected", &NetworkServer::NetworkServerHostAdapter::OnConnected).Virtual();
    c.Method("OnDisconnected", &NetworkServer::NetworkServerHostAdapter::OnDisconnected).Virtual();
    c.Method("OnData", &NetworkServer::NetworkServerHostAdapter::OnData).Virtual();
}
