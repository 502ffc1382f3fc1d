// Feeds arbitrary datagrams to the packet readers: the sorting of a received datagram, the
// system request readers and the message stream of a user packet with its combined
// messages. The first byte picks the acknowledgement block size (bits 0-2, taken mod 5)
// and the highest channel (bits 3-7); the rest is the datagram. The same datagram then
// reaches an established connection with a channel of every kind, as if its peer sent it
// (a user packet gets that connection's id and the peer's session written over its own),
// and the user takes every event it gives.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/Connections.h"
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
    return 0;
}
