#pragma once
// Finds nearby players over Bluetooth LE. The device runs both roles at once: as a
// peripheral it advertises `namePrefix` and the device name and answers each central's
// write with its own payload; as a central it connects to every peripheral advertising
// under the prefix and writes its payload to it (again every `heartbeatInterval` seconds
// while `heartbeatEnabled`). The message is the lobby's payload as UTF-8 JSON text, one
// characteristic value, no header. Players heard either way are `NearbyPlayers`; a central
// silent for `centralTimeout` seconds of unscaled time and a peripheral whose connection
// ends leave it. What peers send is a hint: bounded, capped and escaped before a log, and
// the device's own advertisement is never listed.

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/LocalMultiplayer/BleRoleComponent.h"
#include "Game/LocalMultiplayer/LobbyPlayerInfo.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::LocalMultiplayer
{
class BleHeardCentral : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<LobbyPlayerInfo> player;
    float lastHeard;
};

class BleConnectedPeripheral : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<LobbyPlayerInfo> player;
    BluetoothLE::PeerRef peer;
};

struct BlePendingWrite
{
    BluetoothLE::PeerRef peer;
    BluetoothLE::Bytes data;
};

class BleBattleLink : public NuvroEngine::NovaBehaviour
{
public:
    using PlainHandler = ScriptRuntime::Delegate<void()>;
    using PeerHandler = ScriptRuntime::Delegate<void(BluetoothLE::PeerRef)>;
    using HeardTable = System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<BleHeardCentral>>;
    using PeripheralTable = System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<BleConnectedPeripheral>>;
    using PlayerList = System::Collections::Generic::List<ScriptRuntime::Ref<LobbyPlayerInfo>>;

    static constexpr float kDefaultHeartbeatInterval = 3.0f;
    static constexpr float kDefaultCentralTimeout = 5.0f;
    // The most a characteristic value can hold; a longer one is refused unread.
    static constexpr size_t kMaxPayloadBytes = 512;
    static constexpr const char* kLogFormat = "[BLE] {0}";
    static constexpr const char* kNotInitialisedError = "Bluetooth LE is not initialised";

    static BleBattleLink* Instance();
    static void ResetStatics();

    void ctor();
    void Awake();
    void Start();
    void Update();
    void OnDestroy();
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);

    void StartScanning();
    void StopScanning(BluetoothLE::DoneCallback onStopped);
    void StartAdvertising();
    void StopAdvertising(BluetoothLE::DoneCallback onStopped);
    // Writes to a peripheral; while a write is in flight the bytes wait, one write a peer.
    void SendToPeer(const BluetoothLE::Bytes& data, const BluetoothLE::PeerRef& peer);
    ScriptRuntime::Ref<LobbyPlayerInfo> FindNearbyPlayer(ScriptRuntime::Ref<System::String> id) const;
    void RaiseNearbyPlayersChanged();

    bool get_IsInitialised() const { return m_IsInitialised; }
    bool get_IsAdvertising() const { return m_IsAdvertising; }
    const ScriptRuntime::Ref<PlayerList>& get_NearbyPlayers() const { return nearbyPlayers; }
    const std::vector<BluetoothLE::PeerRef>& ConnectedPeers() const { return m_ConnectedPeers; }
    const std::vector<BlePendingWrite>& PendingWrites() const { return m_PendingWrites; }
    bool WriteInFlight() const { return m_WriteInFlight; }
    const BluetoothLE::Bytes& OwnPayloadBytes() const { return m_OwnPayloadBytes; }
    BleRoleComponent* CentralRole() const { return centralRole.Get(); }
    BleRoleComponent* PeripheralRole() const { return peripheralRole.Get(); }

    void add_Initialised(const PlainHandler& handler) { Initialised.Add(handler); }
    void remove_Initialised(const PlainHandler& handler) { Initialised.Remove(handler); }
    void add_AdvertisingStarted(const PlainHandler& handler) { AdvertisingStarted.Add(handler); }
    void remove_AdvertisingStarted(const PlainHandler& handler) { AdvertisingStarted.Remove(handler); }
    void add_PeerConnected(const PeerHandler& handler) { PeerConnected.Add(handler); }
    void remove_PeerConnected(const PeerHandler& handler) { PeerConnected.Remove(handler); }
    void add_PeerDisconnected(const PeerHandler& handler) { PeerDisconnected.Add(handler); }
    void remove_PeerDisconnected(const PeerHandler& handler) { PeerDisconnected.Remove(handler); }
    void add_NearbyPlayersChanged(const PlainHandler& handler) { NearbyPlayersChanged.Add(handler); }
    void remove_NearbyPlayersChanged(const PlainHandler& handler) { NearbyPlayersChanged.Remove(handler); }

    static void Log(const ScriptRuntime::Ref<System::String>& message);
    static void LogError(const ScriptRuntime::Ref<System::String>& message);
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScriptRuntime::Event<> Initialised;
    ScriptRuntime::Event<> AdvertisingStarted;
    ScriptRuntime::Event<BluetoothLE::PeerRef> PeerConnected;
    ScriptRuntime::Event<BluetoothLE::PeerRef> PeerDisconnected;
    ScriptRuntime::Event<> NearbyPlayersChanged;

    ScriptRuntime::Ref<System::String> namePrefix;
    bool heartbeatEnabled;
    float heartbeatInterval;
    float centralTimeout;
    ScriptRuntime::Ref<BleRoleComponent> centralRole;
    ScriptRuntime::Ref<BleRoleComponent> peripheralRole;
    ScriptRuntime::Ref<LocalBattlePayload> ownPayload;
    float heartbeatTimer;
    ScriptRuntime::Ref<HeardTable> heardCentrals;
    ScriptRuntime::Ref<PeripheralTable> connectedPeripherals;
    ScriptRuntime::Ref<PlayerList> nearbyPlayers;

private:
    void InitialiseStack();
    void OnWriteDone();
    void OnBleReady();
    void OnBleError(const std::string& text);
    void OnBleStatus(const std::string& text);
    void OnAdvertisingStarted();
    void OnPeerConnected(const BluetoothLE::PeerRef& peer);
    void OnPeerDisconnected(const BluetoothLE::PeerRef& peer);
    void OnPeerData(const BluetoothLE::PeerRef& peer, const std::string& characteristic, const BluetoothLE::Bytes& bytes);
    void OnCentralWrite(const std::string& deviceName, const std::string& characteristic, const BluetoothLE::Bytes& bytes);
    // The payload of a peer's value, or null (logged) when it is too long or unreadable.
    ScriptRuntime::Ref<LocalBattlePayload> ReadPayload(const BluetoothLE::Bytes& bytes, const std::string& from);
    // Whether a received payload names a player this device may list: of its version, not
    // itself, with an id it can keep.
    bool Listable(const LocalBattlePayload& payload) const;
    void RemoveNearby(const LobbyPlayerInfo* player);
    bool IsConnected(const BluetoothLE::PeerRef& peer) const;
    // The plug-in calls back into the link until it is destroyed, never after.
    template<typename F> auto Guarded(F function);

    BluetoothLE::Bytes m_OwnPayloadBytes;
    std::vector<BluetoothLE::PeerRef> m_ConnectedPeers;
    std::vector<BlePendingWrite> m_PendingWrites;
    bool m_WriteInFlight = false;
    bool m_IsInitialised = false;
    bool m_IsAdvertising = false;
    std::shared_ptr<BleBattleLink*> m_Alive;
};
} // namespace Game::LocalMultiplayer
