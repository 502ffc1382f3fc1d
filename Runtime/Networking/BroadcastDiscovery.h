#pragma once
// Local network broadcast discovery: a host announces itself with one fixed datagram sent
// at a fixed interval to every local broadcast address on an agreed port, and a host bound
// to that port takes the datagrams whose credentials equal its own as broadcast events.
//
// Datagram (big-endian), 49 bytes and the payload:
//   0  connection id 0 (2) | 2 request type 9 (1) | 3 port of the broadcasting host (2)
//   5  key block (36): the key in bytes 5-8, the rest zero | 41 version (4) | 45 sub-version (4)
//   49 payload
//
// The credentials are plain numbers that anyone on the network can read and repeat: they
// keep programs apart, they authenticate nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class UdpSocket;

namespace NNET
{
class NetLibraryManager;
class HostTable;
struct Host;
struct PacketBuffer;

inline constexpr uint32_t kBroadcastHeaderSize = 49;
inline constexpr uint32_t kBroadcastKeyBlockSize = 36;

// A host's credentials, in the datagram's byte order; all zero when the host is made.
struct BroadcastCredentials
{
    uint8_t keyBlock[kBroadcastKeyBlockSize] = {};
    uint8_t version[4] = {};
    uint8_t subVersion[4] = {};
};

enum BroadcastState : int32_t
{
    kBroadcastStopped = 0,
    kBroadcastRunning = 1,
    kBroadcastStopRequested = 2,
};

// The sender's record: written by the main thread while stopped, then handed to the
// reactor by the state word (behind a full barrier); the reactor resets a stop request.
struct BroadcastRecord
{
    BroadcastRecord();
    ~BroadcastRecord();
    BroadcastRecord(const BroadcastRecord&) = delete;
    BroadcastRecord& operator=(const BroadcastRecord&) = delete;

    uint32_t lastSendTime = 0;
    uint32_t interval = 0;
    uint16_t destinationPort = 0;  // network byte order
    uint16_t packetLength = 0;
    std::unique_ptr<UdpSocket> socket;
    std::atomic<int32_t> state{kBroadcastStopped};
    std::unique_ptr<uint8_t[]> packet;
};

class BroadcastDiscovery
{
public:
    explicit BroadcastDiscovery(NetLibraryManager& library);
    ~BroadcastDiscovery();
    BroadcastDiscovery(const BroadcastDiscovery&) = delete;
    BroadcastDiscovery& operator=(const BroadcastDiscovery&) = delete;

    // Main thread. Starts sending the host's announcement (payload may be null for none);
    // false with error set and the reason logged.
    bool Start(int hostId, int32_t port, int32_t key, int32_t version, int32_t subVersion, const uint8_t* payload, int32_t payloadLength,
               int32_t interval, uint8_t& error);
    void Stop();
    void SetCredentials(int hostId, int32_t key, int32_t version, int32_t subVersion, uint8_t& error);
    // The sender of the host's current broadcast event: its numeric address text and its
    // host's port.
    std::string GetConnectionInfo(int hostId, int32_t& port, uint8_t& error);
    // Copies the current broadcast event's payload when bufferSize holds it; receivedSize
    // is its length either way.
    void GetConnectionMessage(int hostId, uint8_t* buffer, uint16_t bufferSize, int32_t& receivedSize, uint8_t& error);

    // Reactor thread. Once a turn: sends the announcement when its interval has passed.
    void SendStep(uint32_t now);
    // Reactor thread: whether a broadcast was handed over, so that a turn without one skips
    // the step inline.
    bool Sending() const { return m_Sending.load(std::memory_order_acquire) != nullptr; }
    // A datagram of request type 9 that reached the listening host.
    void Receive(Host& host, PacketBuffer& packet);

    const BroadcastRecord* Record() const { return m_Record.get(); }

private:
    NetLibraryManager& m_Library;
    std::unique_ptr<BroadcastRecord> m_Record;
    // What the reactor was handed: the record and the address count found at its creation.
    std::atomic<BroadcastRecord*> m_Sending{nullptr};
    int32_t m_SendingAddressCount = 0;
};
} // namespace NNET
