/*
 * Carries whole frames over the transport library. Send cuts a frame into chunks, each with a
 * marker byte in front, and queues them; Flush hands them to the transport, and on the far side
 * TakeChunk joins them again for Receive. The endpoint and its links share a Core, which holds the
 * host and maps connection ids to open links. Incoming events are handled in Turn, so the owner
 * has to call it repeatedly. Nothing here locks, so an endpoint and its links must not be used
 * from two threads at once.
 */
#include "PlatformBindings/Realtime/TransportLinks.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "Platform/Realtime/RealtimeWire.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/HostTable.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"

namespace Realtime
{
namespace
{
// The transport's answer to a send whose queue is full: the chunk waits for the next turn.
constexpr uint8_t kQueueFull = 4;
constexpr uint8_t kBufferTooSmall = 7;

bool IsLoopbackAddress(const uint8_t* address, int32_t length)
{
    sockaddr_storage storage{};
    std::memcpy(&storage, address, std::min<size_t>(size_t(length > 0 ? length : 0), sizeof(storage)));
    if (storage.ss_family == AF_INET && length >= int32_t(sizeof(sockaddr_in)))
    {
        const sockaddr_in& v4 = reinterpret_cast<const sockaddr_in&>(storage);
        return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
    }
    if (storage.ss_family == AF_INET6 && length >= int32_t(sizeof(sockaddr_in6)))
    {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(storage).sin6_addr;
        // An IPv4 peer on an IPv6 socket appears as ::ffff:a.b.c.d, with the first IPv4 byte at
        // index 12; 127 there is loopback as well.
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    }
    return false;
}

bool IsLoopbackText(const std::string& address)
{
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

class TransportLink;
} // namespace

struct TransportEndpoint::Core : std::enable_shared_from_this<TransportEndpoint::Core>
{
    explicit Core(TransportEndpoint::Clock clock) : library(HandTurned(), clock) {}

    NNET::NetLibraryManager library;
    int host = -1;
    uint8_t channel = 0;
    bool listening = false;
    // Open links by connection id, not owned. A link enters in its constructor and leaves in Close
    // or Disconnected, so a pointer found here is live.
    std::map<uint16_t, TransportLink*> links;
    // Connections of links closed by their owner, by the time their transport connection
    // ends: what was sent just before the close (a refusal's reason) still gets there.
    std::map<uint16_t, uint32_t> lingering;
    // These links hold the core that holds them, a cycle that ends when TakeAccepted moves them
    // out or the endpoint's destructor clears the list.
    std::vector<std::shared_ptr<Link>> accepted;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kChunkBytes + 1);

    static NNET::GlobalConfig HandTurned()
    {
        NNET::GlobalConfig config;
        config.m_ReactorModel = 2;
        return config;
    }
    NNET::ConnectionTable& Table() { return *library.Hosts().Slot(host).host->connections; }
    bool Open(const std::string& address, uint16_t port, uint16_t connections, std::string& error);
    void Turn();
};

namespace
{
class TransportLink final : public Link
{
public:
    TransportLink(std::shared_ptr<TransportEndpoint::Core> core, uint16_t id, bool connected) : m_Core(std::move(core)), m_Id(id), m_Connected(connected)
    {
        m_Core->links[m_Id] = this;
        if (connected)
            TakePeerAddress();
    }
    ~TransportLink() override { Close(); }

    void Send(Bytes frame) override
    {
        if (m_Closed)
            return;
        // A frame the far end would refuse closes the link rather than reach it cut short.
        if (frame.size() > Wire::kMaxFrameBytes)
        {
            Close();
            return;
        }
        // The body runs at least once, so an empty frame still sends one chunk, just the marker. A
        // frame of 2 * kChunkBytes + 1 bytes becomes three chunks: two marked kMoreFollows, then a
        // kLastChunk with a single byte.
        size_t offset = 0;
        do
        {
            const size_t length = std::min(TransportEndpoint::kChunkBytes, frame.size() - offset);
            Bytes chunk;
            chunk.reserve(length + 1);
            chunk.push_back(offset + length < frame.size() ? TransportEndpoint::kMoreFollows : TransportEndpoint::kLastChunk);
            chunk.insert(chunk.end(), frame.begin() + std::ptrdiff_t(offset), frame.begin() + std::ptrdiff_t(offset + length));
            m_Outgoing.push_back(std::move(chunk));
            offset += length;
        } while (offset < frame.size());
        Flush();
    }
    bool Receive(Bytes& frame) override
    {
        // Does not ask whether the link is open: frames completed before it closed can still be
        // read, so IsOpen being false does not mean the inbox is empty.
        if (m_Inbox.empty())
            return false;
        frame = std::move(m_Inbox.front());
        m_Inbox.pop_front();
        return true;
    }
    bool IsOpen() const override { return !m_Closed; }
    void Close() override
    {
        if (m_Closed)
            return;
        Flush();
        m_Closed = true;
        m_Outgoing.clear();
        m_Partial.clear();
        m_Core->links.erase(m_Id);
        // An established connection stays until its deadline, when Turn ends it; one that has not
        // come up yet is dropped at once.
        if (m_Connected)
            m_Core->lingering[m_Id] = m_Core->library.Now() + TransportEndpoint::kLingerMs;
        else
        {
            uint8_t error = 0;
            m_Core->Table().Disconnect(m_Id, error);
        }
    }
    bool IsLoopback() const override { return m_Loopback; }

    // The transport's notices, from the endpoint's turn.
    void Connected()
    {
        m_Connected = true;
        TakePeerAddress();
        Flush();
    }
    void Disconnected()
    {
        m_Closed = true;
        m_Outgoing.clear();
        m_Core->links.erase(m_Id);
    }
    void TakeChunk(const uint8_t* bytes, size_t size)
    {
        // The size is tested first: at 0 there is no marker to read, and size - 1 would wrap. The
        // limit is the one Send applies, counted without the marker, so m_Partial does not grow
        // past one full frame.
        if (size == 0 || (bytes[0] != TransportEndpoint::kMoreFollows && bytes[0] != TransportEndpoint::kLastChunk) ||
            m_Partial.size() + size - 1 > Wire::kMaxFrameBytes)
        {
            Close();
            return;
        }
        m_Partial.insert(m_Partial.end(), bytes + 1, bytes + size);
        if (bytes[0] == TransportEndpoint::kLastChunk)
        {
            m_Inbox.push_back(std::move(m_Partial));
            // A moved-from vector has unspecified contents; clearing it gives the next frame an
            // empty start.
            m_Partial.clear();
        }
    }
    // Hands the transport what waits, as far as its queue takes it.
    void Flush()
    {
        if (m_Closed || !m_Connected || m_Outgoing.empty())
            return;
        NNET::ConnectionTable& table = m_Core->Table();
        uint8_t error = 0;
        while (!m_Outgoing.empty())
        {
            const Bytes& chunk = m_Outgoing.front();
            // A chunk leaves the queue only after the transport took it, so a refused one stays in
            // front and the order holds.
            if (!table.Send(m_Id, m_Core->channel, chunk.data(), chunk.size(), error))
                break;
            m_Outgoing.pop_front();
        }
        uint8_t notifyError = 0;
        table.NotifySend(m_Id, notifyError);
        if (!m_Outgoing.empty() && error != kQueueFull)
            Close();
    }

private:
    void TakePeerAddress()
    {
        const NNET::Connection& connection = m_Core->Table().Slot(m_Id);
        m_Loopback = IsLoopbackAddress(connection.peerAddress, connection.peerAddressLength);
    }

    std::shared_ptr<TransportEndpoint::Core> m_Core;
    uint16_t m_Id;
    bool m_Connected;
    bool m_Closed = false;
    bool m_Loopback = false;
    std::deque<Bytes> m_Outgoing;
    std::deque<Bytes> m_Inbox;
    Bytes m_Partial;
};
} // namespace

bool TransportEndpoint::Core::Open(const std::string& address, uint16_t port, uint16_t connections, std::string& error)
{
    NNET::ConnectionConfig config;
    // A server that does not answer is given up after about two and a half seconds.
    config.m_ProtocolRequired.m_ConnectTimeout = 500;
    config.m_ProtocolOptional.m_MaxConnectionAttempt = 5;
    // What the links queued goes out in the next Turn's pass, which gathers a frame's
    // messages; a send delay on top would hold every hop back by that many milliseconds.
    config.m_ProtocolOptional.m_SendDelay = 0;
    // Chunks carry no number and TakeChunk joins them as they come, so this channel has to be one
    // that keeps their order.
    channel = config.AddChannel(NNET::kQosReliableFragmentedSequenced);
    host = library.Hosts().AddHost(NNET::HostTopology(config, connections), address.c_str(), port);
    if (host < 0)
    {
        error = "the transport could not open a host on " + address + ":" + std::to_string(port);
        return false;
    }
    return true;
}

void TransportEndpoint::Core::Turn()
{
    for (const auto& [id, link] : std::map<uint16_t, TransportLink*>(links))
        if (links.count(id) != 0)
            link->Flush();
    NNET::ConnectionTable& table = Table();
    const uint32_t now = library.Now();
    for (auto it = lingering.begin(); it != lingering.end();)
    {
        // The signed difference survives the clock's wrap: with a deadline of 0x10 and now at
        // 0xFFFFFFF0 it is -32, so the connection still waits.
        if (int32_t(now - it->second) < 0)
        {
            ++it;
            continue;
        }
        uint8_t error = 0;
        table.Disconnect(it->first, error);
        it = lingering.erase(it);
    }
    // Comes after the flushes, so the chunks just handed over can go out in this pass, and before
    // the events are read, so what it brings in is handled in the same turn.
    library.RunReactorTurn();
    for (;;)
    {
        uint16_t id = 0;
        uint8_t channelId = 0, error = 0;
        size_t size = 0;
        const NNET::NetworkEventType type = table.Receive(id, channelId, buffer.data(), buffer.size(), size, error);
        if (type == NNET::kNetworkEventNothing)
            break;
        if (error == kBufferTooSmall)
        {
            // The event waits; the transport said how much room its message needs.
            buffer.resize(size);
            continue;
        }
        const auto found = links.find(id);
        TransportLink* link = found != links.end() ? found->second : nullptr;
        // A known id answers an earlier Connect; an unknown one is a new peer, accepted by a
        // listening endpoint and disconnected by a client. An accepted link enters the map in its
        // constructor, so data read later in this loop finds it.
        if (type == NNET::kNetworkEventConnect)
        {
            if (link != nullptr)
                link->Connected();
            else if (listening)
                accepted.push_back(std::make_shared<TransportLink>(shared_from_this(), id, true));
            else
                table.Disconnect(id, error);
        }
        else if (type == NNET::kNetworkEventDisconnect)
        {
            // Otherwise the old deadline would cut off a later connection that was given the same
            // id.
            lingering.erase(id);
            if (link != nullptr)
                link->Disconnected();
        }
        else if (type == NNET::kNetworkEventData && link != nullptr)
        {
            link->TakeChunk(buffer.data(), size);
        }
    }
}

TransportEndpoint::TransportEndpoint(std::shared_ptr<Core> core) : m_Core(std::move(core)) {}

// The order matters: closing the links starts their lingering, one reactor turn gives their last
// chunks a chance to go out, then the lingering connections are disconnected without waiting for
// their deadlines, and a second turn carries that out. The loop walks a copy because Close erases
// from the map.
TransportEndpoint::~TransportEndpoint()
{
    // Links still held elsewhere keep the transport; their peers are told now.
    for (const auto& [id, link] : std::map<uint16_t, TransportLink*>(m_Core->links))
        link->Close();
    m_Core->accepted.clear();
    m_Core->library.RunReactorTurn();
    for (const auto& [id, until] : m_Core->lingering)
    {
        uint8_t error = 0;
        m_Core->Table().Disconnect(id, error);
    }
    m_Core->lingering.clear();
    m_Core->library.RunReactorTurn();
}

std::unique_ptr<TransportEndpoint> TransportEndpoint::Listen(const std::string& address, uint16_t port, uint16_t maxConnections, std::string& error,
                                                          Clock clock)
{
    auto core = std::make_shared<Core>(clock);
    core->listening = true;
    if (!core->Open(address, port, maxConnections, error))
        return nullptr;
    return std::unique_ptr<TransportEndpoint>(new TransportEndpoint(std::move(core)));
}

std::unique_ptr<TransportEndpoint> TransportEndpoint::ForClient(const std::string& serverAddress, std::string& error, Clock clock)
{
    auto core = std::make_shared<Core>(clock);
    if (!core->Open(IsLoopbackText(serverAddress) ? "127.0.0.1" : "0.0.0.0", 0, 1, error))
        return nullptr;
    return std::unique_ptr<TransportEndpoint>(new TransportEndpoint(std::move(core)));
}

std::shared_ptr<Link> TransportEndpoint::Connect(const std::string& address, uint16_t port)
{
    uint8_t error = 0;
    const uint16_t id = m_Core->Table().Connect(address.c_str(), port, 0, error, m_Core->library.Now());
    if (id == 0)
        return nullptr;
    // Not connected yet: frames sent now wait in m_Outgoing until Turn sees the connect event and
    // Connected flushes them.
    return std::make_shared<TransportLink>(m_Core, id, false);
}

std::vector<std::shared_ptr<Link>> TransportEndpoint::TakeAccepted()
{
    return std::exchange(m_Core->accepted, {});
}

uint16_t TransportEndpoint::Port() const
{
    // Asked of the socket, because a host opened with port 0 got its number from the system.
    return ::GetSocketPort(m_Core->library.Hosts().Slot(m_Core->host).host->socketLayer->socket->GetHandle());
}

void TransportEndpoint::Turn()
{
    m_Core->Turn();
}

void TransportEndpoint::Wait(int timeoutMs) const
{
    pollfd socket{m_Core->library.Hosts().Slot(m_Core->host).host->socketLayer->socket->GetHandle(), POLLIN, 0};
    // Returns on incoming data, after timeoutMs, or early on a signal; a negative value waits
    // without limit. It reads nothing, so a Turn has to follow.
    poll(&socket, 1, timeoutMs);
}
} // namespace Realtime
