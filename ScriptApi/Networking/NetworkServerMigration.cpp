// The server's part in a host migration: a client whose host was lost starts a server over
// the objects its client scene already knows and joins it as the new host's in-process
// client.

#include <string>
#include <vector>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLocalClient.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/NetworkingModule/MatchRecords.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NuvroEngine::Networking
{
// Returns the new in-process client, or null when a server is already active, no client is active
// or listening on the port fails. A match makes the server listen through its relay, and port is
// then unused; with a null match it listens on port directly.
Ref<NetworkClient> NetworkServer::StartAsNewHost(Ref<NetworkClient> oldClient, int32_t port, Ref<Match::MatchConnectionInfo> match, int32_t oldConnectionId,
                                                 Ref<ScriptRuntime::Array<Ref<PeerInfoMessage>>> peers)
{
    if (s_Active)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("StartAsNewHost: the server is already active");
        return nullptr;
    }
    if (!NetworkClient::active())
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("StartAsNewHost: no client is active");
        return nullptr;
    }
    // Applies the topology the server already has, before either way of listening starts.
    Configure(hostTopology());
    if (match.Get() != nullptr)
    {
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("StartAsNewHost over the relay of match " + std::to_string(static_cast<uint64_t>(match->networkId())));
        ListenRelay(match->address(), match->port(), match->networkId(), Match::MatchUtility::GetSourceId(), match->nodeId());
    }
    else
    {
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("StartAsNewHost on port " + std::to_string(port));
        if (!Listen(port))
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("StartAsNewHost: listening on port " + std::to_string(port) + " failed");
            return nullptr;
        }
    }
    // Works on a copy of the client scene's entries, so the scene's table is not being walked
    // while OnStartServer runs on its objects.
    std::vector<Ref<NetworkIdentity>> known;
    for (const auto& entry : NetworkClientScene::objects()->Entries())
        known.push_back(entry.value);
    for (const Ref<NetworkIdentity>& identity : known)
    {
        if (!NuvroEngine::Object::op_Implicit(identity.Get()) || !NuvroEngine::Object::op_Implicit(identity->gameObject().Get()))
            continue;
        // The objects keep the ids they had under the old host, which is how the other peers know
        // them. The id is recorded and the object entered in the server's table before
        // OnStartServer(true) runs; Spawn, by contrast, resets the identity and passes false.
        NetworkIdentity::AddNetworkId(identity->netId());
        instance()->m_Objects->SetLocalObject(identity->netId(), identity->gameObject(), false, false);
        identity->OnStartServer(true);
    }
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("StartAsNewHost: this peer was connection " + std::to_string(oldConnectionId) + " on the old host");
    RegisterBuiltInHandlers();
    // The old client leaves the list before its in-process successor is made. A client that was
    // not listed is only logged and does not stop the migration.
    if (!NetworkClient::allClients()->Remove(oldClient) && LogFilter::isErrorEnabled())
        NetworkLog::Error("StartAsNewHost: the old client was not among the clients");
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("StartAsNewHost: making the local client");
    Ref<NetworkLocalClient> newClient = NetworkClientScene::ConnectLocalServer();
    // The order matters from here: AddPlayer below is handed readyConnection(), so Ready must come
    // first, and the reconnect id and peers are set in between so that they are in place when the
    // player is requested.
    NetworkClientScene::Ready(newClient->connection());
    NetworkClientScene::SetReconnectId(oldConnectionId, std::move(peers));
    NetworkClientScene::AddPlayer(NetworkClientScene::readyConnection(), 0);
    return newClient;
}
} // namespace NuvroEngine::Networking
