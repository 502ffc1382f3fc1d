// Feeds arbitrary datagrams to the packet readers: the sorting of a received datagram, the
// system request readers and the message stream of a user packet with its combined
// messages. The first byte picks the acknowledgement block size (bits 0-2, taken mod 5)
// and the highest channel (bits 3-7); the rest is the datagram.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/PacketFormat.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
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
    return 0;
}
