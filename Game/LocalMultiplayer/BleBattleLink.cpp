/*
 * Keeps one link per process that exchanges player payloads with nearby devices in both Bluetooth
 * LE roles and merges the results into one list. Awake claims the instance and builds the payload
 * and tables, Start initialises the stack, and scanning or advertising is refused until OnBleReady
 * has run. On the central side a connection triggers a write, and the peer's notification enters
 * the player under its connection. On the peripheral side a central's write is answered and its
 * arrival time noted, which Update later checks for silence. Outgoing writes share one in-flight
 * flag and a queue, so OnWriteDone has to run for queued writes to move on.
 */
#include "Game/LocalMultiplayer/BleBattleLink.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/JSONSerializeModule/JsonUtility.h"

namespace Game::LocalMultiplayer
{
using BluetoothLE::Bytes;
using BluetoothLE::PeerRef;
using ScriptRuntime::Ref;

namespace
{
// Set at the end of Awake and cleared by OnDestroy or ResetStatics. The lifecycle methods compare
// it with this, so a rejected duplicate does nothing.
BleBattleLink* s_Instance = nullptr;

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

// A peer's bytes as text for a log line, escaped so a peer cannot forge lines.
std::string Shown(const Bytes& bytes)
{
    return Utf8(EscapedForLog(Text(std::string(bytes.begin(), bytes.end()))));
}

std::string Shown(const std::string& text)
{
    return Utf8(EscapedForLog(Text(text)));
}

std::string NameOf(const PeerRef& peer)
{
    return peer != nullptr ? Shown(peer->name) : std::string("(none)");
}

// The message travels as an argument and not as the format itself, so braces in a peer's text are
// not read as placeholders. "Ready" comes out as "[BLE] Ready".
void LogThrough(bool error, const Ref<System::String>& message)
{
    auto arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(1);
    (*arguments)[0] = Ref<ScriptRuntime::Object>(message.Get());
    if (error)
        NuvroEngine::Debug::LogErrorFormat(Text(BleBattleLink::kLogFormat), arguments);
    else
        NuvroEngine::Debug::LogFormat(Text(BleBattleLink::kLogFormat), arguments);
}
} // namespace

// Wraps a callback so that it runs only while m_Alive exists. The weak pointer is taken when the
// wrapper is made, so m_Alive must be set by then; a wrapper made earlier would drop its calls.
// Locking keeps the small pointer cell alive during the call, not the component itself.
template<typename F> auto BleBattleLink::Guarded(F function)
{
    return [alive = std::weak_ptr<BleBattleLink*>(m_Alive), function = std::move(function)](auto&&... arguments) {
        if (std::shared_ptr<BleBattleLink*> link = alive.lock())
            function(**link, arguments...);
    };
}

BleBattleLink* BleBattleLink::Instance()
{
    return s_Instance;
}

// Only forgets the pointer. A link that still exists then fails the instance checks, so its Update
// and OnDestroy return at once.
void BleBattleLink::ResetStatics()
{
    s_Instance = nullptr;
}

void BleBattleLink::Log(const Ref<System::String>& message)
{
    LogThrough(false, message);
}

void BleBattleLink::LogError(const Ref<System::String>& message)
{
    LogThrough(true, message);
}

// Sets only the two intervals. The timer is left to Awake, which copies the interval as it stands
// by then.
void BleBattleLink::ctor()
{
    heartbeatInterval = kDefaultHeartbeatInterval;
    centralTimeout = kDefaultCentralTimeout;
}

void BleBattleLink::Awake()
{
    // The first link wins. A later one destroys its whole game object and returns before its
    // roles, payload and tables exist, which is why Start, Update and OnDestroy check the instance
    // before touching them.
    if (s_Instance != nullptr && s_Instance != this)
    {
        NuvroEngine::Object::Destroy(gameObject().Get());
        return;
    }
    // Must exist before InitialiseStack hands out guarded callbacks, because they bind to it.
    m_Alive = std::make_shared<BleBattleLink*>(this);
    centralRole = gameObject()->AddComponent<BleRoleComponent>();
    peripheralRole = gameObject()->AddComponent<BleRoleComponent>();

    ownPayload = ScriptRuntime::New<LocalBattlePayload>();
    ownPayload->info = LobbyPlayerInfo::FromSession(Online::MatchSession::Current());
    ownPayload->version = LocalBattlePayload::ApplicationVersion();
    // Serialized once; the same bytes serve for the first write, the heartbeats and the answers. A
    // later change to the session or to ownPayload does not reach peers unless these bytes are
    // rebuilt.
    const std::string json = Utf8(NuvroEngine::JsonUtility::ToJson(Ref<ScriptRuntime::Object>(ownPayload.Get())));
    m_OwnPayloadBytes.assign(json.begin(), json.end());

    heardCentrals = ScriptRuntime::New<HeardTable>();
    connectedPeripherals = ScriptRuntime::New<PeripheralTable>();
    nearbyPlayers = ScriptRuntime::New<PlayerList>();
    // Starts at a full interval because OnPeerConnected already writes the payload at once, so no
    // heartbeat is needed right after the first connection.
    heartbeatTimer = heartbeatInterval;
    // Assigned last, so Instance() does not hand out a link whose payload and tables are still
    // unset.
    s_Instance = this;
}

void BleBattleLink::Start()
{
    if (s_Instance == this)
        InitialiseStack();
}

// Only asks for initialisation; m_IsInitialised changes later, when the ready callback arrives.
// The central role makes the request for both roles, and the one flag gates scanning and
// advertising alike.
void BleBattleLink::InitialiseStack()
{
    if (centralRole.Get() == nullptr)
        return;
    centralRole->Initialise(Guarded([](BleBattleLink& link, const std::string& text) { link.OnBleError(text); }),
                            Guarded([](BleBattleLink& link, const std::string& text) { link.OnBleStatus(text); }),
                            Guarded([](BleBattleLink& link) { link.OnBleReady(); }));
}

void BleBattleLink::OnApplicationPause(bool paused)
{
    // Retries only while no ready callback has arrived. Once the stack is ready, returning to the
    // foreground changes nothing.
    if (!paused && !m_IsInitialised && s_Instance == this)
    {
        Log(Text("Back from the background: initialising again"));
        InitialiseStack();
    }
}

// Makes the same retry as OnApplicationPause, for the case where focus returns without a pause
// having been reported.
void BleBattleLink::OnApplicationFocus(bool focused)
{
    if (focused && !m_IsInitialised && s_Instance == this)
    {
        Log(Text("Focus regained: initialising again"));
        InitialiseStack();
    }
}

void BleBattleLink::OnDestroy()
{
    // A rejected duplicate must not clear the pointer to the link that is in use.
    if (s_Instance != this)
        return;
    s_Instance = nullptr;
    // Reset before the roles are stopped, so callbacks caused by stopping them find no link and
    // cannot raise events or edit the tables during destruction.
    m_Alive.reset();
    if (centralRole.Get() != nullptr)
        centralRole->StopCentral(nullptr);
    if (peripheralRole.Get() != nullptr)
        peripheralRole->StopPeripheral(nullptr);
    // Comes after both roles have stopped, and only if the stack had reported ready.
    if (m_IsInitialised && centralRole.Get() != nullptr)
        centralRole->Deinitialise(nullptr);
    m_IsInitialised = false;
}

void BleBattleLink::OnBleReady()
{
    Log(Text("Ready"));
    // Set before the event, so a handler of Initialised can call StartScanning or StartAdvertising
    // directly.
    m_IsInitialised = true;
    if (!Initialised.IsEmpty())
        Initialised.Invoke();
}

// Errors are only logged; the initialised, advertising and write flags keep their values.
void BleBattleLink::OnBleError(const std::string& text)
{
    LogError(Text("Error: " + Shown(text)));
}

void BleBattleLink::OnBleStatus(const std::string& text)
{
    Log(Text("Status: " + Shown(text)));
}

void BleBattleLink::OnAdvertisingStarted()
{
    Log(Text(Utf8(NuvroEngine::SystemInfo::deviceName()) + " is advertising"));
    // Turns true when the peripheral role confirms, not when StartAdvertising is called, and
    // before the event so that handlers read the new value.
    m_IsAdvertising = true;
    if (!AdvertisingStarted.IsEmpty())
        AdvertisingStarted.Invoke();
}

// The central role reports connections, losses and notified values through the three guarded
// callbacks. Their order matters to the link: a peer has to be listed by OnPeerConnected before
// SendToPeer will write to it.
void BleBattleLink::StartScanning()
{
    if (!m_IsInitialised)
    {
        LogError(Text(kNotInitialisedError));
        return;
    }
    Log(Text("Scanning for " + Utf8(namePrefix)));
    centralRole->StartCentral(Utf8(namePrefix), Guarded([](BleBattleLink& link, const PeerRef& peer) { link.OnPeerConnected(peer); }),
                              Guarded([](BleBattleLink& link, const PeerRef& peer) { link.OnPeerDisconnected(peer); }),
                              Guarded([](BleBattleLink& link, const PeerRef& peer, const std::string& characteristic, const Bytes& bytes) {
                                  link.OnPeerData(peer, characteristic, bytes);
                              }));
}

// When the stack is not ready, this logs and returns without calling onStopped, so a caller must
// not wait for it in that case.
void BleBattleLink::StopScanning(BluetoothLE::DoneCallback onStopped)
{
    if (!m_IsInitialised)
    {
        LogError(Text(kNotInitialisedError));
        return;
    }
    centralRole->StopCentral(std::move(onStopped));
}

void BleBattleLink::StartAdvertising()
{
    if (!m_IsInitialised)
    {
        LogError(Text(kNotInitialisedError));
        return;
    }
    const std::string deviceName = Utf8(NuvroEngine::SystemInfo::deviceName());
    Log(Text("Advertising " + Utf8(namePrefix) + " as " + deviceName));
    // The first callback confirms that advertising runs; the second delivers what centrals write
    // and leads to OnCentralWrite.
    peripheralRole->StartPeripheral(Utf8(namePrefix), deviceName, Guarded([](BleBattleLink& link) { link.OnAdvertisingStarted(); }),
                                    Guarded([](BleBattleLink& link, const std::string& name, const std::string& characteristic, const Bytes& bytes) {
                                        link.OnCentralWrite(name, characteristic, bytes);
                                    }));
}

void BleBattleLink::StopAdvertising(BluetoothLE::DoneCallback onStopped)
{
    if (!m_IsInitialised)
    {
        LogError(Text(kNotInitialisedError));
        return;
    }
    peripheralRole->StopPeripheral(std::move(onStopped));
    // Cleared at once, without waiting for onStopped.
    m_IsAdvertising = false;
}

// Scans the list in order and compares ids ordinally. Returns null when nothing matches and also
// before Awake has created the list.
Ref<LobbyPlayerInfo> BleBattleLink::FindNearbyPlayer(Ref<System::String> id) const
{
    if (nearbyPlayers.Get() == nullptr)
        return nullptr;
    for (int32_t index = 0; index < nearbyPlayers->Count(); ++index)
    {
        const Ref<LobbyPlayerInfo>& info = (*nearbyPlayers)[index];
        if (OrdinalEquals(info->id.Get(), id.Get()))
            return info;
    }
    return nullptr;
}

void BleBattleLink::RaiseNearbyPlayersChanged()
{
    if (!NearbyPlayersChanged.IsEmpty())
        NearbyPlayersChanged.Invoke();
}

void BleBattleLink::Update()
{
    if (s_Instance != this)
        return;
    // The timer runs only while a peer is connected; otherwise it keeps its remaining time.
    if (heartbeatEnabled && !m_ConnectedPeers.empty())
    {
        heartbeatTimer -= NuvroEngine::Time::unscaledDeltaTime();
        if (heartbeatTimer <= 0.0f)
        {
            // Adding the interval instead of assigning it carries the overshoot over, so the
            // average pace holds: with an interval of 3, a timer at -0.1 restarts at 2.9.
            heartbeatTimer += heartbeatInterval;
            // A send can drop a peer from the list; walk a copy.
            const std::vector<PeerRef> peers = m_ConnectedPeers;
            for (const PeerRef& peer : peers)
                SendToPeer(m_OwnPayloadBytes, peer);
        }
    }

    // Walked by index from the last entry to the first: a removal shifts only entries
    // already walked, so the sweep needs no copy of the keys.
    bool removed = false;
    for (int32_t i = heardCentrals->Count(); i-- > 0;)
    {
        const float now = NuvroEngine::Time::unscaledTime();
        const HeardTable::Entry& each = heardCentrals->Entries()[static_cast<size_t>(i)];
        // Silence equal to the timeout already counts as gone. With a timeout of 5, a central last
        // heard at 10.0 stays at 14.9 and is removed at 15.0.
        if (now - each.value->lastHeard < centralTimeout)
            continue;
        // Copied out of the entry, because the reference into the table must not be relied on once
        // Remove has run.
        const Ref<System::String> key = each.key;
        RemoveNearby(each.value->player.Get());
        heardCentrals->Remove(key);
        removed = true;
    }
    // Raised once after the sweep, so handlers see the final list and cannot change the table
    // while it is being walked.
    if (removed)
        RaiseNearbyPlayersChanged();
}

bool BleBattleLink::IsConnected(const PeerRef& peer) const
{
    return std::find(m_ConnectedPeers.begin(), m_ConnectedPeers.end(), peer) != m_ConnectedPeers.end();
}

// Starts a write if none is running, otherwise queues it. The connection is checked only when a
// write is about to start, so a queued one is judged by the peer's state at its turn and not when
// it was queued.
void BleBattleLink::SendToPeer(const Bytes& data, const PeerRef& peer)
{
    if (m_WriteInFlight)
    {
        for (BlePendingWrite& pending : m_PendingWrites)
        {
            if (pending.peer == peer)
            {
                // Newer bytes replace the waiting ones and keep their place in the queue, so the
                // queue holds at most one write per peer and a slow connection does not pile up
                // heartbeats.
                pending.data = data;
                return;
            }
        }
        Log(Text("Queued a write to " + NameOf(peer)));
        m_PendingWrites.push_back({peer, data});
        return;
    }
    if (!IsConnected(peer))
    {
        Log(Text("Dropped a write to " + NameOf(peer) + ", which is not connected"));
        return;
    }
    Log(Text("Writing to " + NameOf(peer)));
    // Set before Write, so a done callback that arrives during the call is not overwritten by this
    // line.
    m_WriteInFlight = true;
    centralRole->Write(peer, data, Guarded([](BleBattleLink& link) { link.OnWriteDone(); }));
}

void BleBattleLink::OnWriteDone()
{
    m_WriteInFlight = false;
    // A queued write whose peer has gone is dropped; the ones behind it must not wait for
    // a done callback that no write will bring.
    while (!m_WriteInFlight && !m_PendingWrites.empty())
    {
        // Taken out of the queue before sending, because SendToPeer may lead back into
        // OnWriteDone, which would otherwise find the same write again. The loop ends once a write
        // is in flight or the queue is empty.
        BlePendingWrite next = std::move(m_PendingWrites.front());
        m_PendingWrites.erase(m_PendingWrites.begin());
        SendToPeer(next.data, next.peer);
    }
}

void BleBattleLink::OnPeerConnected(const PeerRef& peer)
{
    Log(Text("Connected to " + NameOf(peer)));
    // A repeated connect report does not list the peer twice, which would double its heartbeats.
    if (!IsConnected(peer))
    {
        m_ConnectedPeers.push_back(peer);
        Log(Text("Listed " + NameOf(peer)));
    }
    // Has to follow the listing above, since SendToPeer drops writes to peers that are not listed.
    SendToPeer(m_OwnPayloadBytes, peer);
    PeerConnected.Invoke(peer);
}

void BleBattleLink::OnPeerDisconnected(const PeerRef& peer)
{
    Log(Text("Disconnected from " + NameOf(peer)));
    if (auto found = std::find(m_ConnectedPeers.begin(), m_ConnectedPeers.end(), peer); found != m_ConnectedPeers.end())
    {
        m_ConnectedPeers.erase(found);
        Log(Text("Unlisted " + NameOf(peer)));
        // Keys are copied first so that the table is not changed while its entries are being
        // walked.
        std::vector<Ref<System::String>> keys;
        for (const auto& each : connectedPeripherals->Entries())
            keys.push_back(each.key);
        for (size_t i = keys.size(); i-- > 0;)
        {
            // This reference keeps the entry and its player usable until the block ends, even
            // after the table has let go of it.
            Ref<BleConnectedPeripheral> entry = (*connectedPeripherals)[keys[i]];
            if (entry->peer != peer)
                continue;
            Log(Text("Lost " + Utf8(EscapedForLog(entry->player->displayName))));
            RemoveNearby(entry->player.Get());
            connectedPeripherals->Remove(keys[i]);
            RaiseNearbyPlayersChanged();
            break;
        }
    }
    // Raised even if the peer was not listed, and after the tables are updated, so handlers see
    // the state without it.
    PeerDisconnected.Invoke(peer);
}

// The sender's name goes into the log unchanged, so callers must pass it already escaped, as both
// do through NameOf or Shown.
Ref<LocalBattlePayload> BleBattleLink::ReadPayload(const Bytes& bytes, const std::string& from)
{
    // Checked before parsing: 512 bytes are accepted, 513 are refused.
    if (bytes.size() > kMaxPayloadBytes)
    {
        LogError(Text("Refused a value of " + std::to_string(bytes.size()) + " bytes from " + from));
        return nullptr;
    }
    Ref<LocalBattlePayload> payload;
    try
    {
        payload = NuvroEngine::JsonUtility::FromJson<LocalBattlePayload>(Text(std::string(bytes.begin(), bytes.end())));
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        LogError(Text("Unreadable payload from " + from));
        return nullptr;
    }
    // Parsing can also yield null without throwing, so both outcomes end in the same log line and
    // a null result.
    if (payload.Get() == nullptr)
    {
        LogError(Text("Unreadable payload from " + from));
        return nullptr;
    }
    Log(Text("Payload from " + from + ": " + Shown(bytes)));
    return payload;
}

bool BleBattleLink::Listable(const LocalBattlePayload& payload) const
{
    if (!OrdinalEquals(payload.version.Get(), ownPayload->version.Get()))
        return false;
    // The info is tested before its id is read. Callers use the id as a table key and rely on it
    // not being null.
    if (payload.info.Get() == nullptr || payload.info->id.Get() == nullptr)
        return false;
    // Both roles run on one device, so its central meets its own peripheral.
    if (OrdinalEquals(payload.info->id.Get(), ownPayload->info->id.Get()))
        return false;
    return true;
}

void BleBattleLink::OnPeerData(const PeerRef& peer, const std::string& characteristic, const Bytes& bytes)
{
    Log(Text("Notified by " + NameOf(peer) + " on " + Shown(characteristic) + ": " + Shown(bytes)));
    Ref<LocalBattlePayload> payload = ReadPayload(bytes, NameOf(peer));
    if (payload.Get() == nullptr || !Listable(*payload))
        return;
    Ref<LobbyPlayerInfo> info = payload->info;
    // Peers answer each heartbeat, so the same player arrives repeatedly. The first entry stays,
    // and later payloads change neither its data nor its peer.
    if (connectedPeripherals->ContainsKey(info->id))
        return;
    // The room check comes first, so TakeAsHint runs only for a player that could still be added.
    // If it refuses, nothing is stored.
    if (connectedPeripherals->Count() >= kMaxNearbyPlayers || !TakeAsHint(*info))
        return;
    Ref<BleConnectedPeripheral> entry = ScriptRuntime::New<BleConnectedPeripheral>();
    entry->player = info;
    entry->peer = peer;
    connectedPeripherals->Add(info->id, entry);
    // The player may already be listed through the other role; the id check keeps it from
    // appearing twice.
    if (FindNearbyPlayer(info->id).Get() == nullptr)
        nearbyPlayers->Add(info);
    RaiseNearbyPlayersChanged();
}

void BleBattleLink::OnCentralWrite(const std::string& deviceName, const std::string& characteristic, const Bytes& bytes)
{
    Log(Text("Written on " + Shown(deviceName) + " (" + Shown(characteristic) + "): " + Shown(bytes)));
    Ref<LocalBattlePayload> payload = ReadPayload(bytes, Shown(deviceName));
    if (payload.Get() == nullptr)
        return;
    Log(Text("Answering with the own payload"));
    // The answer goes out before the Listable check, so a central with a different version still
    // receives this payload and can judge it for itself. An unreadable payload gets no answer.
    peripheralRole->Notify(m_OwnPayloadBytes);
    if (!Listable(*payload))
        return;
    Ref<LobbyPlayerInfo> info = payload->info;
    Ref<BleHeardCentral> entry;
    if (!heardCentrals->TryGetValue(info->id, &entry))
    {
        if (heardCentrals->Count() >= kMaxNearbyPlayers || !TakeAsHint(*info))
            return;
        entry = ScriptRuntime::New<BleHeardCentral>();
        entry->player = info;
        heardCentrals->Add(info->id, entry);
        if (FindNearbyPlayer(info->id).Get() == nullptr)
            nearbyPlayers->Add(info);
        RaiseNearbyPlayersChanged();
    }
    // Renewed on each accepted write, known player or not, and this is what keeps a central
    // listed. With the defaults, writes 3 seconds apart leave 2 seconds to spare before the
    // timeout of 5.
    entry->lastHeard = NuvroEngine::Time::unscaledTime();
}

// Compares with Equals and not by pointer, because a player heard through both roles has two info
// objects of which one is listed. It removes the first match and stops, and leaves raising the
// change event to the caller.
void BleBattleLink::RemoveNearby(const LobbyPlayerInfo* player)
{
    for (int32_t index = 0; index < nearbyPlayers->Count(); ++index)
    {
        if ((*nearbyPlayers)[index]->Equals(player))
        {
            nearbyPlayers->RemoveAt(index);
            return;
        }
    }
}

// Reports what the event handlers refer to. The events are not among the fields registered below,
// so their references reach the visitor here.
void BleBattleLink::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* link = static_cast<BleBattleLink*>(object);
    link->Initialised.VisitReferences(visitor);
    link->AdvertisingStarted.VisitReferences(visitor);
    link->PeerConnected.VisitReferences(visitor);
    link->PeerDisconnected.VisitReferences(visitor);
    link->NearbyPlayersChanged.VisitReferences(visitor);
}
} // namespace Game::LocalMultiplayer

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::BleHeardCentral, ScriptRuntime::Object, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "BleHeardCentral")
{
    using Game::LocalMultiplayer::BleHeardCentral;
    c.Field("player", &BleHeardCentral::player);
    c.Field("lastHeard", &BleHeardCentral::lastHeard);
}

// Only the player is registered; the peer stays a plain C++ member that the script side does not
// see as a field.
NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::BleConnectedPeripheral, ScriptRuntime::Object, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer",
                   "BleConnectedPeripheral")
{
    using Game::LocalMultiplayer::BleConnectedPeripheral;
    c.Field("player", &BleConnectedPeripheral::player);
}

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::BleBattleLink, NuvroEngine::NovaBehaviour, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "BleBattleLink")
{
    using Game::LocalMultiplayer::BleBattleLink;
    // Marks state that Awake builds afresh, so it is kept out of serialization. The four fields
    // registered without it are the settings.
    constexpr uint32_t runtimeOnly = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("namePrefix", &BleBattleLink::namePrefix);
    c.Field("heartbeatEnabled", &BleBattleLink::heartbeatEnabled);
    c.Field("heartbeatInterval", &BleBattleLink::heartbeatInterval);
    c.Field("centralTimeout", &BleBattleLink::centralTimeout);
    c.Field("centralRole", &BleBattleLink::centralRole, runtimeOnly);
    c.Field("peripheralRole", &BleBattleLink::peripheralRole, runtimeOnly);
    c.Field("ownPayload", &BleBattleLink::ownPayload, runtimeOnly);
    c.Field("heartbeatTimer", &BleBattleLink::heartbeatTimer, runtimeOnly);
    c.Field("heardCentrals", &BleBattleLink::heardCentrals, runtimeOnly);
    c.Field("connectedPeripherals", &BleBattleLink::connectedPeripherals, runtimeOnly);
    c.Field("nearbyPlayers", &BleBattleLink::nearbyPlayers, runtimeOnly);
    c.Method(".ctor", &BleBattleLink::ctor);
    c.Method("Awake", &BleBattleLink::Awake);
    c.Method("Start", &BleBattleLink::Start);
    c.Method("Update", &BleBattleLink::Update);
    c.Method("OnDestroy", &BleBattleLink::OnDestroy);
    c.Method("OnApplicationPause", &BleBattleLink::OnApplicationPause);
    c.Method("OnApplicationFocus", &BleBattleLink::OnApplicationFocus);
    c.Method("StartScanning", &BleBattleLink::StartScanning);
    c.Method("StartAdvertising", &BleBattleLink::StartAdvertising);
    c.Method("FindNearbyPlayer", &BleBattleLink::FindNearbyPlayer);
    c.Method("RaiseNearbyPlayersChanged", &BleBattleLink::RaiseNearbyPlayersChanged);
    c.Method("get_IsInitialised", &BleBattleLink::get_IsInitialised);
    c.Method("get_IsAdvertising", &BleBattleLink::get_IsAdvertising);
    c.Method("get_NearbyPlayers", &BleBattleLink::get_NearbyPlayers);
    c.Method("add_Initialised", &BleBattleLink::add_Initialised);
    c.Method("remove_Initialised", &BleBattleLink::remove_Initialised);
    c.Method("add_AdvertisingStarted", &BleBattleLink::add_AdvertisingStarted);
    c.Method("remove_AdvertisingStarted", &BleBattleLink::remove_AdvertisingStarted);
    c.Method("add_NearbyPlayersChanged", &BleBattleLink::add_NearbyPlayersChanged);
    c.Method("remove_NearbyPlayersChanged", &BleBattleLink::remove_NearbyPlayersChanged);
    c.Traverse(&BleBattleLink::Traverse);
}
