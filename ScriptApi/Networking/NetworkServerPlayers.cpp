// The server's players, readiness and objects: attaching player objects to connections,
// the initial transfer to a client that becomes ready (spawn sequence 0, a spawn per
// visible object, spawn sequence 1), the ready, remove-player and command handlers,
// spawning from prefabs and scene placement, destruction, and showing or hiding one
// object to one connection.

#include <string>
#include <vector>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkAnimator.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLocalConnections.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkTransform.h"
#include "ScriptApi/Networking/NetworkTransformChild.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace NuvroEngine::Networking
{
namespace
{
// Takes a copy of the table's values, so that callers can start objects or add observers without
// walking the live table. The copied references can outlive their engine objects, so callers test
// each one with IsAlive.
std::vector<Ref<NetworkIdentity>> TableIdentities()
{
    std::vector<Ref<NetworkIdentity>> identities;
    for (const auto& entry : NetworkServer::objects()->Entries())
        identities.push_back(entry.value);
    return identities;
}
} // namespace

// The output is written in both cases and is null when the result is false. The game object itself
// must not be null, because it is used before any test.
bool NetworkServer::TryGetObjectIdentity(Ref<NuvroEngine::GameObject> go, Ref<NetworkIdentity>* identity)
{
    *identity = go->GetComponent<NetworkIdentity>();
    if (*identity == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("game object " + ObjectNameText(go.Get()) + " has no NetworkIdentity");
        return false;
    }
    return true;
}

// Gives null when no object is found under the id, as OnCommandMessage and
// DestroyPlayersForConnection expect.
Ref<NuvroEngine::GameObject> NetworkServer::FindLocalObject(NetworkObjectId netId)
{
    return instance()->m_Objects->FindLocalObject(netId);
}

void NetworkServer::RecordServerObject(NetworkObjectId netId, Ref<NuvroEngine::GameObject> obj)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("server records object " + std::to_string(netId.m_Value) + " " + ObjectNameText(obj.Get()));
    instance()->m_Objects->SetLocalObject(netId, std::move(obj), false, true);
}

// Accepts 0 to 32. An id of 16 passes silently, 17 passes with a warning, and 33 or -1 is refused;
// AddPlayerForConnection and ReplacePlayer then return false before attaching anything.
bool NetworkServer::CheckControllerId(Ref<NetworkConnection> conn, int16_t playerControllerId)
{
    (void)conn;
    if (playerControllerId < 0)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("player controller id " + std::to_string(playerControllerId) + " is negative");
        return false;
    }
    if (playerControllerId > kMaxControllerId)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Log("player controller id " + std::to_string(playerControllerId) + " is above the limit " + std::to_string(kMaxControllerId));
        return false;
    }
    if (playerControllerId > kQuietControllerIds && LogFilter::isWarningEnabled())
        NetworkLog::Warning("player controller id " + std::to_string(playerControllerId) + " is unusually high");
    return true;
}

// Attaches a first player to a connection, and makes the connection ready as part of doing so. It
// refuses when the controller id already has a living player; ReplacePlayer is the way to swap
// that one.
bool NetworkServer::AddPlayerForConnection(Ref<NetworkConnection> conn, Ref<NuvroEngine::GameObject> player, int16_t playerControllerId)
{
    Ref<NetworkIdentity> identity;
    if (!TryGetObjectIdentity(player, &identity))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Log("a player object needs a NetworkIdentity: " + ObjectNameText(player.Get()));
        return false;
    }
    identity->Reset();
    if (!CheckControllerId(conn, playerControllerId))
        return false;
    Ref<NetworkPlayerController> existing;
    // A controller whose game object has been destroyed does not block the id, so a player can be
    // added again after its old object is gone.
    if (conn->GetPlayerController(playerControllerId, &existing) && IsAlive(existing->gameObject.Get()))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Log("the connection already has a live player for controller id " + std::to_string(playerControllerId));
        return false;
    }
    Ref<NetworkPlayerController> controller = ScriptRuntime::New<NetworkPlayerController>(player, playerControllerId);
    // Connection and identity are linked in both directions before the connection is made ready,
    // because SetClientReady looks at the connection's controllers and asks objects whether the
    // connection may observe them.
    conn->SetPlayerController(controller);
    identity->SetConnectionToClient(conn, playerControllerId);
    // Returns at once for a connection that is ready already. For any other remote connection the
    // initial transfer is sent here, ahead of the new player's own messages.
    SetClientReady(conn);
    FinishPlayer(conn, identity, player, controller);
    return true;
}

// Unlike AddPlayerForConnection, this accepts an id whose player is still alive, does not reset
// the new identity and does not make the connection ready. The previous object is not destroyed;
// it only stops being the local player and loses its client owner.
bool NetworkServer::ReplacePlayer(Ref<NetworkConnection> conn, Ref<NuvroEngine::GameObject> player, int16_t playerControllerId)
{
    Ref<NetworkIdentity> identity;
    if (!TryGetObjectIdentity(player, &identity))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("a replacement player object needs a NetworkIdentity: " + ObjectNameText(player.Get()));
        return false;
    }
    if (!CheckControllerId(conn, playerControllerId))
        return false;
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("replacing the player of controller id " + std::to_string(playerControllerId));
    Ref<NetworkPlayerController> previous;
    if (conn->GetPlayerController(playerControllerId, &previous))
    {
        // The old controller may outlive its game object, so the object is tested before its
        // component is asked for.
        Ref<NetworkIdentity> previousIdentity = IsAlive(previous->gameObject.Get()) ? previous->gameObject->GetComponent<NetworkIdentity>() : nullptr;
        if (previousIdentity != nullptr)
        {
            previousIdentity->SetNotLocalPlayer();
            previousIdentity->ClearClientOwner();
        }
    }
    Ref<NetworkPlayerController> controller = ScriptRuntime::New<NetworkPlayerController>(player, playerControllerId);
    conn->SetPlayerController(controller);
    identity->SetConnectionToClient(conn, playerControllerId);
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("player replaced for controller id " + std::to_string(playerControllerId));
    FinishPlayer(conn, identity, player, controller);
    return true;
}

// Both ways of attaching a player end here. The in-process client is set up by direct calls and
// needs nothing more; a remote one is told by messages and becomes the owner only when the
// identity has local player authority.
void NetworkServer::FinishPlayer(Ref<NetworkConnection> conn, Ref<NetworkIdentity> identity, Ref<NuvroEngine::GameObject> player,
                                 Ref<NetworkPlayerController> controller)
{
    if (SetupInProcessPlayer(conn, identity, controller))
        return;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("player added: netId " + std::to_string(identity->netId().m_Value) + " asset " + System::String::Utf8Of(identity->assetId().ToString()));
    AnnouncePlayer(conn, identity, player);
    if (identity->localPlayerAuthority())
        identity->SetClientOwner(conn);
}

void NetworkServer::AnnouncePlayer(Ref<NetworkConnection> conn, Ref<NetworkIdentity> identity, Ref<NuvroEngine::GameObject> player)
{
    // Spawning comes first because it gives the object its id, and the owner message would
    // otherwise carry an empty one. An object that has an id, such as a replacement spawned
    // earlier, is not spawned again.
    if (identity->netId().IsEmpty())
        Spawn(player);
    Ref<OwnerMessage> owner = ScriptRuntime::New<OwnerMessage>();
    owner->netId = identity->netId();
    owner->playerControllerId = identity->playerControllerId();
    conn->Send(NetworkMessageType::Owner, owner);
}

// Makes a connection ready once; repeated calls change nothing and send nothing. A remote client
// gets the state of the server's active objects between two sequence messages, while the
// in-process client is attached to the objects directly.
void NetworkServer::SetClientReady(Ref<NetworkConnection> conn)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("SetClientReady for connection " + std::to_string(conn->connectionId()));
    if (conn->isReady())
    {
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("connection " + std::to_string(conn->connectionId()) + " is ready already");
        return;
    }
    // Only a warning: a client may be ready, and observe objects, before it has a player.
    if (conn->playerControllers()->Count() == 0 && LogFilter::isDebugEnabled())
        NetworkLog::Warning("connection " + std::to_string(conn->connectionId()) + " is ready without a player");
    // Must precede the observer calls below, because ShowTo sends nothing to a connection that is
    // not ready.
    conn->set_isReady(true);
    if (dynamic_cast<NetworkLocalClientConnection*>(conn.Get()) != nullptr)
    {
        // The in-process client shares the server's objects: it observes them and starts
        // them as a client, and no message goes to it.
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("the in-process client is ready");
        for (const Ref<NetworkIdentity>& identity : TableIdentities())
        {
            if (!IsAlive(identity.Get()) || !IsAlive(identity->gameObject().Get()))
                continue;
            // The object decides whether this connection may see it. Starting it as a client
            // object does not depend on that answer, since the object exists in this process
            // either way.
            if (identity->OnCheckObserver(conn))
                identity->AddObserver(conn);
            if (!identity->isClient())
            {
                if (LogFilter::isDeveloperEnabled())
                    NetworkLog::Log("in-process client starts " + ObjectNameText(identity->gameObject().Get()));
                identity->OnStartClient();
            }
        }
        return;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("spawning " + std::to_string(objects()->Count()) + " objects for connection " + std::to_string(conn->connectionId()));
    Ref<SpawnSequenceMessage> sequence = ScriptRuntime::New<SpawnSequenceMessage>();
    // State 0 opens the transfer and state 1 closes it, so the client can tell when it has the
    // full set. With no objects the two messages follow each other directly.
    sequence->state = 0;
    conn->Send(NetworkMessageType::SpawnFinished, sequence);
    for (const Ref<NetworkIdentity>& identity : TableIdentities())
    {
        if (!IsAlive(identity.Get()))
        {
            if (LogFilter::isWarningEnabled())
                NetworkLog::Warning("the server's object table holds a destroyed object");
            continue;
        }
        Ref<NuvroEngine::GameObject> gameObject = identity->gameObject();
        // Inactive objects are left out of the transfer, and the connection does not become their
        // observer here.
        if (!gameObject->activeSelf())
            continue;
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("sending spawn of " + ObjectNameText(gameObject.Get()) + " id " + std::to_string(identity->netId().m_Value));
        // There is no SendSpawn call in this loop: the spawn message follows from becoming an
        // observer, so an object that turns the connection down is not sent.
        if (identity->OnCheckObserver(conn))
            identity->AddObserver(conn);
    }
    sequence->state = 1;
    conn->Send(NetworkMessageType::SpawnFinished, sequence);
}

// Does nothing for a connection that is not ready, so a repeated call sends no second message. The
// flag is cleared and the connection taken off its objects before the client is told.
void NetworkServer::SetClientNotReady(Ref<NetworkConnection> conn)
{
    if (!conn->isReady())
        return;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("connection " + std::to_string(conn->connectionId()) + " is made not ready");
    conn->set_isReady(false);
    conn->RemoveObservers();
    conn->Send(NetworkMessageType::NotReady, ScriptRuntime::New<NotReadyMessage>());
}

void NetworkServer::SetAllClientsNotReady()
{
    // Empty slots in the connection list are passed over.
    for (const Ref<NetworkConnection>& conn : *connections().Get())
        if (conn.Get() != nullptr)
            SetClientNotReady(conn);
}

void NetworkServer::OnClientReadyMessage(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("ready message from connection " + std::to_string(netMsg->conn->connectionId()));
    SetClientReady(netMsg->conn);
}

void NetworkServer::OnRemovePlayerMessage(Ref<NetworkMessage> netMsg)
{
    if (s_RemovePlayerMessage.Get() == nullptr)
        s_RemovePlayerMessage = ScriptRuntime::New<RemovePlayerMessage>();
    netMsg->ReadMessage(s_RemovePlayerMessage);
    // The message object is shared by all calls of this handler, so the id is copied out before
    // anything else runs.
    const int16_t id = s_RemovePlayerMessage->playerControllerId;
    Ref<NetworkPlayerController> controller;
    if (netMsg->conn->GetPlayerController(id, &controller))
    {
        // The controller leaves the connection before its object is destroyed. The local reference
        // keeps the controller itself alive, so its gameObject can still be read for Destroy.
        netMsg->conn->RemovePlayerController(id);
        Destroy(controller->gameObject);
        return;
    }
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("remove player: the connection has no player controller " + std::to_string(id));
}

// Runs a client's command on an object, but only when the sender plays that object or holds
// authority over it. Unknown objects, objects without an identity and senders without authority
// are logged and the command is dropped.
void NetworkServer::OnCommandMessage(Ref<NetworkMessage> netMsg)
{
    // The reads must follow the order in the message: command hash, object id, then the arguments.
    // The arguments stay unread, and HandleCommand takes them from the same reader.
    const int32_t cmdHash = static_cast<int32_t>(netMsg->reader->ReadPackedUInt32());
    const NetworkObjectId netId = NetworkObjectId::Of(netMsg->reader->ReadPackedUInt32());
    Ref<NuvroEngine::GameObject> target = FindLocalObject(netId);
    if (target == nullptr)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("command for unknown object " + std::to_string(netId.m_Value));
        return;
    }
    Ref<NetworkIdentity> identity = target->GetComponent<NetworkIdentity>();
    if (identity == nullptr)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("command for object " + std::to_string(netId.m_Value) + ", which has no NetworkIdentity");
        return;
    }
    // There are two ways to be allowed: one of the sender's living players has the target's id, or
    // the sender is the target's authority owner. The owner test is only needed when no player
    // matched.
    bool allowed = false;
    for (const Ref<NetworkPlayerController>& controller : *netMsg->conn->playerControllers().Get())
    {
        if (controller.Get() == nullptr || !IsAlive(controller->gameObject.Get()))
            continue;
        Ref<NetworkIdentity> playerIdentity = controller->gameObject->GetComponent<NetworkIdentity>();
        if (playerIdentity != nullptr && playerIdentity->netId() == identity->netId())
        {
            allowed = true;
            break;
        }
    }
    // Compares the connection objects themselves. An object without an owner gives null here,
    // which does not match the sender's connection.
    if (!allowed && identity->clientAuthorityOwner().Get() == netMsg->conn.Get())
        allowed = true;
    if (!allowed)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("command for object " + std::to_string(netId.m_Value) + " dropped: the sender has no authority over it");
        return;
    }
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("command for object " + std::to_string(netId.m_Value) + " from connection " + std::to_string(netMsg->conn->connectionId()));
    identity->HandleCommand(cmdHash, netMsg->reader);
}

// Like the child transform and animator handlers below, this passes the message on unread, since
// the component reads the object id and the data itself.
void NetworkServer::OnClientTransformMessage(Ref<NetworkMessage> netMsg)
{
    NetworkTransform::HandleTransform(std::move(netMsg));
}

void NetworkServer::OnClientChildTransformMessage(Ref<NetworkMessage> netMsg)
{
    NetworkTransformChild::HandleChildTransform(std::move(netMsg));
}

void NetworkServer::OnAnimationServerMessage(Ref<NetworkMessage> netMsg)
{
    NetworkAnimator::OnAnimationServerMessage(std::move(netMsg));
}

void NetworkServer::OnAnimationParametersServerMessage(Ref<NetworkMessage> netMsg)
{
    NetworkAnimator::OnAnimationParametersServerMessage(std::move(netMsg));
}

void NetworkServer::OnAnimationTriggerServerMessage(Ref<NetworkMessage> netMsg)
{
    NetworkAnimator::OnAnimationTriggerServerMessage(std::move(netMsg));
}

// The piece goes to the sender's own connection together with its channel, so fragments from
// different clients are handled apart.
void NetworkServer::OnFragmentMessage(Ref<NetworkMessage> netMsg)
{
    netMsg->conn->HandleFragment(netMsg->reader, netMsg->channelId);
}

// Reports failure only in the log, so a caller that must know has to look at the identity
// afterwards, as SpawnOwnedBy does. AnnouncePlayer relies on this call to give the object its id.
void NetworkServer::Spawn(Ref<NuvroEngine::GameObject> obj)
{
    if (!s_Active)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("cannot spawn " + ObjectNameText(obj.Get()) + ": the server is not active");
        return;
    }
    Ref<NetworkIdentity> identity;
    if (!TryGetObjectIdentity(obj, &identity))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("cannot spawn " + ObjectNameText(obj.Get()) + ": " + ObjectNameText(obj.Get()) + " has no NetworkIdentity");
        return;
    }
    identity->Reset();
    identity->OnStartServer(false);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("spawned netId " + std::to_string(identity->netId().m_Value) + " asset " + System::String::Utf8Of(identity->assetId().ToString()));
    // Comes after OnStartServer because the spawn messages for the observers carry the id, which
    // the object must have by then.
    identity->RebuildObservers(true);
}

// True only when the object was spawned and the connection was given authority over it. Readiness
// is checked first, so a refused connection leaves the object unspawned.
bool NetworkServer::SpawnOwnedBy(Ref<NuvroEngine::GameObject> obj, Ref<NetworkConnection> conn)
{
    if (!conn->isReady())
    {
        NuvroEngine::Debug::LogError(System::String::New("cannot spawn with client authority: connection " + std::to_string(conn->connectionId()) + " is not ready"));
        return false;
    }
    Spawn(obj);
    Ref<NetworkIdentity> identity = obj->GetComponent<NetworkIdentity>();
    // Spawn returns nothing, so the identity is asked whether it now runs on the server; this
    // catches an inactive server and a missing identity.
    if (identity == nullptr || !identity->isServer())
        return false;
    return identity->AssignClientAuthority(conn);
}

// The hide flags are compared as whole values: 8 and 61 are refused, while 0 goes on to the scene
// id test. An empty scene id means the object was not placed in a scene, the same distinction
// SendSpawn makes.
bool NetworkServer::IsSpawnableSceneObject(Ref<NetworkIdentity> identity)
{
    const int32_t hideFlags = identity->gameObject()->hideFlags();
    if (hideFlags == kHideFlagsDontSave || hideFlags == kHideFlagsHideAndDontSave)
        return false;
    return !identity->sceneId().IsEmpty();
}

// Returns true on every path, also when the server is inactive or nothing was found, so the result
// does not say that anything was spawned.
bool NetworkServer::SpawnObjects()
{
    if (!s_Active)
        return true;
    Ref<ScriptRuntime::Array<Ref<NetworkIdentity>>> found = NuvroEngine::Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    if (found.Get() == nullptr)
        return true;
    // Two passes are made on purpose: every scene object is reset and activated before the first
    // is spawned, so an object's start on the server does not meet others that are still waiting
    // to be activated.
    for (const Ref<NetworkIdentity>& identity : *found.Get())
    {
        if (!IsSpawnableSceneObject(identity))
            continue;
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("scene object " + std::to_string(identity->sceneId().m_Value) + " " + ObjectNameText(identity->gameObject().Get()));
        identity->Reset();
        identity->gameObject()->SetActive(true);
    }
    for (const Ref<NetworkIdentity>& identity : *found.Get())
    {
        // The test is repeated because found still holds the objects that the first pass skipped.
        if (!IsSpawnableSceneObject(identity))
            continue;
        Spawn(identity->gameObject());
        identity->ForceAuthority(true);
    }
    return true;
}

// Builds one spawn message with the object's current state. A given connection gets it directly; a
// null one means the ready observers of the object. Objects marked server-only are never sent.
void NetworkServer::SendSpawn(Ref<NetworkIdentity> identity, Ref<NetworkConnection> conn)
{
    if (identity->serverOnly())
        return;
    Ref<NetworkWriter> state = ScriptRuntime::New<NetworkWriter>();
    identity->SerializeInitialState(state);
    // An object that wrote no state gets a null payload instead of an empty array.
    Ref<ByteArray> payload = state->FullPosition() > 0 ? state->ToArray() : nullptr;
    Ref<NuvroEngine::Transform> transform = identity->gameObject()->transform();
    Ref<NetworkMessageBase> message;
    int16_t msgType = 0;
    // A scene object is named by its scene id, because the client has its own copy to match. Any
    // other object needs the asset id to be created from, and its message carries the rotation as
    // well.
    if (!identity->sceneId().IsEmpty())
    {
        Ref<SpawnSceneObjectMessage> scene = ScriptRuntime::New<SpawnSceneObjectMessage>();
        scene->netId = identity->netId();
        scene->sceneId = identity->sceneId();
        scene->position = transform->position();
        scene->payload = payload;
        message = scene;
        msgType = NetworkMessageType::ObjectSpawnScene;
    }
    else
    {
        Ref<SpawnObjectMessage> spawn = ScriptRuntime::New<SpawnObjectMessage>();
        spawn->netId = identity->netId();
        spawn->assetId = identity->assetId();
        spawn->position = transform->position();
        spawn->rotation = transform->rotation();
        spawn->payload = payload;
        message = spawn;
        msgType = NetworkMessageType::ObjectSpawn;
    }
    if (conn.Get() != nullptr)
        conn->Send(msgType, message);
    else
        SendToReady(identity->gameObject(), msgType, message);
}

// A connection that is not ready is skipped without loss: SetClientReady goes through the whole
// table when the connection becomes ready.
void NetworkServer::ShowTo(Ref<NetworkIdentity> identity, Ref<NetworkConnection> conn)
{
    if (conn->isReady())
        SendSpawn(std::move(identity), std::move(conn));
}

// Sends the object's id and nothing else; the object and its entry in the server's table stay as
// they are.
void NetworkServer::HideFrom(Ref<NetworkIdentity> identity, Ref<NetworkConnection> conn)
{
    Ref<ObjectIdMessage> message = ScriptRuntime::New<ObjectIdMessage>();
    message->netId = identity->netId();
    conn->Send(NetworkMessageType::ObjectHide, message);
}

// A null or already destroyed object is ignored. A living object without a NetworkIdentity is
// logged by TryGetObjectIdentity and left in place, so this is no general way to destroy game
// objects.
void NetworkServer::Destroy(Ref<NuvroEngine::GameObject> obj)
{
    if (!IsAlive(obj.Get()))
    {
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("NetworkServer destroy of a null object");
        return;
    }
    Ref<NetworkIdentity> identity;
    if (TryGetObjectIdentity(obj, &identity))
        DestroyObject(identity, true);
}

// Takes an object out of the network, and with destroyServerObject also destroys its game object;
// with false the game object stays on the server. The steps depend on each other: clients are told
// while the observers are still known, and the identity is marked last.
void NetworkServer::DestroyObject(Ref<NetworkIdentity> identity, bool destroyServerObject)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("destroying object " + std::to_string(identity->netId().m_Value));
    Ref<NetworkServer> server = instance();
    // Removed first, so lookups by id no longer find the object while the rest of the teardown
    // runs.
    server->m_Objects->RemoveObject(identity->netId());
    // Keeps the owner's set of owned objects from naming an object that is gone.
    // DestroyPlayersForConnection has to allow for this change to the set.
    if (identity->clientAuthorityOwner().Get() != nullptr)
        identity->clientAuthorityOwner()->RemoveOwnedObject(identity);
    Ref<ObjectIdMessage> message = ScriptRuntime::New<ObjectIdMessage>();
    message->netId = identity->netId();
    // Must come before ClearObservers, since the observers are the recipients; after clearing, no
    // client would learn that the object is gone.
    SendToAllObservers(identity->gameObject(), NetworkMessageType::ObjectDestroy, message);
    identity->ClearObservers();
    // The in-process client shares this object, so it is notified by a direct call and its scene
    // entry is set to null.
    if (NetworkClient::active() && server->m_LocalClientActive)
    {
        identity->OnNetworkDestroy();
        NetworkClientScene::SetLocalObject(identity->netId(), nullptr);
    }
    if (destroyServerObject)
        NuvroEngine::Object::Destroy(identity->gameObject().Get());
    // Left to the end because the steps above still read the identity's id and game object.
    identity->MarkForReset();
}

// Destroys what a connection leaves behind: first the objects it has authority over, then its
// players. Afterwards its controller list is empty, so a second call only logs the warning.
void NetworkServer::DestroyPlayersForConnection(Ref<NetworkConnection> conn)
{
    if (conn->playerControllers()->Count() == 0)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("connection " + std::to_string(conn->connectionId()) + " has no players to destroy");
        return;
    }
    if (conn->clientOwnedObjects().Get() != nullptr)
    {
        // The ids are copied because destroying an owned object calls RemoveOwnedObject on its
        // owner, which would change the set during the loop.
        const std::vector<NetworkObjectId> owned(conn->clientOwnedObjects()->begin(), conn->clientOwnedObjects()->end());
        // Destroying one object may already have removed another of the list, so each id is looked
        // up afresh and a missing one is skipped.
        for (NetworkObjectId id : owned)
            if (Ref<NuvroEngine::GameObject> obj = FindLocalObject(id); obj != nullptr)
                Destroy(obj);
    }
    for (const Ref<NetworkPlayerController>& controller : *conn->playerControllers().Get())
    {
        if (controller.Get() == nullptr || !controller->IsValid())
            continue;
        Ref<NetworkIdentity> identity = IsAlive(controller->gameObject.Get()) ? controller->gameObject->GetComponent<NetworkIdentity>() : nullptr;
        if (identity != nullptr)
            DestroyObject(identity, true);
        // Anyone still holding this controller then finds no object, not a destroyed one.
        controller->gameObject = nullptr;
    }
    conn->playerControllers()->Clear();
}
} // namespace NuvroEngine::Networking
