// The server's side of a host's in-process client: its one local connection (id 0), the
// client's messages dispatched at once on that connection, and the in-process client's
// start of the objects the server already has.

#include <string>
#include <vector>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLocalClient.h"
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

// Null while no in-process client is registered, so callers must test the result. The call goes
// through instance() and therefore makes the server if there is none yet.
Ref<NetworkLocalClientConnection> NetworkServer::localConnection()
{
    return instance()->m_LocalConnection;
}

// Returns the id of the new connection, which is 0, or -1 when a local connection is already
// listed. In the refused case nothing on the server changes and the existing client stays
// connected.
int32_t NetworkServer::AddLocalClient(Ref<NetworkLocalClient> localClient)
{
    Ref<NetworkServer> server = instance();
    if (server->m_LocalConnections->Count() != 0)
    {
        NuvroEngine::Debug::LogError(System::String::New("a local connection exists already"));
        return -1;
    }
    Ref<NetworkLocalClientConnection> conn = ScriptRuntime::New<NetworkLocalClientConnection>(std::move(localClient));
    server->m_LocalConnection = conn;
    // The id is set before the host is given the connection, because SetConnectionAtIndex receives
    // no separate index. RemoveLocalClient counts on the same number when it removes index 0.
    conn->m_ConnectionId = 0;
    server->m_Host->SetConnectionAtIndex(conn);
    server->m_LocalConnections->Add(conn);
    // Raised last, so that a Connect handler already finds the connection in the server's field,
    // in the host and in the local list.
    conn->InvokeHandlerNoData(NetworkMessageType::Connect);
    return 0;
}

// The list entry is matched by connection id, not by object, so another connection object with the
// same id also selects it. The teardown after the loop does not depend on a match being found.
void NetworkServer::RemoveLocalClient(Ref<NetworkConnection> localClientConnection)
{
    Ref<NetworkServer> server = instance();
    Ref<ConnectionList> locals = server->m_LocalConnections;
    for (int32_t i = 0; i < locals->Count(); ++i)
        if ((*locals.Get())[i]->connectionId() == localClientConnection->connectionId())
        {
            // Removing shifts the later entries down, so the loop ends here instead of going on
            // with an index that now names a different entry.
            locals->RemoveAt(i);
            break;
        }
    if (server->m_LocalConnection.Get() != nullptr)
    {
        server->m_LocalConnection->Disconnect();
        server->m_LocalConnection->Dispose();
        server->m_LocalConnection = nullptr;
    }
    // Without this, a later ActivateInProcessClient would return at once and a new in-process
    // client would never have its objects started.
    server->m_LocalClientActive = false;
    server->m_Host->RemoveConnectionAtIndex(0);
}

bool NetworkServer::InvokeBytes(Ref<NetworkLocalServerConnection> conn, Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId)
{
    (void)conn;
    (void)numBytes;
    Ref<NetworkServer> server = instance();
    // Shorter than a frame header: nothing to dispatch.
    if (bytes.Get() == nullptr || bytes->Length() < kFrameHeaderBytes)
        return false;
    Ref<NetworkReader> reader = ScriptRuntime::New<NetworkReader>(std::move(bytes));
    // The first read steps over the frame's length and the second gives its type. For the bytes 0,
    // 0, 35, 0 the two zeros are passed over and msgType becomes 35; the reader then stands at the
    // payload, where a handler expects it.
    reader->ReadInt16();
    const int16_t msgType = reader->ReadInt16();
    if (!handlers()->ContainsKey(msgType) || server->m_LocalConnection.Get() == nullptr)
        return false;
    // The handler runs before this call returns, on the server's connection object for the client
    // and not on the one passed in.
    server->m_LocalConnection->InvokeHandler(msgType, reader, channelId);
    return true;
}

// The message is written out and read back so that the handler gets a reader, just as it does for
// a frame. No header is written, since the type travels as an argument; InvokeBytes has to read it
// from the bytes.
bool NetworkServer::InvokeHandlerOnServer(Ref<NetworkLocalServerConnection> conn, int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId)
{
    Ref<NetworkServer> server = instance();
    if (handlers()->ContainsKey(msgType) && server->m_LocalConnection.Get() != nullptr)
    {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        msg->Serialize(writer);
        server->m_LocalConnection->InvokeHandler(msgType, ScriptRuntime::New<NetworkReader>(writer), channelId);
        return true;
    }
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("local connection " + std::to_string(conn->connectionId()) + ": no server handler for message type " + std::to_string(msgType));
    return false;
}

void NetworkServer::ActivateInProcessClient()
{
    Ref<NetworkServer> server = instance();
    if (server->m_LocalClientActive)
        return;
    server->m_LocalClientActive = true;
    // The identities are copied out first, so the loop does not walk the table itself while
    // OnStartClient runs, and a change to the table during the loop cannot upset it.
    std::vector<Ref<NetworkIdentity>> identities;
    for (const auto& entry : server->m_Objects->GetObjects()->Entries())
        identities.push_back(entry.value);
    for (const Ref<NetworkIdentity>& identity : identities)
    {
        // Skips objects that are gone and those already started as client objects, which would
        // otherwise get OnStartClient twice.
        if (!IsAlive(identity.Get()) || identity->isClient())
            continue;
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("in-process client starts " + std::to_string(identity->netId().m_Value) + " " + ObjectNameText(identity->gameObject().Get()));
        // Recorded in the client scene before the start call, so the object can be found there by
        // its id while OnStartClient runs.
        NetworkClientScene::SetLocalObject(identity->netId(), identity->gameObject());
        identity->OnStartClient();
    }
}

// The result tells FinishPlayer whether the player is complete. False means the connection is not
// the in-process client and nothing was changed, so the caller goes on to announce the player with
// messages.
bool NetworkServer::SetupInProcessPlayer(Ref<NetworkConnection> conn, Ref<NetworkIdentity> identity, Ref<NetworkPlayerController> controller)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("in-process player check for " + std::to_string(identity->netId().m_Value));
    auto* local = dynamic_cast<NetworkLocalClientConnection*>(conn.Get());
    if (local == nullptr)
        return false;
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("the player belongs to the in-process client");
    // An empty id means the object has not been started on the server; one that has an id is not
    // started a second time.
    if (identity->netId().IsEmpty())
        identity->OnStartServer(true);
    identity->RebuildObservers(true);
    // The null connection makes SendSpawn address the object's ready observers, which is why the
    // observers are rebuilt just before.
    SendSpawn(identity, nullptr);
    local->localClient()->AddLocalPlayer(controller);
    // No owner message is sent on this path. The client shares this very identity, so owner,
    // authority and local player id are set on it directly.
    identity->SetClientOwner(conn);
    identity->ForceAuthority(true);
    identity->SetLocalPlayer(controller->playerControllerId);
    return true;
}
} // namespace NuvroEngine::Networking
