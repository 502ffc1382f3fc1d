// The server half of the identity: the connections that observe the object (and so get
// its spawn, its state and its calls), how that list is rebuilt, and the per-frame
// sending of the behaviours' changed state, one state message (type 8: netId, then each
// behaviour's bytes) per channel that has a behaviour due.

#include <string>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace NuvroEngine::Networking
{
namespace
{
// Gives an empty text for a connection without an address, so the log lines can be built in every
// case.
std::string AddressOf(const NetworkConnection* conn)
{
    return conn->address().Get() != nullptr ? System::String::Utf8Of(conn->address()) : std::string();
}

// Compares the connection objects themselves, not their ids, by walking the list.
bool Holds(NetworkIdentity::ConnectionList* list, const NetworkConnection* conn)
{
    for (const Ref<NetworkConnection>& entry : *list)
        if (entry.Get() == conn)
            return true;
    return false;
}
} // namespace

// Adds a connection in three places that have to agree: the list, the set of ids and the
// connection's own list of visible objects. Callers must pass a non-null connection.
void NetworkIdentity::AddObserver(Ref<NetworkConnection> conn)
{
    if (m_Observers.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("cannot add an observer to " + ObjectNameText(gameObject().Get()) + ": it has not started on the server");
        return;
    }
    // The set answers by connection id without walking the list, and stops a second entry for the
    // same connection.
    if (m_ObserverConnections.count(conn->connectionId()) != 0)
    {
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("observer " + AddressOf(conn.Get()) + " already observes " + ObjectNameText(gameObject().Get()));
        return;
    }
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("observer " + AddressOf(conn.Get()) + " now observes " + ObjectNameText(gameObject().Get()));
    m_Observers->Add(conn);
    m_ObserverConnections.insert(conn->connectionId());
    conn->AddToVisList(Ref<NetworkIdentity>(this));
}

// Undoes AddObserver in all three places. Before the object started on the server there is nothing
// to undo.
void NetworkIdentity::RemoveObserver(Ref<NetworkConnection> conn)
{
    if (m_Observers.Get() == nullptr)
        return;
    m_Observers->Remove(conn);
    m_ObserverConnections.erase(conn->connectionId());
    conn->RemoveFromVisList(Ref<NetworkIdentity>(this), false);
}

// Changes this object's side only; the connection's list of visible objects is not touched and
// remains the caller's concern.
void NetworkIdentity::RemoveObserverInternal(Ref<NetworkConnection> conn)
{
    if (m_Observers.Get() == nullptr)
        return;
    m_Observers->Remove(conn);
    m_ObserverConnections.erase(conn->connectionId());
}

void NetworkIdentity::ClearObservers()
{
    if (m_Observers.Get() == nullptr)
        return;
    // A copy: the connections take themselves out of nothing here, but a handler may.
    std::vector<Ref<NetworkConnection>> observers(m_Observers->begin(), m_Observers->end());
    for (const Ref<NetworkConnection>& conn : observers)
        conn->RemoveFromVisList(Ref<NetworkIdentity>(this), true);
    // The list is emptied but not set to null, so the object still counts as started and can take
    // observers again.
    m_Observers->Clear();
    m_ObserverConnections.clear();
}

// One behaviour that answers false is enough to refuse the connection, and the rest are then not
// asked. A behaviour that throws counts as having no objection, and an object without behaviours
// accepts every connection.
bool NetworkIdentity::OnCheckObserver(Ref<NetworkConnection> conn)
{
    CacheBehaviours();
    for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
    {
        try
        {
            if (!behaviour->OnCheckObserver(conn))
                return false;
        }
        catch (const ScriptRuntime::ScriptException& failure)
        {
            LogCaughtFailure(failure);
        }
    }
    return true;
}

// Each behaviour is guarded separately, so a failure in one does not keep the others from being
// shown or hidden.
void NetworkIdentity::OnSetLocalVisibility(bool visible)
{
    CacheBehaviours();
    for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
    {
        try
        {
            behaviour->OnSetLocalVisibility(visible);
        }
        catch (const ScriptRuntime::ScriptException& failure)
        {
            LogCaughtFailure(failure);
        }
    }
}

// Asks the behaviours who should observe the object, compares the answer with the present
// observers and tells only the connections that differ. With old observers A and B and chosen B
// and C, all ready and not an initial build, C gains the object, A loses it and B hears nothing.
void NetworkIdentity::RebuildObservers(bool initialize)
{
    if (m_Observers.Get() == nullptr)
        return;
    CacheBehaviours();
    Ref<ConnectionList> chosen = ScriptRuntime::New<ConnectionList>();
    // A copy of the observers before the rebuild, against which both the additions and the
    // removals are worked out.
    const std::vector<Ref<NetworkConnection>> old(m_Observers->begin(), m_Observers->end());
    bool anyChose = false;
    // The |= calls every behaviour even after one has answered true, so all of them can add to the
    // list.
    for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
        anyChose |= behaviour->OnRebuildObservers(chosen, initialize);
    if (!anyChose)
    {
        // When no behaviour took charge, a later rebuild leaves the observers alone, while the
        // first one falls back to every ready connection, remote and local.
        if (!initialize)
            return;
        // Entries can be null, so each is tested before it is used.
        for (const Ref<NetworkConnection>& conn : *NetworkServer::connections().Get())
            if (conn.Get() != nullptr && conn->isReady())
                AddObserver(conn);
        for (const Ref<NetworkConnection>& conn : *NetworkServer::localConnections().Get())
            if (conn.Get() != nullptr && conn->isReady())
                AddObserver(conn);
        return;
    }
    // The behaviours fill a list; it is read as a set, the first entry of a connection
    // counting.
    Ref<ConnectionList> unique = ScriptRuntime::New<ConnectionList>();
    // Null entries and repeats are dropped and the order is kept: A, null, B, A becomes A, B.
    for (const Ref<NetworkConnection>& conn : *chosen.Get())
        if (conn.Get() != nullptr && !Holds(unique.Get(), conn.Get()))
            unique->Add(conn);
    auto inOld = [&old](const NetworkConnection* conn) {
        for (const Ref<NetworkConnection>& entry : old)
            if (entry.Get() == conn)
                return true;
        return false;
    };
    bool changed = false;
    for (const Ref<NetworkConnection>& conn : *unique.Get())
    {
        if (!conn->isReady())
        {
            if (LogFilter::isWarningEnabled())
                NetworkLog::Warning("a chosen observer of " + ObjectNameText(gameObject().Get()) + " " + System::String::Utf8Of(conn->ToString()));
            continue;
        }
        // On the first build a connection is told even if it was already in the old list; later
        // only newcomers are.
        if (initialize || !inOld(conn.Get()))
        {
            conn->AddToVisList(Ref<NetworkIdentity>(this));
            if (LogFilter::isDebugEnabled())
                NetworkLog::Log("new observer of " + ObjectNameText(gameObject().Get()) + " " + System::String::Utf8Of(conn->ToString()));
            changed = true;
        }
    }
    for (const Ref<NetworkConnection>& conn : old)
    {
        if (Holds(unique.Get(), conn.Get()))
            continue;
        conn->RemoveFromVisList(Ref<NetworkIdentity>(this), false);
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("observer removed from " + ObjectNameText(gameObject().Get()) + " " + System::String::Utf8Of(conn->ToString()));
        changed = true;
    }
    // On a host the local client shares the object with the server, so an object it should not
    // observe is hidden instead of being absent.
    if (initialize)
        for (const Ref<NetworkConnection>& conn : *NetworkServer::localConnections().Get())
            if (!Holds(unique.Get(), conn.Get()))
                OnSetLocalVisibility(false);
    if (!changed)
        return;
    // The connections' own lists were already updated above, so only this object's list and set
    // are exchanged.
    ReplaceObservers(unique);
}

// The id set is rebuilt from the new list, because AddObserver trusts it to detect a connection
// that is already present.
void NetworkIdentity::ReplaceObservers(Ref<ConnectionList> connections)
{
    m_Observers = std::move(connections);
    m_ObserverConnections.clear();
    for (const Ref<NetworkConnection>& conn : *m_Observers.Get())
        m_ObserverConnections.insert(conn->connectionId());
}

// Works in two passes: the first collects the channels that have a behaviour due, the second
// builds and sends one message for each of them.
void NetworkIdentity::UpdateState()
{
    CacheBehaviours();
    uint32_t dirtyChannels = 0;
    for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
    {
        const int32_t channel = behaviour->GetDirtyChannel();
        // One bit per channel: behaviours due on channels 0 and 2 give 1 | 4 = 5, so the loop
        // below handles 0 and 2 and skips 1.
        if (channel != NetworkBehaviour::kNoChannel)
            dirtyChannels |= 1u << (static_cast<uint32_t>(channel) % 32u);
    }
    if (dirtyChannels == 0)
        return;
    // One writer is made on first need and then shared by the updates of all identities, which
    // avoids a new one per message.
    if (s_UpdateWriter.Get() == nullptr)
        s_UpdateWriter = ScriptRuntime::New<NetworkWriter>();
    const int32_t channelCount = NetworkServer::channelCount();
    for (int32_t channel = 0; channel < channelCount && channel < 32; ++channel)
    {
        if ((dirtyChannels & (1u << channel)) == 0)
            continue;
        s_UpdateWriter->StartMessage(NetworkMessageType::UpdateVars);
        s_UpdateWriter->WriteObjectId(m_NetId);
        bool wroteData = false;
        // The behaviours of this channel, as GetBehavioursForChannel gives them, without
        // an array per message.
        for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
        {
            // Every behaviour of the channel is asked to write, not only those that are due,
            // because OnUpdateVars lets every behaviour of the channel read in turn.
            if (behaviour->GetNetworkChannel() != channel)
                continue;
            // The position before and after gives the bytes written by this behaviour alone.
            const uint32_t start = s_UpdateWriter->FullPosition();
            // Dirty bits are cleared only when the behaviour reports that it wrote data; otherwise
            // its change stays due for a later update.
            if (behaviour->OnSerialize(s_UpdateWriter, false))
            {
                behaviour->ClearAllDirtyBits();
                wroteData = true;
            }
            const uint32_t written = s_UpdateWriter->FullPosition() - start;
            // The size check only warns; the message is still finished and sent.
            if (written > NetworkServer::maxPacketSize() && LogFilter::isWarningEnabled())
                NetworkLog::Warning("state update of " + std::to_string(written) + " bytes exceeds the packet size, netId " + std::to_string(m_NetId.m_Value) +
                                    " behaviour " + ScriptRuntime::GetObjectClass(behaviour.Get())->FullName());
        }
        // If no behaviour reported data, the started message is neither finished nor sent.
        if (!wroteData)
            continue;
        s_UpdateWriter->FinishMessage();
        NetworkServer::SendWriterToReadyObserversOf(this, s_UpdateWriter, channel);
    }
}

// Writes the full state of all behaviours, on every channel, into the caller's writer. It clears
// no dirty bits and adds no id or header of its own.
void NetworkIdentity::SerializeInitialState(Ref<NetworkWriter> writer)
{
    CacheBehaviours();
    for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
        behaviour->OnSerialize(writer, true);
}

// The behaviours read from one shared reader one after another, with no marker between them, so
// both ends need the same behaviours in the same order. Without a message, channel 0 is used.
void NetworkIdentity::OnUpdateVars(Ref<NetworkReader> reader, bool initialState, Ref<NetworkMessage> message)
{
    const int32_t channel = message.Get() != nullptr ? message->channelId : 0;
    Ref<BehaviourArray> behaviours = GetBehavioursForChannel(channel, initialState);
    for (const Ref<NetworkBehaviour>& behaviour : *behaviours.Get())
        behaviour->OnDeserialize(reader, initialState);
}

Ref<NetworkIdentity::BehaviourArray> NetworkIdentity::GetBehavioursForChannel(int32_t channelId, bool initialState)
{
    if (initialState && m_NetworkBehaviours.Get() == nullptr)
    {
        CacheBehaviours();
        return m_NetworkBehaviours;
    }
    CacheBehaviours();
    // The script array has a fixed length, so the matches are counted first and copied in a second
    // pass. Both passes keep the cached order; no match gives an empty array, not null.
    int32_t count = 0;
    for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
        if (behaviour->GetNetworkChannel() == channelId)
            ++count;
    Ref<BehaviourArray> matching = ScriptRuntime::NewArray<Ref<NetworkBehaviour>>(count);
    int32_t index = 0;
    for (const Ref<NetworkBehaviour>& behaviour : *m_NetworkBehaviours.Get())
        if (behaviour->GetNetworkChannel() == channelId)
            (*matching.Get())[index++] = behaviour;
    return matching;
}
} // namespace NuvroEngine::Networking
