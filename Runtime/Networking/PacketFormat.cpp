#include "Runtime/Networking/PacketFormat.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/NNETManager.h"

namespace NNET
{
namespace
{
enum LengthResult
{
    kLengthRead,
    kLengthCut,       // the field itself is cut off
    kLengthTooLarge,  // the value exceeds what remains
};

LengthResult ReadLengthField(const uint8_t*& cursor, size_t& remaining, uint16_t& value)
{
    if (remaining == 0)
        return kLengthCut;
    size_t fieldSize = 1;
    uint16_t read = cursor[0];
    if (read & 0x80)
    {
        if (remaining < 2)
            return kLengthCut;
        read = uint16_t(((read & 0x7f) << 8) | cursor[1]);
        fieldSize = 2;
    }
    if (read > remaining - fieldSize)
        return kLengthTooLarge;
    cursor += fieldSize;
    remaining -= fieldSize;
    value = read;
    return kLengthRead;
}

void WriteSystemHeader(uint8_t* out, const SystemHeader& header)
{
    StoreBigEndian16(out, 0);
    out[2] = header.type;
    StoreBigEndian16(out + 3, header.packetNumber);
    StoreLittleEndian16(out + 5, header.session);
    StoreBigEndian16(out + 7, header.senderId);
    StoreBigEndian16(out + 9, header.receiverId);
}

ParseResult Malformed(MessageParser& parser, const char* warning)
{
    if (warning != nullptr)
        PrintConsole("%s", warning);
    parser.error = kNetworkErrorBadMessage;
    parser.end = parser.cursor;
    parser.payload = nullptr;
    parser.payloadLength = 0;
    return kParseMalformed;
}

const char kNotWellFormed[] = "Warning: this packet is not well formed. Possible hack attack, connection will be closed.\n";
const char kNotWellFormedTooLong[] = "Warning: this packet is not well formed. Possible hack attack, connection will be closed. \n";
} // namespace

size_t WriteLength(uint8_t* out, uint16_t value)
{
    Assert(value <= kMaxMessageLength);
    if (value < 128)
    {
        out[0] = uint8_t(value);
        return 1;
    }
    StoreBigEndian16(out, uint16_t(value | 0x8000));
    return 2;
}

bool ReadLength(const uint8_t*& cursor, size_t& remaining, uint16_t& value)
{
    return ReadLengthField(cursor, remaining, value) == kLengthRead;
}

size_t WriteConnectRequest(uint8_t* out, const ConnectRequest& request)
{
    WriteSystemHeader(out, request.header);
    StoreLittleEndian32(out + 11, request.version);
    StoreBigEndian32(out + 15, request.checksum);
    if (request.header.type != kRequestConnectViaRelay)
        return kConnectRequestSize;
    StoreBigEndian16(out + 19, request.peerRelayNode);
    StoreBigEndian16(out + 21, request.ownRelayNode);
    StoreLittleEndian64(out + 23, request.relayNetwork);
    return kConnectViaRelayRequestSize;
}

size_t WriteDisconnectRequest(uint8_t* out, const DisconnectRequest& request)
{
    WriteSystemHeader(out, request.header);
    StoreBigEndian32(out + 11, request.version);
    out[15] = request.reason;
    return kDisconnectRequestSize;
}

size_t WritePingRequest(uint8_t* out, const PingRequest& request)
{
    WriteSystemHeader(out, request.header);
    StoreBigEndian32(out + 11, request.sendTime);
    StoreBigEndian32(out + 15, request.echoedTime);
    StoreBigEndian32(out + 19, request.holdTime);
    out[23] = request.overflowRate;
    out[24] = request.lossRate;
    StoreBigEndian16(out + 25, request.peerSession);
    return kPingRequestSize;
}

size_t WriteRelayConnectRequest(uint8_t* out, uint64_t network, uint64_t source, uint16_t node, uint16_t connectionId)
{
    StoreBigEndian16(out, 0);
    out[2] = kRequestRelayConnect;
    // The first of the four fixed bytes is the answer's error field.
    out[3] = 0x00;
    out[4] = 0x01;
    out[5] = 0x01;
    out[6] = 0x00;
    StoreLittleEndian64(out + 7, network);
    StoreLittleEndian64(out + 15, source);
    StoreBigEndian16(out + 23, node);
    StoreBigEndian16(out + 25, connectionId);
    return kRelayConnectRequestSize;
}

size_t WriteRelayDisconnectRequest(uint8_t* out, uint16_t node)
{
    StoreBigEndian16(out, 0);
    out[2] = kRequestRelayDisconnect;
    StoreBigEndian16(out + 3, node);
    return kRelayDisconnectRequestSize;
}

size_t WriteRelayPing(uint8_t* out, uint16_t node)
{
    StoreBigEndian16(out, 0);
    out[2] = kRequestRelayPing;
    StoreBigEndian16(out + 3, node);
    return kRelayPingSize;
}

bool ReadSystemHeader(const uint8_t* packet, size_t length, SystemHeader& header)
{
    if (length < kSystemHeaderSize)
        return false;
    header.type = packet[2];
    header.packetNumber = LoadBigEndian16(packet + 3);
    header.session = LoadLittleEndian16(packet + 5);
    header.senderId = LoadBigEndian16(packet + 7);
    header.receiverId = LoadBigEndian16(packet + 9);
    return true;
}

bool ReadConnectRequest(const uint8_t* packet, size_t length, ConnectRequest& request)
{
    if (length < kConnectRequestSize || !ReadSystemHeader(packet, length, request.header))
        return false;
    request.version = LoadLittleEndian32(packet + 11);
    request.checksum = LoadBigEndian32(packet + 15);
    if (request.header.type != kRequestConnectViaRelay)
        return true;
    if (length < kConnectViaRelayRequestSize)
        return false;
    request.peerRelayNode = LoadBigEndian16(packet + 19);
    request.ownRelayNode = LoadBigEndian16(packet + 21);
    request.relayNetwork = LoadLittleEndian64(packet + 23);
    return true;
}

bool ReadDisconnectRequest(const uint8_t* packet, size_t length, DisconnectRequest& request)
{
    if (length < kDisconnectRequestSize || !ReadSystemHeader(packet, length, request.header))
        return false;
    request.version = LoadBigEndian32(packet + 11);
    request.reason = packet[15];
    return true;
}

bool ReadPingRequest(const uint8_t* packet, size_t length, PingRequest& request)
{
    if (length != kPingRequestSize)
    {
        PrintConsole("Warning: malformed ping received\n");
        return false;
    }
    ReadSystemHeader(packet, length, request.header);
    request.sendTime = LoadBigEndian32(packet + 11);
    request.echoedTime = LoadBigEndian32(packet + 15);
    request.holdTime = LoadBigEndian32(packet + 19);
    request.overflowRate = packet[23];
    request.lossRate = packet[24];
    request.peerSession = LoadBigEndian16(packet + 25);
    return true;
}

bool ReadRelayConnectAnswer(const uint8_t* packet, size_t length, RelayConnectAnswer& answer)
{
    if (length != kRelayConnectAnswerSize)
    {
        PrintConsole("Log: malformed connection packet from relay come in\n");
        return false;
    }
    answer.error = packet[3];
    answer.connectionId = LoadBigEndian16(packet + 4);
    answer.firstNode = LoadBigEndian16(packet + 6);
    answer.secondNode = LoadBigEndian16(packet + 8);
    return true;
}

bool ReadRelayDisconnectAnswer(const uint8_t* packet, size_t length, uint64_t& network)
{
    if (length != kRelayDisconnectAnswerSize)
        return false;
    network = LoadLittleEndian64(packet + 3);
    return true;
}

void WriteUserPacketHeader(uint8_t* out, const UserPacketHeader& header)
{
    StoreBigEndian16(out, header.connectionId);
    StoreBigEndian16(out + 2, header.packetNumber);
    StoreLittleEndian16(out + 4, header.session);
}

UserPacketHeader ReadUserPacketHeader(const uint8_t* packet)
{
    UserPacketHeader header;
    header.connectionId = LoadBigEndian16(packet);
    header.packetNumber = LoadBigEndian16(packet + 2);
    header.session = LoadLittleEndian16(packet + 4);
    return header;
}

ReceivedPacketClass ClassifyReceivedPacket(const uint8_t* packet, size_t length, uint16_t highestSlot, uint16_t largestPacketSize)
{
    ReceivedPacketClass result;
    if (packet == nullptr || length < kMinimumPacketLength)
    {
        PrintConsole("Warning: Received packet has size less than Packet header, possible hack attack\n");
        return result;
    }
    const uint16_t connectionId = LoadBigEndian16(packet);
    if (connectionId != 0)
    {
        if (connectionId > highestSlot)
        {
            PrintConsole("Warning: wrong connectionId in received user packet\n");
            return result;
        }
        result.connectionId = connectionId;
        if (length - kUserPacketHeaderSize > largestPacketSize)
        {
            PrintConsole("Warning: received not well-formed packet, connection {%d} will be closed\n", int(connectionId));
            result.kind = kPacketUserTooLong;
            return result;
        }
        result.kind = kPacketUser;
        return result;
    }
    const uint8_t type = packet[2];
    switch (type)
    {
        case kRequestRelayConnect:
        {
            const uint16_t target = LoadBigEndian16(packet + 4);
            if (target == 0)
            {
                result.kind = kPacketRelayAnswerForHost;
                return result;
            }
            // The answer names a slot: one beyond the table reaches no connection.
            if (target > highestSlot)
            {
                PrintConsole("Warning: received system packet has wrong connection id\n");
                return result;
            }
            result.kind = kPacketRelayAnswerForConnection;
            result.connectionId = target;
            return result;
        }
        case kRequestRelayDisconnect: result.kind = kPacketRelayDisconnect; return result;
        case kRequestBroadcast: result.kind = kPacketBroadcast; return result;
        default: break;
    }
    // The remaining types carry the 11-byte header; a shorter datagram cannot be read.
    if (!ReadSystemHeader(packet, length, result.header))
    {
        PrintConsole("Warning: Received packet has size less than Packet header, possible hack attack\n");
        return result;
    }
    if (result.header.receiverId > highestSlot)
    {
        PrintConsole("Warning: received system packet has wrong connection id\n");
        return result;
    }
    result.connectionId = result.header.receiverId;
    result.kind = type == kRequestConnect || type == kRequestConnectViaRelay ? kPacketConnectRequest : kPacketSystemForConnection;
    return result;
}

ParseResult ParseNextMessageInFull(MessageParser& parser)
{
    parser.payload = nullptr;
    parser.payloadLength = 0;
    parser.combined = false;
    if (parser.error != 0)
        return kParseMalformed;
    const uint8_t*& cursor = parser.cursor;
    size_t remaining = size_t(parser.end - cursor);
    for (;;)
    {
        if (remaining == 0)
            return kParseEnd;
        if (remaining < 2)
            return Malformed(parser, kNotWellFormed);
        if (cursor[0] == kReliableUnitMarker)
        {
            ++cursor;
            --remaining;
            uint16_t unitLength = 0;
            const LengthResult read = ReadLengthField(cursor, remaining, unitLength);
            if (read != kLengthRead)
                return Malformed(parser, read == kLengthCut ? kNotWellFormed : kNotWellFormedTooLong);
            // The length covers the 16-bit id: a shorter unit has none to read.
            if (unitLength < 2)
                return Malformed(parser, kNotWellFormed);
            const uint16_t id = LoadBigEndian16(cursor);
            if (parser.reliableIds != nullptr && parser.reliableIds->OfferReliableId(id))
            {
                cursor += 2;
                remaining -= 2;
            }
            else
            {
                // Known or outside the window: the whole unit is skipped.
                cursor += unitLength;
                remaining -= unitLength;
            }
            continue;
        }
        if (cursor[0] == kCombinedMessageMarker)
        {
            ++cursor;
            --remaining;
            parser.combined = true;
            if (remaining < 2)
                return Malformed(parser, kNotWellFormed);
        }
        const uint8_t channel = cursor[0];
        if (channel > parser.highestChannel)
        {
            PrintConsole("Warning: Received packet contains message for non-existing channel {%d}. Possible hack attack, connection will be closed.\n",
                         int(channel));
            return Malformed(parser, nullptr);
        }
        ++cursor;
        --remaining;
        uint16_t length = 0;
        const LengthResult read = ReadLengthField(cursor, remaining, length);
        if (read != kLengthRead)
            return Malformed(parser, read == kLengthCut ? kNotWellFormed : kNotWellFormedTooLong);
        parser.channel = channel;
        parser.payload = cursor;
        parser.payloadLength = length;
        cursor += length;
        return kParseMessage;
    }
}

bool ReadCombinedSubMessage(const uint8_t*& cursor, size_t& remaining, const uint8_t*& payload, uint16_t& length)
{
    if (remaining == 0 || ReadLengthField(cursor, remaining, length) != kLengthRead)
        return false;
    payload = cursor;
    cursor += length;
    remaining -= length;
    return true;
}
} // namespace NNET
