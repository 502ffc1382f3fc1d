/*
 * Runs the lifecycle, authority and remote calls of a networked object, and registers the class
 * with the script runtime. OnStartServer sets the server role, the id and an empty observer list
 * before the behaviours are told, and on a host it goes on into OnStartClient. Authority changes
 * pass through ForceAuthority in most paths, so behaviours hear of a change and not of a repeat.
 * Received calls of four kinds meet in HandleRemoteCall, which finds the handler by hash and then
 * the behaviour to run it on. All of this works on one cached array of behaviours, filled on first
 * need and dropped by Reset.
 */
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace NuvroEngine::Networking
{
// The next id to hand out, shared by all identities. It stays above each id reported through
// AddNetworkId, so a generated id does not repeat a reported one.
uint32_t NetworkIdentity::s_NextNetworkId = 1;
Ref<NetworkWriter> NetworkIdentity::s_UpdateWriter;
NetworkIdentity::AuthorityCallback NetworkIdentity::s_ClientAuthorityCallback;

namespace
{
// Calls the member on every behaviour in order; a failure of one is written and the next
// one still runs.
template<typename Call>
void EachGuarded(NetworkIdentity::BehaviourArray* behaviours, const Call& call)
{
    // A null array means that the behaviours were not looked up yet, which counts as nothing to
    // call.
    if (behaviours == nullptr)
        return;
    for (const Ref<NetworkBehaviour>& behaviour : *behaviours)
    {
        // The try stands inside the loop so that a failure ends one call and not the pass. Only
        // script exceptions are caught; anything else leaves the loop and reaches the caller.
        try
        {
            call(behaviour.Get());
        }
        catch (const ScriptRuntime::ScriptException& failure)
        {
            NetworkIdentity::LogCaughtFailure(failure);
        }
    }
}
} // namespace

// Builds one text from whatever the exception carries. The message and the stack trace are tested
// separately because either can be null without the other.
void NetworkIdentity::LogCaughtFailure(const ScriptRuntime::ScriptException& failure)
{
    auto* exception = static_cast<System::Exception*>(failure.GetException());
    std::string text = "a networked behaviour failed:";
    // Without an exception object the fixed opening text is still logged, so the failure leaves a
    // trace.
    if (exception != nullptr)
    {
        if (exception->m_Message.Get() != nullptr)
            text += " " + System::String::Utf8Of(exception->m_Message);
        if (exception->m_StackTrace.Get() != nullptr)
            text += "\n" + System::String::Utf8Of(exception->m_StackTrace);
    }
    NetworkLog::Error(text);
}

// The flag belongs to this object and the server can stop while it is set, so both are asked. Code
// in this class that reads m_IsServer directly gets the role without that second condition.
bool NetworkIdentity::isServer() const
{
    return m_IsServer && NetworkServer::active();
}

// Returns the counter and then raises it: from the start value the first call gives 1 and the
// second gives 2.
NetworkObjectId NetworkIdentity::GetNextNetworkId()
{
    return NetworkObjectId::Of(s_NextNetworkId++);
}

// Moves the counter past an id that was assigned elsewhere. With the counter at 5, id 9 moves it
// to 10, id 5 moves it to 6, and id 3 changes nothing because it was already passed.
void NetworkIdentity::AddNetworkId(NetworkObjectId id)
{
    if (id.m_Value >= s_NextNetworkId)
        s_NextNetworkId = id.m_Value + 1;
}

// Taking the id away also ends the server role, so a later OnDestroy does not ask the server to
// destroy the object. A non-empty id leaves the role as it is.
void NetworkIdentity::SetNetworkInstanceId(NetworkObjectId id)
{
    m_NetId = id;
    if (id.IsEmpty())
        m_IsServer = false;
}

void NetworkIdentity::SetDynamicAssetId(NetworkAssetId newAssetId)
{
    // Only a valid and different id is protected. Setting the same id again passes without a
    // warning, and an object without a valid id accepts the new one.
    if (m_AssetId.IsValid() && !(m_AssetId == newAssetId))
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("the object keeps its asset id <" + System::String::Utf8Of(m_AssetId.ToString()) + ">, another one was given");
        return;
    }
    m_AssetId = newAssetId;
}

// Looks the components up once and keeps the array until Reset drops it. A behaviour added to the
// object after the first lookup is not seen before then. The order of this array also decides the
// order in which state is written and read.
void NetworkIdentity::CacheBehaviours()
{
    if (m_NetworkBehaviours.Get() == nullptr)
        m_NetworkBehaviours = GetComponents<NetworkBehaviour>();
}

Ref<NetworkIdentity::BehaviourArray> NetworkIdentity::GetBehaviours()
{
    CacheBehaviours();
    return m_NetworkBehaviours;
}

// Gives the object its server role once. The behaviours are called only after the id is settled
// and the object is recorded, so they can use both.
void NetworkIdentity::OnStartServer(bool allowNonZeroNetId)
{
    // A repeated start must not replace the observer list or call the behaviours a second time.
    if (m_IsServer)
        return;
    m_IsServer = true;
    // The server holds authority over ordinary objects. With local player authority set it starts
    // without it, since a client is meant to hold it.
    m_HasAuthority = !m_LocalPlayerAuthority;
    // A non-null list is what marks the object as able to take observers: AddObserver refuses
    // while it is null. The set of connection ids has to be emptied with it, because the two
    // describe the same connections.
    m_Observers = ScriptRuntime::New<ConnectionList>();
    m_ObserverConnections.clear();
    CacheBehaviours();
    // An empty id takes the next one from the counter. A preset id is accepted only when the
    // caller allows it; otherwise the start ends before the object is recorded.
    if (m_NetId.IsEmpty())
        m_NetId = GetNextNetworkId();
    else if (!allowNonZeroNetId)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("cannot start on the server: preset network id " + std::to_string(m_NetId.m_Value) + " for " + ObjectNameText(gameObject().Get()));
        return;
    }
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("started on the server: " + ObjectNameText(gameObject().Get()) + " id " + std::to_string(m_NetId.m_Value));
    NetworkServer::RecordServerObject(m_NetId, gameObject());
    EachGuarded(m_NetworkBehaviours.Get(), [](NetworkBehaviour* behaviour) { behaviour->OnStartServer(); });
    // On a host the in-process client has the object at once.
    if (NetworkClient::active() && NetworkServer::localClientActive())
    {
        NetworkClientScene::SetLocalObject(m_NetId, gameObject());
        OnStartClient();
    }
    // Authority is announced last, after the server start and, on a host, the client start. The
    // flag is read again here, so a change made by an earlier callback counts.
    if (m_HasAuthority)
        EachGuarded(m_NetworkBehaviours.Get(), [](NetworkBehaviour* behaviour) { behaviour->OnStartAuthority(); });
}

// Marks the client role and starts the behaviours. Unlike OnStartServer it has no guard against a
// second call, so each call runs the behaviours' client start again.
void NetworkIdentity::OnStartClient()
{
    m_IsClient = true;
    CacheBehaviours();
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("started on a client: " + ObjectNameText(gameObject().Get()) + " id " + std::to_string(m_NetId.m_Value) +
                        " local player authority " + (m_LocalPlayerAuthority ? "True" : "False"));
    // Both steps share one guarded call: a behaviour gets PreStartClient and OnStartClient before
    // the next behaviour gets either, and if the first step throws, its OnStartClient is skipped.
    EachGuarded(m_NetworkBehaviours.Get(), [](NetworkBehaviour* behaviour) {
        behaviour->PreStartClient();
        behaviour->OnStartClient();
    });
}

// Can only add roles. Passing true and false to an object that is already on the server leaves it
// with both roles; a false argument clears nothing.
void NetworkIdentity::UpdateClientServer(bool isClientFlag, bool isServerFlag)
{
    m_IsClient |= isClientFlag;
    m_IsServer |= isServerFlag;
}

// Uses the cache only if it exists and makes no lookup while the object is going away. Clearing
// the server flag afterwards keeps OnDestroy from passing the same object to the server again.
void NetworkIdentity::OnNetworkDestroy()
{
    if (m_NetworkBehaviours.Get() != nullptr)
        for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
            behaviour->OnNetworkDestroy();
    m_IsServer = false;
}

// Returns the object to its state before any start, but only after MarkForReset, so a call without
// that mark is harmless to a live object. The scene id, the asset id and the two serialized flags
// are kept.
void NetworkIdentity::Reset()
{
    if (!m_Reset)
        return;
    m_Reset = false;
    m_IsServer = false;
    m_IsClient = false;
    m_HasAuthority = false;
    // With the id empty again, the next OnStartServer draws a new one.
    m_NetId = NetworkObjectId::Zero();
    m_IsLocalPlayer = false;
    m_ConnectionToServer = nullptr;
    m_ConnectionToClient = nullptr;
    m_PlayerControllerId = -1;
    // Dropping the cache makes the next start look the behaviours up again.
    m_NetworkBehaviours = nullptr;
    // Empties the observer list but leaves it allocated; OnStartServer replaces it on the next
    // start.
    ClearObservers();
    m_ClientAuthorityOwner = nullptr;
}

// Asks the server to drop the object only while the server flag is set. OnNetworkDestroy, Reset
// and an empty id clear that flag, so an object that has already left the network passes through
// without a call.
void NetworkIdentity::OnDestroy()
{
    if (m_IsServer && NetworkServer::active())
        NetworkServer::DestroyObject(Ref<NetworkIdentity>(this), false);
}

void NetworkIdentity::SetLocalPlayer(int16_t localPlayerControllerId)
{
    m_IsLocalPlayer = true;
    m_PlayerControllerId = localPlayerControllerId;
    // Read before the flag is changed below, so that OnStartAuthority is sent only to an object
    // that gains authority here. If it had authority already, the behaviours get
    // OnStartLocalPlayer alone.
    const bool hadAuthority = m_HasAuthority;
    if (m_LocalPlayerAuthority)
        m_HasAuthority = true;
    CacheBehaviours();
    for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
    {
        behaviour->OnStartLocalPlayer();
        if (m_LocalPlayerAuthority && !hadAuthority)
            behaviour->OnStartAuthority();
    }
}

// On a host the server and the client share this one component, so the authority flag is left as
// it is there. On a pure client it is cleared directly, without OnStopAuthority.
void NetworkIdentity::SetNotLocalPlayer()
{
    m_IsLocalPlayer = false;
    if (NetworkServer::active() && NetworkServer::localClientActive())
        return;
    m_HasAuthority = false;
}

// A non-null connection here marks a player object, and RemoveClientAuthority refuses to take
// authority from such an object.
void NetworkIdentity::SetConnectionToClient(Ref<NetworkConnection> conn, int16_t newPlayerControllerId)
{
    m_PlayerControllerId = newPlayerControllerId;
    m_ConnectionToClient = std::move(conn);
}

// Acts on a change only, so behaviours never get two starts or two stops in a row from this
// method. The flag is set before the callbacks, which therefore already read the new value.
void NetworkIdentity::ForceAuthority(bool authority)
{
    if (m_HasAuthority == authority)
        return;
    m_HasAuthority = authority;
    CacheBehaviours();
    if (authority)
        EachGuarded(m_NetworkBehaviours.Get(), [](NetworkBehaviour* behaviour) { behaviour->OnStartAuthority(); });
    else
        EachGuarded(m_NetworkBehaviours.Get(), [](NetworkBehaviour* behaviour) { behaviour->OnStopAuthority(); });
}

// Applies an authority change only to an object with local player authority; for others it reports
// an error and leaves the flag alone.
void NetworkIdentity::HandleClientAuthority(bool authority)
{
    if (!m_LocalPlayerAuthority)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client authority message for " + ObjectNameText(gameObject().Get()) + ", which has no local player authority");
        return;
    }
    ForceAuthority(authority);
}

// Records ownership on both sides, here and in the connection's owned objects. It sends no
// message, leaves the authority flag alone and does not run the callback, unlike
// AssignClientAuthority. The connection must not be null.
void NetworkIdentity::SetClientOwner(Ref<NetworkConnection> conn)
{
    if (m_ClientAuthorityOwner.Get() != nullptr && LogFilter::isErrorEnabled())
        NetworkLog::Error("the object already has a client owner");
    m_ClientAuthorityOwner = conn;
    m_ClientAuthorityOwner->AddOwnedObject(Ref<NetworkIdentity>(this));
}

// Hands authority from the server to a client. All checks come before the first change, so a false
// result means that owner, flag and connection are as they were.
bool NetworkIdentity::AssignClientAuthority(Ref<NetworkConnection> conn)
{
    if (!isServer())
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client authority can be given only on the server, to a spawned object");
        return false;
    }
    if (!m_LocalPlayerAuthority)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client authority can be given only to an object with local player authority");
        return false;
    }
    // Only a different owner is refused. Giving authority again to the present owner passes, sends
    // the message again and runs the callback again.
    if (m_ClientAuthorityOwner.Get() != nullptr && m_ClientAuthorityOwner.Get() != conn.Get())
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client authority for " + ObjectNameText(gameObject().Get()) + " not given: it has another owner");
        return false;
    }
    if (conn.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client authority for " + ObjectNameText(gameObject().Get()) + " not given: no connection");
        return false;
    }
    m_ClientAuthorityOwner = conn;
    m_ClientAuthorityOwner->AddOwnedObject(Ref<NetworkIdentity>(this));
    // The server gives up its own authority. An object with local player authority starts without
    // it, so this often changes nothing; it matters after RemoveClientAuthority, which had given
    // it back to the server.
    ForceAuthority(false);
    Ref<ClientAuthorityMessage> message = ScriptRuntime::New<ClientAuthorityMessage>();
    message->netId = m_NetId;
    message->authority = true;
    conn->Send(NetworkMessageType::LocalClientAuthority, message);
    if (s_ClientAuthorityCallback)
        s_ClientAuthorityCallback(conn, Ref<NetworkIdentity>(this), true);
    return true;
}

// The reverse of AssignClientAuthority, with the checks again placed before any change.
bool NetworkIdentity::RemoveClientAuthority(Ref<NetworkConnection> conn)
{
    if (!isServer())
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client authority can be taken only on the server, from a spawned object");
        return false;
    }
    if (m_ConnectionToClient.Get() != nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client authority cannot be taken from a player object");
        return false;
    }
    if (m_ClientAuthorityOwner.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client authority of " + ObjectNameText(gameObject().Get()) + " not taken: it has no owner");
        return false;
    }
    // The owner is known to be non-null here, so passing this comparison also proves that the
    // given connection is not null. The Send below relies on that.
    if (m_ClientAuthorityOwner.Get() != conn.Get())
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client authority of " + ObjectNameText(gameObject().Get()) + " not taken: another connection owns it");
        return false;
    }
    // The connection is told through the owner field, so this has to come before the field is
    // cleared.
    m_ClientAuthorityOwner->RemoveOwnedObject(Ref<NetworkIdentity>(this));
    m_ClientAuthorityOwner = nullptr;
    // The server takes authority back even though local player authority stays set, so the object
    // is not left without a holder.
    ForceAuthority(true);
    Ref<ClientAuthorityMessage> message = ScriptRuntime::New<ClientAuthorityMessage>();
    message->netId = m_NetId;
    message->authority = false;
    conn->Send(NetworkMessageType::LocalClientAuthority, message);
    if (s_ClientAuthorityCallback)
        s_ClientAuthorityCallback(conn, Ref<NetworkIdentity>(this), false);
    return true;
}

// There is one callback for all identities, and setting it replaces the one before. An empty
// callback turns the notice off, since both callers test it first.
void NetworkIdentity::set_clientAuthorityCallback(AuthorityCallback callback)
{
    s_ClientAuthorityCallback = std::move(callback);
}

// Picks the first cached behaviour whose class is the wanted one or derives from it, so a handler
// declared in a base class also serves its subclasses. With two behaviours of the same class, the
// earlier in the array gets the call. On failure the output is null and the result false.
bool NetworkIdentity::GetInvokeComponent(int32_t cmdHash, ScriptRuntime::Class* invokeClass, Ref<NetworkBehaviour>* invokeComponent)
{
    *invokeComponent = nullptr;
    CacheBehaviours();
    for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
    {
        const ScriptRuntime::Class* own = ScriptRuntime::GetObjectClass(behaviour.Get());
        if (own == invokeClass || ScriptRuntime::ClassHasParent(own, invokeClass))
        {
            *invokeComponent = behaviour;
            break;
        }
    }
    if (*invokeComponent == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("no behaviour for the call [" + NetworkBehaviour::GetCmdHashHandlerName(cmdHash) + "] on " + ObjectNameText(gameObject().Get()) +
                              ", server and client differ in behaviours [netId " + std::to_string(m_NetId.m_Value) + "].");
        return false;
    }
    return true;
}

// The common path of all four kinds of call. Each stage that fails logs and drops the call,
// leaving the reader unread: the object must still exist, the hash must have a handler, and a
// matching behaviour must be present.
void NetworkIdentity::HandleRemoteCall(int32_t cmdHash, NetworkInvokeKind kind, Ref<NetworkReader> reader)
{
    // This is the engine's test for a live object, which also fails for a reference whose object
    // was destroyed. The name is left out of the message for that reason and only the id is given.
    if (!NuvroEngine::Object::op_Implicit(gameObject().Get()))
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning(std::string(NetworkBehaviour::KindName(kind)) + " [" + NetworkBehaviour::GetCmdHashHandlerName(cmdHash) +
                                "] for a destroyed object [netId " + std::to_string(m_NetId.m_Value) + "]");
        return;
    }
    ScriptRuntime::Class* invokeClass = nullptr;
    NetworkInvokeDelegate function;
    if (!NetworkBehaviour::GetInvokerForHash(cmdHash, kind, &invokeClass, &function))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("no handler registered for the " + std::string(NetworkBehaviour::KindName(kind)) + " [" + NetworkBehaviour::GetCmdHashHandlerName(cmdHash) +
                              "] on " + ObjectNameText(gameObject().Get()) + ", server and client differ in behaviours [netId " +
                              std::to_string(m_NetId.m_Value) + "].");
        return;
    }
    Ref<NetworkBehaviour> target;
    // The lookup has already logged the error; the warning adds which kind of call was lost.
    if (!GetInvokeComponent(cmdHash, invokeClass, &target))
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning(std::string(NetworkBehaviour::KindName(kind)) + " [" + NetworkBehaviour::GetCmdHashHandlerName(cmdHash) +
                                "] dropped [netId " + std::to_string(m_NetId.m_Value) + "]");
        return;
    }
    // The target is of the class the handler was registered for or of a subclass. A script
    // exception from the handler is not caught here and goes on to the caller.
    function.function(target, std::move(reader));
}

// This and the three methods after it differ only in the kind they pass, which takes part in the
// handler lookup together with the hash.
void NetworkIdentity::HandleCommand(int32_t cmdHash, Ref<NetworkReader> reader)
{
    HandleRemoteCall(cmdHash, NetworkInvokeKind::Command, std::move(reader));
}

void NetworkIdentity::HandleRPC(int32_t cmdHash, Ref<NetworkReader> reader)
{
    HandleRemoteCall(cmdHash, NetworkInvokeKind::ClientRpc, std::move(reader));
}

void NetworkIdentity::HandleSyncEvent(int32_t cmdHash, Ref<NetworkReader> reader)
{
    HandleRemoteCall(cmdHash, NetworkInvokeKind::SyncEvent, std::move(reader));
}

void NetworkIdentity::HandleSyncList(int32_t cmdHash, Ref<NetworkReader> reader)
{
    HandleRemoteCall(cmdHash, NetworkInvokeKind::SyncList, std::move(reader));
}

// One step of the network for a frame: the server first, then the clients, then a pending scene
// load.
void NetworkIdentity::NNetStaticUpdate()
{
    NetworkServer::Update();
    NetworkClient::UpdateClients();
    NetworkManager::UpdateSceneLoad();
}

// Resets the static state only. Identities that already exist keep their ids, so they could meet
// the same numbers again when counting restarts at 1.
void NetworkIdentity::ResetForTests()
{
    s_NextNetworkId = 1;
    s_UpdateWriter = nullptr;
    s_ClientAuthorityCallback = AuthorityCallback();
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// The strings are the names by which the script side finds each member, so renaming a C++ member
// must leave its string as it is.
NUVRO_SCRIPT_CLASS(NetworkIdentity, NuvroEngine::NovaBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkIdentity")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    // Fields with this flag hold the state of one run and are not serialized. Only the scene id,
    // the asset id and the two settings above them in the table are saved with the object.
    constexpr uint32_t runtime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_SceneId", &NetworkIdentity::m_SceneId, kept);
    c.Field("m_AssetId", &NetworkIdentity::m_AssetId, kept);
    c.Field("m_ServerOnly", &NetworkIdentity::m_ServerOnly, kept);
    c.Field("m_LocalPlayerAuthority", &NetworkIdentity::m_LocalPlayerAuthority, kept);
    c.Field("m_IsClient", &NetworkIdentity::m_IsClient, runtime);
    c.Field("m_IsServer", &NetworkIdentity::m_IsServer, runtime);
    c.Field("m_HasAuthority", &NetworkIdentity::m_HasAuthority, runtime);
    c.Field("m_NetId", &NetworkIdentity::m_NetId, runtime);
    c.Field("m_IsLocalPlayer", &NetworkIdentity::m_IsLocalPlayer, runtime);
    c.Field("m_ConnectionToServer", &NetworkIdentity::m_ConnectionToServer, runtime);
    c.Field("m_ConnectionToClient", &NetworkIdentity::m_ConnectionToClient, runtime);
    c.Field("m_PlayerControllerId", &NetworkIdentity::m_PlayerControllerId, runtime);
    c.Field("m_NetworkBehaviours", &NetworkIdentity::m_NetworkBehaviours, runtime);
    // Only the list of observers is registered. The set of connection ids beside it is native
    // bookkeeping that the script side does not see.
    c.Field("m_Observers", &NetworkIdentity::m_Observers, runtime);
    c.Field("m_ClientAuthorityOwner", &NetworkIdentity::m_ClientAuthorityOwner, runtime);
    c.Field("m_Reset", &NetworkIdentity::m_Reset, runtime);
    c.Method(".ctor", &NetworkIdentity::ctor);
    // Getters and setters are registered under the get_ and set_ names that script properties use.
    c.Method("get_isClient", &NetworkIdentity::isClient);
    c.Method("get_isServer", &NetworkIdentity::isServer);
    c.Method("get_hasAuthority", &NetworkIdentity::hasAuthority);
    c.Method("get_netId", &NetworkIdentity::netId);
    c.Method("get_sceneId", &NetworkIdentity::sceneId);
    c.Method("get_serverOnly", &NetworkIdentity::serverOnly);
    c.Method("set_serverOnly", &NetworkIdentity::set_serverOnly);
    c.Method("get_localPlayerAuthority", &NetworkIdentity::localPlayerAuthority);
    c.Method("set_localPlayerAuthority", &NetworkIdentity::set_localPlayerAuthority);
    c.Method("get_clientAuthorityOwner", &NetworkIdentity::clientAuthorityOwner);
    c.Method("get_assetId", &NetworkIdentity::assetId);
    c.Method("get_isLocalPlayer", &NetworkIdentity::isLocalPlayer);
    c.Method("get_playerControllerId", &NetworkIdentity::playerControllerId);
    c.Method("get_connectionToServer", &NetworkIdentity::connectionToServer);
    c.Method("get_connectionToClient", &NetworkIdentity::connectionToClient);
    c.Method("get_observers", &NetworkIdentity::observers);
    c.Method("AssignClientAuthority", &NetworkIdentity::AssignClientAuthority);
    c.Method("RemoveClientAuthority", &NetworkIdentity::RemoveClientAuthority);
    c.Method("ForceSceneId", &NetworkIdentity::ForceSceneId);
    c.Method("RebuildObservers", &NetworkIdentity::RebuildObservers);
    c.Method("OnDestroy", &NetworkIdentity::OnDestroy);
    c.Method("NNetStaticUpdate", &NetworkIdentity::NNetStaticUpdate);
}
