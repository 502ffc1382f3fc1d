#pragma once
// The datagram format of the transport: one UDP datagram carries one packet.
//
// Multi-byte fields are big-endian, except the session ids of the packet headers, the
// relay network and source ids and the library version of a connect request, which are
// little-endian. A packet whose first 16 bits (the connection id) are 0 is a system packet
// with its request type in byte 2; any other is a user packet of that connection.
//
//   system header (types 1-4), 11 bytes: id 0 | type | packet number | session (LE)
//                                        | sender connection id | receiver connection id
//   connect (1), 19 bytes:     header | version (LE) | configuration checksum
//   connect via relay (2), 31: connect | peer relay node | own relay node | network id (LE)
//   disconnect (3), 16 bytes:  header | version (BE) | reason
//   ping (4), 27 bytes:        header | send time | echoed time | hold time
//                              | overflow rate | loss rate | peer session (BE)
//   relay connect (5):         request 27 bytes: 0 | 5 | 00 01 01 00 | network id (LE)
//                              | source id (LE) | node id | connection id;
//                              answer 10 bytes: 0 | 5 | error | connection id | node | node
//   relay disconnect (6):      5 bytes to the relay: 0 | 6 | node; 11 from it: 0 | 6 | network id (LE)
//   relay ping (7), 5 bytes:   0 | 7 | node
//   user packet:               connection id | packet number | session (LE)
//                              | acknowledgement block (2 + 4 * acks type bytes) | messages
//
// Messages: channel byte, length (one byte below 128, else two with the top bit set),
// channel header, payload. 0xFE in front marks a combined message (the channel header,
// then sub-messages each with its own length); 0xFF starts a reliable unit (length, 16-bit
// reliable id, inner messages).

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/ByteCursor.h"

namespace NNET
{
enum SystemRequestType : uint8_t
{
    kRequestConnect = 1,
    kRequestConnectViaRelay = 2,
    kRequestDisconnect = 3,
    kRequestPing = 4,
    kRequestRelayConnect = 5,
    kRequestRelayDisconnect = 6,
    kRequestRelayPing = 7,
    kRequestBroadcast = 9,
};

inline constexpr uint32_t kLibraryVersion = 0x00030001;
inline constexpr size_t kMinimumPacketLength = 6;
inline constexpr size_t kUserPacketHeaderSize = 6;
inline constexpr size_t kRelayPrefixSize = 4;
inline constexpr size_t kSystemHeaderSize = 11;
inline constexpr size_t kConnectRequestSize = 19;
inline constexpr size_t kConnectViaRelayRequestSize = 31;
inline constexpr size_t kDisconnectRequestSize = 16;
inline constexpr size_t kPingRequestSize = 27;
inline constexpr size_t kRelayConnectRequestSize = 27;
inline constexpr size_t kRelayConnectAnswerSize = 10;
inline constexpr size_t kRelayDisconnectRequestSize = 5;
inline constexpr size_t kRelayDisconnectAnswerSize = 11;
inline constexpr size_t kRelayPingSize = 5;
// Bytes of every packet kept for its header, acknowledgement block and message headers.
inline constexpr size_t kPacketReserve = 38;
inline constexpr uint16_t kMaxMessageLength = 0x7fff;
inline constexpr uint8_t kCombinedMessageMarker = 0xFE;
inline constexpr uint8_t kReliableUnitMarker = 0xFF;
// A fragmented message has at most this many fragments.
inline constexpr size_t kMaxFragmentCount = 128;

// Serial order of 16-bit packet, reliable and sub-numbers (half range 0x8000) and of 8-bit
// sequence numbers (half range 128): whether a comes after b.
inline bool SerialNewer16(uint16_t a, uint16_t b) { return a != b && uint16_t(a - b) < 0x8000; }
inline bool SerialNewer8(uint8_t a, uint8_t b) { return a != b && uint8_t(a - b) < 0x80; }

// A length field: one byte below 128, else two bytes big-endian with the top bit set.
inline size_t LengthFieldSize(uint16_t value) { return value < 128 ? 1 : 2; }
// Writes the field at out (room for LengthFieldSize(value) bytes); value is at most 32767.
size_t WriteLength(uint8_t* out, uint16_t value);
// Reads a field from the cursor: false when its second byte is cut off or the value exceeds
// what remains after the field. Advances the cursor and remaining only on success.
bool ReadLength(const uint8_t*& cursor, size_t& remaining, uint16_t& value);

// The 11 leading bytes of the connect, disconnect and ping requests. session is the
// 16-bit value of the little-endian field, so equal values mean equal bytes.
struct SystemHeader
{
    uint8_t type = 0;
    uint16_t packetNumber = 0;
    uint16_t session = 0;
    uint16_t senderId = 0;
    uint16_t receiverId = 0;
};

struct ConnectRequest
{
    SystemHeader header;  // type kRequestConnect or kRequestConnectViaRelay
    uint32_t version = 0;
    uint32_t checksum = 0;
    // Relay fields (type 2 only), in the sender's view.
    uint16_t peerRelayNode = 0;
    uint16_t ownRelayNode = 0;
    uint64_t relayNetwork = 0;
};

struct DisconnectRequest
{
    SystemHeader header;
    uint32_t version = 0;  // big-endian on the wire
    uint8_t reason = 0;
};

struct PingRequest
{
    SystemHeader header;
    uint32_t sendTime = 0;
    uint32_t echoedTime = 0;
    uint32_t holdTime = 0;
    uint8_t overflowRate = 0;
    uint8_t lossRate = 0;
    uint16_t peerSession = 0;  // big-endian on the wire
};

struct RelayConnectAnswer
{
    uint8_t error = 0;
    uint16_t connectionId = 0;
    uint16_t firstNode = 0;
    uint16_t secondNode = 0;
};

// Writers: each writes the request at out, which has room for its size, and returns it.
size_t WriteConnectRequest(uint8_t* out, const ConnectRequest& request);
size_t WriteDisconnectRequest(uint8_t* out, const DisconnectRequest& request);
size_t WritePingRequest(uint8_t* out, const PingRequest& request);
size_t WriteRelayConnectRequest(uint8_t* out, uint64_t network, uint64_t source, uint16_t node, uint16_t connectionId);
size_t WriteRelayDisconnectRequest(uint8_t* out, uint16_t node);
size_t WriteRelayPing(uint8_t* out, uint16_t node);

// Readers: false when the packet is too short for the record (or, for the answers from the
// relay, not exactly its size); nothing is read past length.
bool ReadSystemHeader(const uint8_t* packet, size_t length, SystemHeader& header);
bool ReadConnectRequest(const uint8_t* packet, size_t length, ConnectRequest& request);
bool ReadDisconnectRequest(const uint8_t* packet, size_t length, DisconnectRequest& request);
// A ping is exactly 27 bytes; others are logged as malformed.
bool ReadPingRequest(const uint8_t* packet, size_t length, PingRequest& request);
// Exactly 10 bytes; others are logged as malformed.
bool ReadRelayConnectAnswer(const uint8_t* packet, size_t length, RelayConnectAnswer& answer);
bool ReadRelayDisconnectAnswer(const uint8_t* packet, size_t length, uint64_t& network);

struct UserPacketHeader
{
    uint16_t connectionId = 0;
    uint16_t packetNumber = 0;
    uint16_t session = 0;  // the value of the little-endian field
};
void WriteUserPacketHeader(uint8_t* out, const UserPacketHeader& header);
UserPacketHeader ReadUserPacketHeader(const uint8_t* packet);

// Where a received datagram goes.
enum ReceivedPacketKind : uint8_t
{
    kPacketDropped,              // too short or naming no slot; logged
    kPacketUser,                 // a user packet of connectionId
    kPacketUserTooLong,          // longer than any configuration allows: close connectionId
    kPacketRelayAnswerForHost,   // the relay's answer to the host's registration
    kPacketRelayAnswerForConnection,  // a relay answer for connectionId
    kPacketRelayDisconnect,      // the relay ends the host's registration
    kPacketBroadcast,            // broadcast discovery
    kPacketConnectRequest,       // types 1 and 2: a request for a new slot
    kPacketSystemForConnection,  // the other types, for the connection at offset 9
};

struct ReceivedPacketClass
{
    ReceivedPacketKind kind = kPacketDropped;
    uint16_t connectionId = 0;
    SystemHeader header;  // types 1-4 and unknown types: the header's fields
};

// Sorts a received datagram without changing it. highestSlot is the host's highest slot
// number; largestPacketSize the largest PacketSize of the host's configurations.
ReceivedPacketClass ClassifyReceivedPacket(const uint8_t* packet, size_t length, uint16_t highestSlot, uint16_t largestPacketSize);

// The connection's receive window for reliable ids; the parser offers the id of every
// reliable unit to it.
class ReliableIdFilter
{
public:
    // True when the id is new (and now recorded), false when it is known or out of window.
    virtual bool OfferReliableId(uint16_t id) = 0;

protected:
    ~ReliableIdFilter() = default;
};

enum ParseResult : uint8_t
{
    kParseMessage,    // the fields below describe the next message
    kParseEnd,        // nothing is left
    kParseMalformed,  // logged; error is set
};

// Reads the messages of a user packet, after its header and acknowledgement block.
struct MessageParser
{
    // Where the next message starts (past the last one's payload) and where the stream
    // ends; a malformed stream ends at its cursor, so nothing more is read from it.
    const uint8_t* cursor = nullptr;
    const uint8_t* end = nullptr;
    uint8_t highestChannel = 0;
    // The highest channel a plain message may name: highestChannel, below the markers.
    uint8_t highestPlainChannel = 0;
    uint8_t error = 0;  // 5 once the stream is malformed
    ReliableIdFilter* reliableIds = nullptr;
    // The message found by the last call.
    uint8_t channel = 0;
    const uint8_t* payload = nullptr;  // the channel header, then the data
    uint16_t payloadLength = 0;
    bool combined = false;

    MessageParser(const uint8_t* messages, size_t length, uint8_t highestChannelIndex, ReliableIdFilter* filter)
        : cursor(messages), end(messages + length), highestChannel(highestChannelIndex)
        , highestPlainChannel(highestChannelIndex < kCombinedMessageMarker ? highestChannelIndex : uint8_t(kCombinedMessageMarker - 1)), reliableIds(filter)
    {
    }
};

// The whole reading of the next message: markers, long length fields and malformed streams.
ParseResult ParseNextMessageInFull(MessageParser& parser);

// Reads the next message. A plain message with a one-byte length that fits is read here,
// every other case by the full reading, which starts from the same state.
inline ParseResult ParseNextMessage(MessageParser& parser)
{
    const uint8_t* cursor = parser.cursor;
    const size_t remaining = size_t(parser.end - cursor);
    if (remaining >= 2) [[likely]]
    {
        const uint8_t channel = cursor[0];
        const uint8_t length = cursor[1];
        if (channel <= parser.highestPlainChannel && length < 0x80 && length <= remaining - 2) [[likely]]
        {
            parser.cursor = cursor + 2 + length;
            parser.channel = channel;
            parser.payload = cursor + 2;
            parser.payloadLength = length;
            parser.combined = false;
            return kParseMessage;
        }
    }
    // The full reading works on a copy, so that the caller's parser never has its address
    // taken and can stay in registers. The copy holds the stream's state alone: the full
    // reading sets every field of the message it finds, so the last message's fields are
    // not carried into it and a loop of reads need not keep them.
    MessageParser full(cursor, remaining, parser.highestChannel, parser.reliableIds);
    full.error = parser.error;
    const ParseResult result = ParseNextMessageInFull(full);
    parser = full;
    return result;
}

// The sub-messages of a combined message, after its channel header: each a length field
// and its payload. False at the end, and for a cut sub-message (the rest is then ignored).
bool ReadCombinedSubMessage(const uint8_t*& cursor, size_t& remaining, const uint8_t*& payload, uint16_t& length);
} // namespace NNET
