#pragma once
// The transport's hosts: one bound UDP socket each, named by its slot index. Adding and
// removing run on the main thread under the table's mutex; a removed host is destroyed
// only once the reactor and every worker have let go of it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Networking/BroadcastDiscovery.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/HostRelay.h"
#include "Runtime/Networking/MessageBus.h"
#include "Runtime/Networking/NNETConfiguration.h"

class UdpSocket;

namespace NNET
{
class NetLibraryManager;
struct Host;

// The id of a web-socket host, which this platform never has.
inline constexpr int kWebSocketHostId = 0xFFFE;

enum HostSlotState : int32_t
{
    kHostSlotFree = 0,
    kHostSlotActive = 1,
    kHostSlotBeingRemoved = 2,
    kHostSlotFailed = 3,
};

// A host's socket and the buses it sends through.
struct HostSocketLayer
{
    HostSocketLayer(NetLibraryManager& library, Host& host, const char* address, uint16_t port);
    ~HostSocketLayer();
    HostSocketLayer(const HostSocketLayer&) = delete;
    HostSocketLayer& operator=(const HostSocketLayer&) = delete;

    bool IsOpen() const;
    void CloseSocket();

    NetLibraryManager& library;
    Host& host;
    uint16_t largestPacketSize;
    UdpSocket* socket = nullptr;
    uint16_t smallestMinUpdateTimeout;
    uint32_t relayConnectRetryInterval;
    uint32_t relayPingInterval;
    MessageBus sentPacketHostBus;
};

struct Host
{
    Host(NetLibraryManager& library, const HostTopology& topology);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Binds the host's socket; false (the reason logged) when it has none.
    bool Open(const char* address, uint16_t port);
    // The reactor's upkeep of the host's registration with a relay server, every turn.
    void RelayUpkeep(uint32_t now)
    {
        if (relay != nullptr && relay->NeedsUpkeep())
            relay->Upkeep(now);
    }
    // The relay's answer to the host's registration, or its disconnect.
    void HandleRelayPacket(const ReceivedPacketClass& sorted, PacketBuffer& packet, uint32_t now);

    // Sends a connection's datagram through the host's socket.
    struct SocketSink : DatagramSink
    {
        explicit SocketSink(Host& owner) : host(owner) {}
        bool SendDatagram(uint16_t connectionId, const uint8_t* address, int32_t addressLength, const uint8_t* bytes, size_t size) override;
        Host& host;
    };

    int32_t id = -1;
    uint8_t generation = 0;  // of the host's slot when the host was made
    NetLibraryManager& library;
    RuntimeHostTopology topology;
    std::unique_ptr<HostSocketLayer> socketLayer;
    SocketSink sink{*this};
    // The host's connection slots, made once its socket is open.
    std::unique_ptr<ConnectionTable> connections;
    BroadcastCredentials broadcastCredentials;
    // The registration with a relay server, made with the connections.
    std::unique_ptr<HostRelay> relay;
    // With an encryption provider: the largest packet it encrypts (asked once), and the
    // reactor's buffer for the encrypted bytes.
    size_t safeEncryptionSize = 0;
    std::unique_ptr<uint8_t[]> encryptionBuffer;
    // The number of the library's reactor turn in which the socket last sent a datagram.
    std::atomic<uint32_t> lastSendTurn{0};
};

struct HostSlot
{
    Host* host = nullptr;
    std::atomic<int32_t> state{kHostSlotFree};
    std::unique_ptr<std::atomic<int32_t>[]> workerInUse;
    uint8_t generation = 0;
    std::atomic<int32_t> reactorInUse{0};
    void* reactorLink = nullptr;
};

class HostTable
{
public:
    HostTable(NetLibraryManager& library, uint8_t maxHosts, uint8_t workerCount);
    ~HostTable();
    HostTable(const HostTable&) = delete;
    HostTable& operator=(const HostTable&) = delete;

    // The new host's id, or -1 with the reason logged.
    int AddHost(const HostTopology& topology, const char* address, uint16_t port);
    int AddWsHost(const HostTopology& topology, const char* address, uint16_t port);
    bool RemoveHost(int id);
    // Every host-level call checks its id first; a failed host is removed here.
    bool CheckHost(int id, bool reportWebSocket);
    bool HasActiveHosts() const { return m_ActiveCount.load(std::memory_order_acquire) != 0; }

    void ReleaseWorkerPart(int slot, int worker);
    void ReleaseReactorPart(int slot);
    // The reactor's notice that a host's socket reported an error.
    void MarkHostFailed(int slot);

    uint8_t MaxHosts() const { return m_MaxHosts; }
    uint8_t UsedSlotCount() const { return m_UsedSlotCount.load(std::memory_order_acquire); }
    uint8_t WorkerCount() const { return m_WorkerCount; }
    int32_t ActiveCount() const { return m_ActiveCount.load(std::memory_order_acquire); }
    HostSlot& Slot(int index) { return m_Slots[size_t(index)]; }

private:
    void TryReleaseSlot(int slot);

    NetLibraryManager& m_Library;
    uint8_t m_MaxHosts;
    std::atomic<uint8_t> m_UsedSlotCount{0};
    uint8_t m_WorkerCount;
    std::atomic<int32_t> m_ActiveCount{0};
    Mutex m_Mutex;
    std::unique_ptr<HostSlot[]> m_Slots;
};
} // namespace NNET
