// Feeds arbitrary datagrams to the packet readers: the sorting of a received datagram, the
// system request readers and the message stream of a user packet with its combined
// messages. The first byte picks the acknowledgement block size (bits 0-2, taken mod 5)
// and the highest channel (bits 3-7); the rest is the datagram. The same datagram then
// reaches an established connection with a channel of every kind, as if its peer sent it
// (a user packet gets that connection's id and the peer's session written over its own),
// and the user takes every event it gives. An announcement reaches a listening host (with
// the datagram's own credentials when the acknowledgement bits are even, so that it gets
// past them) whose user reads it through the getters; a relay answer or disconnect reaches
// a host registering with the relay it comes from, and again once registered; a relay
// answer for a connection reaches a connection registering with that relay.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/BroadcastDiscovery.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/HostRelay.h"
#include "Runtime/Networking/HostTable.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Runtime/Networking/TransportRandom.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}

// A channel of every kind, then an unreliable and a reliable one sharing their order.
NNET::HostTopology EveryKindTopology()
{
    NNET::ConnectionConfig config;
    for (uint8_t kind = 0; kind < NNET::kQosTypeCount; ++kind)
        config.AddChannel(kind);
    const uint8_t group[] = {config.AddChannel(NNET::kQosUnreliable), config.AddChannel(NNET::kQosReliable)};
    config.MakeChannelsSharedOrder(group, 2);
    return NNET::HostTopology(config, 1);
}

// Connects a to b through recording links; true once both took their connect events.
bool Handshake(NNET::ConnectionTable& a, NNET::RecordingLink& linkA, const std::vector<uint8_t>& addressA, NNET::ConnectionTable& b,
               NNET::RecordingLink& linkB, const std::vector<uint8_t>& addressB, uint32_t now)
{
    uint8_t error = 0;
    if (a.Connect("127.0.0.1", 42002, 0, error, now) == 0)
        return false;
    a.HandleRequests(now);
    for (int round = 0; round < 3; ++round)
    {
        for (const NNET::RecordedDatagram& datagram : linkA.sent)
            b.HandleDatagram(datagram.bytes.data(), datagram.bytes.size(), addressA.data(), int32_t(addressA.size()), now);
        linkA.sent.clear();
        for (const NNET::RecordedDatagram& datagram : linkB.sent)
            a.HandleDatagram(datagram.bytes.data(), datagram.bytes.size(), addressB.data(), int32_t(addressB.size()), now);
        linkB.sent.clear();
    }
    uint16_t id = 0;
    uint8_t channel = 0;
    size_t size = 0;
    return a.Receive(id, channel, nullptr, 0, size, error) == NNET::kNetworkEventConnect &&
           b.Receive(id, channel, nullptr, 0, size, error) == NNET::kNetworkEventConnect;
}

void FeedEstablishedConnection(const uint8_t* packet, size_t length)
{
    NNET::GetTransportRandom().Seed(1, 2, 3, 4);
    const NNET::RuntimeHostTopology topology(EveryKindTopology());
    NNET::RecordingLink linkA, linkB;
    const std::vector<uint8_t> addressA = NNET::LoopbackAddress(42001), addressB = NNET::LoopbackAddress(42002);
    // The libraries (pools, queues, timer wheels) serve every input; each input starts
    // later on their clock, so that their wheels never see time go back. A short timer span
    // keeps them cheap; longer timers wait the turns they need.
    static NNET::NetLibraryManager libraryA(NNET::HandTurnedConfig(64)), libraryB(NNET::HandTurnedConfig(64));
    static uint32_t start = 0;
    start += 100000;
    NNET::ConnectionTable a(topology, linkA, AF_INET, libraryA, -1, start), b(topology, linkB, AF_INET, libraryB, -1, start);
    if (!Handshake(a, linkA, addressA, b, linkB, addressB, start))
        return;
    std::vector<uint8_t> datagram(packet, packet + length);
    if (length >= NNET::kUserPacketHeaderSize && (datagram[0] | datagram[1]) != 0)
    {
        // A user packet of the peer: b's slot 1, a's session.
        datagram[0] = 0;
        datagram[1] = 1;
        StoreLittleEndian16(datagram.data() + 4, a.Slot(1).session);
    }
    b.HandleDatagram(datagram.data(), datagram.size(), addressA.data(), int32_t(addressA.size()), start + 10);
    uint8_t buffer[2048];
    for (int events = 0; events < 4096; ++events)
    {
        uint16_t id = 0;
        uint8_t channel = 0, error = 0;
        size_t size = 0;
        if (b.Receive(id, channel, buffer, sizeof(buffer), size, error) == NNET::kNetworkEventNothing)
            break;
    }
    // Its acknowledgements and answers go out through the packer; what is left for the
    // libraries goes before the tables do.
    b.HandleRequests(start + 50);
    b.RunTimers(start + 50);
    a.HandleRequests(start + 60);
}

void FeedListeningHost(const uint8_t* packet, size_t length, bool ownCredentials)
{
    static NNET::NetLibraryManager library(NNET::HandTurnedConfig(64));
    static const int hostId = library.Hosts().AddHost(EveryKindTopology(), "127.0.0.1", 0);
    if (hostId < 0 || length > library.ReceivedMessages().PayloadSize())
        return;
    NNET::Host& host = *library.Hosts().Slot(hostId).host;
    host.broadcastCredentials = NNET::BroadcastCredentials();
    if (ownCredentials && length >= NNET::kBroadcastHeaderSize)
    {
        std::memcpy(host.broadcastCredentials.keyBlock, packet + 5, NNET::kBroadcastKeyBlockSize);
        std::memcpy(host.broadcastCredentials.version, packet + 41, 4);
        std::memcpy(host.broadcastCredentials.subVersion, packet + 45, 4);
    }
    NNET::MessageBus& bus = library.ReceivedMessages();
    NNET::PacketBuffer* buffer = bus.Take();
    if (buffer == nullptr)
        return;
    bus.AddInUse();
    std::memcpy(buffer->Bytes(), packet, length);
    buffer->length = uint16_t(length);
    const std::vector<uint8_t> source = NNET::LoopbackAddress(42003);
    std::memcpy(buffer->address, source.data(), source.size());
    buffer->addressLength = int32_t(source.size());
    library.Broadcast().Receive(host, *buffer);
    bus.GiveBack(buffer, false);
    uint16_t id = 0;
    uint8_t channel = 0, error = 0, message[2048];
    size_t size = 0;
    while (host.connections->Receive(id, channel, nullptr, 0, size, error) != NNET::kNetworkEventNothing)
    {
        int32_t port = 0, received = 0;
        (void)library.Broadcast().GetConnectionInfo(hostId, port, error);
        library.Broadcast().GetConnectionMessage(hostId, message, sizeof(message), received, error);
    }
}

void FeedRegisteringHost(const uint8_t* packet, size_t length, const NNET::ReceivedPacketClass& sorted)
{
    NNET::RecordingLink link;
    NNET::HostRelay relay(link, AF_INET, 3, 100, 100);
    const std::vector<uint8_t> relayAddress = NNET::LoopbackAddress(42004);
    uint8_t error = 0;
    relay.ConnectAsNetworkHost("127.0.0.1", 42004, 0x0102030405060708ull, 1, 2, error, 1000);
    relay.Upkeep(1101);
    relay.HandlePacket(sorted, packet, length, relayAddress.data(), int32_t(relayAddress.size()));
    const uint8_t answer[NNET::kRelayConnectAnswerSize] = {0, 0, NNET::kRequestRelayConnect, 0, 0, 0, 0, 9, 0, 9};
    relay.HandlePacket(NNET::ClassifyReceivedPacket(answer, sizeof(answer), 1, 1500), answer, sizeof(answer), relayAddress.data(),
                       int32_t(relayAddress.size()));
    relay.HandlePacket(sorted, packet, length, relayAddress.data(), int32_t(relayAddress.size()));
    relay.Upkeep(1300);
    (void)relay.ReceiveRelayEvent();
}

void FeedRegisteringConnection(const uint8_t* packet, size_t length)
{
    static NNET::NetLibraryManager library(NNET::HandTurnedConfig(64));
    static uint32_t start = 0;
    start += 100000;
    const NNET::RuntimeHostTopology topology(EveryKindTopology());
    NNET::RecordingLink link;
    NNET::ConnectionTable table(topology, link, AF_INET, library, -1, start);
    const std::vector<uint8_t> relayAddress = NNET::LoopbackAddress(42005);
    uint8_t error = 0;
    if (table.ConnectToNetworkPeer("127.0.0.1", 42005, 0, 0, 0x0102030405060708ull, 1, 2, 0, 0.0f, error, start) == 0)
        return;
    table.HandleRequests(start + 1);
    table.HandleDatagram(packet, length, relayAddress.data(), int32_t(relayAddress.size()), start + 2);
    table.HandleRequests(start + 3);
    table.RunTimers(start + 3);
    for (int events = 0; events < 16; ++events)
    {
        uint16_t id = 0;
        uint8_t channel = 0;
        size_t size = 0;
        if (table.Receive(id, channel, nullptr, 0, size, error) == NNET::kNetworkEventNothing)
            break;
    }
    table.HandleRequests(start + 4);
}

class ReceiveWindowStandIn : public NNET::ReliableIdFilter
{
public:
    std::set<uint16_t> known;
    bool OfferReliableId(uint16_t id) override { return known.insert(id).second; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = [] {
        SetConsolePrintHook(&SilenceConsole);
        return true;
    }();
    (void)silenced;
    if (size < 1)
        return 0;
    const size_t acksType = (data[0] & 7) % 5;
    const uint8_t highestChannel = uint8_t(data[0] >> 3);
    const uint8_t* packet = data + 1;
    const size_t length = size - 1;

    const NNET::ReceivedPacketClass sorted = NNET::ClassifyReceivedPacket(packet, length, 64, 1500);
    switch (sorted.kind)
    {
        case NNET::kPacketUser:
        {
            const size_t headerSize = NNET::kUserPacketHeaderSize + (acksType ? 2 + 4 * acksType : 0);
            if (length < headerSize)
                break;
            (void)NNET::ReadUserPacketHeader(packet);
            ReceiveWindowStandIn window;
            NNET::MessageParser parser(packet + headerSize, length - headerSize, highestChannel, &window);
            while (NNET::ParseNextMessage(parser) == NNET::kParseMessage)
            {
                if (!parser.combined || parser.payloadLength == 0)
                    continue;
                // One header byte, then the sub-messages.
                const uint8_t* cursor = parser.payload + 1;
                size_t remaining = parser.payloadLength - 1u;
                const uint8_t* payload = nullptr;
                uint16_t subLength = 0;
                while (NNET::ReadCombinedSubMessage(cursor, remaining, payload, subLength))
                    (void)payload;
            }
            break;
        }
        case NNET::kPacketConnectRequest:
        {
            NNET::ConnectRequest request;
            (void)NNET::ReadConnectRequest(packet, length, request);
            break;
        }
        case NNET::kPacketSystemForConnection:
        {
            NNET::DisconnectRequest disconnect;
            NNET::PingRequest ping;
            (void)NNET::ReadDisconnectRequest(packet, length, disconnect);
            (void)NNET::ReadPingRequest(packet, length, ping);
            break;
        }
        case NNET::kPacketRelayAnswerForHost:
        case NNET::kPacketRelayAnswerForConnection:
        {
            NNET::RelayConnectAnswer answer;
            (void)NNET::ReadRelayConnectAnswer(packet, length, answer);
            break;
        }
        case NNET::kPacketRelayDisconnect:
        {
            uint64_t network = 0;
            (void)NNET::ReadRelayDisconnectAnswer(packet, length, network);
            break;
        }
        default: break;
    }
    if (sorted.kind == NNET::kPacketUser || sorted.kind == NNET::kPacketSystemForConnection || sorted.kind == NNET::kPacketUserTooLong)
        FeedEstablishedConnection(packet, length);
    if (sorted.kind == NNET::kPacketBroadcast)
        FeedListeningHost(packet, length, acksType % 2 == 0);
    if (sorted.kind == NNET::kPacketRelayAnswerForHost || sorted.kind == NNET::kPacketRelayDisconnect)
        FeedRegisteringHost(packet, length, sorted);
    if (sorted.kind == NNET::kPacketRelayAnswerForConnection)
        FeedRegisteringConnection(packet, length);
    return 0;
}
