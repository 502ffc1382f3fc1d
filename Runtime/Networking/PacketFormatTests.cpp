/*
 * Checks the packet format's writers, readers, datagram sorting and message parser against bytes
 * spelled out by hand, so that the wire layout is pinned and not merely agreed between writer and
 * reader. The helpers in the unnamed namespace build message streams and drain them through the
 * parser into comparable copies, with a recording filter standing in for the connection's window
 * of reliable ids. The tests are tables of cases at the boundaries of lengths, slots and channels.
 * Where input is refused, most of them also compare the captured console text, so a changed
 * warning fails a test as a changed result does.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/PacketFormat.h"

namespace NNET
{
namespace
{
typedef std::vector<uint8_t> Bytes;

// Plays the connection's receive window without its range: an id is refused only when it is
// already in the set. Tests preset ids in known to make a unit count as a repeat.
class KnownIds : public ReliableIdFilter
{
public:
    std::set<uint16_t> known;
    std::vector<uint16_t> offered;
    bool OfferReliableId(uint16_t id) override
    {
        // Recorded before the lookup, so that refused ids show up too and a test can tell a
        // skipped unit from one that was never offered.
        offered.push_back(id);
        // insert gives true only for an id not yet present, which makes one call both the test and
        // the recording that the interface asks for.
        return known.insert(id).second;
    }
};

// One parsed message with its payload copied, since the parser only points into the stream and
// overwrites its fields at the next call.
struct ParsedMessage
{
    uint8_t channel;
    std::string payload;
    bool combined;
    // Needed for comparing whole vectors of messages with EXPECT_EQ.
    bool operator==(const ParsedMessage& other) const { return channel == other.channel && payload == other.payload && combined == other.combined; }
};

// Every message of the stream, and how the stream ended; again, when given, receives what
// one more call returns after that.
std::vector<ParsedMessage> ParseAll(const Bytes& stream, uint8_t highestChannel, ReliableIdFilter* filter, ParseResult& end, uint8_t& error,
                                    ParseResult* again = nullptr)
{
    // The parser keeps raw pointers into stream and takes no copy, so stream must stay unchanged
    // until the last read below.
    MessageParser parser(stream.data(), stream.size(), highestChannel, filter);
    std::vector<ParsedMessage> messages;
    // end is assigned on every turn, so after the loop it holds the result that stopped it:
    // kParseEnd or kParseMalformed.
    while ((end = ParseNextMessage(parser)) == kParseMessage)
        messages.push_back({parser.channel, std::string(parser.payload, parser.payload + parser.payloadLength), parser.combined});
    // Taken before the extra call, so it is the error left by the call that ended the loop.
    error = parser.error;
    if (again != nullptr)
        *again = ParseNextMessage(parser);
    return messages;
}

// Builds channel, length and payload: Plain(0, "ok") gives 00 02 6f 6b. The channel is not
// checked, so a test can name one that the parser must refuse. The payload may have at most 32767
// bytes, the limit of the length field.
Bytes Plain(uint8_t channel, const std::string& payload)
{
    Bytes out = {channel};
    uint8_t length[2];
    // WriteLength fills the array while the arguments are evaluated, before insert copies from it,
    // and its result marks the end of the one or two bytes to copy.
    out.insert(out.end(), length, length + WriteLength(length, uint16_t(payload.size())));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Wraps finished messages in a reliable unit. The length counts the two id bytes as well: id 6
// around a 5-byte and a 2-byte message gives a length of 9, so the unit starts FF 09 00 06.
Bytes Unit(uint16_t id, const std::vector<Bytes>& inner)
{
    Bytes content = {uint8_t(id >> 8), uint8_t(id)};
    for (const Bytes& message : inner)
        content.insert(content.end(), message.begin(), message.end());
    Bytes out = {kReliableUnitMarker};
    uint8_t length[2];
    out.insert(out.end(), length, length + WriteLength(length, uint16_t(content.size())));
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes Join(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
} // namespace

TEST(PacketFormat, LengthFieldsTakeOneByteBelow128AndTwoAbove)
{
    struct Case
    {
        uint16_t value;
        Bytes field;
    };
    // 127 and 128 lie on either side of the switch to two bytes. The top bit marks the long form
    // and is not part of the value: 300 is 0x012c and becomes 81 2c, while 32767 fills all 15 bits
    // and becomes ff ff.
    const Case cases[] = {{0, {0x00}}, {127, {0x7f}}, {128, {0x80, 0x80}}, {300, {0x81, 0x2c}}, {32767, {0xff, 0xff}}};
    for (const Case& c : cases)
    {
        uint8_t field[2] = {};
        ASSERT_EQ(WriteLength(field, c.value), c.field.size()) << c.value;
        EXPECT_EQ(LengthFieldSize(c.value), c.field.size());
        EXPECT_EQ(Bytes(field, field + c.field.size()), c.field) << c.value;
        // Read back with exactly the announced bytes behind it, then with one too few.
        Bytes stream = c.field;
        // ReadLength also compares the value with the bytes behind the field, so the stream needs
        // that many; resize adds them as zeros.
        stream.resize(c.field.size() + c.value);
        const uint8_t* cursor = stream.data();
        size_t remaining = stream.size();
        uint16_t value = 0;
        ASSERT_TRUE(ReadLength(cursor, remaining, value)) << c.value;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(remaining, size_t(c.value));
        // For 0 there is no byte behind the field to take away; one less would cut the field
        // itself, which is another case.
        if (c.value > 0)
        {
            cursor = stream.data();
            remaining = stream.size() - 1;
            EXPECT_FALSE(ReadLength(cursor, remaining, value)) << c.value;
            // A failed read must leave the cursor at the field, not behind it.
            EXPECT_EQ(cursor, stream.data());
        }
    }
    // The second byte of a two-byte field is missing.
    const uint8_t cut[] = {0x80};
    const uint8_t* cursor = cut;
    size_t remaining = 1;
    uint16_t value = 0;
    EXPECT_FALSE(ReadLength(cursor, remaining, value));
}

TEST(PacketFormat, SystemRequestsFollowTheirLayout)
{
    // Written byte by byte from the layout: big-endian fields, the little-endian session
    // and library version of a connect request.
    ConnectRequest connect;
    // The braces fill type, packet number, session, sender id and receiver id in that order.
    // Session 0xbeef appears as ef be in the bytes below, while packet number 0x1234 stays 12 34.
    connect.header = {kRequestConnect, 0x1234, 0xbeef, 7, 0};
    connect.version = kLibraryVersion;
    connect.checksum = 0xa1b2c3d4;
    const Bytes connectBytes = {0x00, 0x00, 0x01, 0x12, 0x34, 0xef, 0xbe, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0xa1, 0xb2, 0xc3, 0xd4};
    // Shared by all writers below and larger than the longest request of 31 bytes. Bytes of
    // earlier requests stay behind, so each comparison covers just the size written last.
    uint8_t out[64] = {};
    ASSERT_EQ(WriteConnectRequest(out, connect), kConnectRequestSize);
    EXPECT_EQ(Bytes(out, out + kConnectRequestSize), connectBytes);
    ConnectRequest readConnect;
    // Reads the hand-written bytes rather than the writer's output, so a mistake made alike in
    // both cannot cancel out.
    ASSERT_TRUE(ReadConnectRequest(connectBytes.data(), connectBytes.size(), readConnect));
    EXPECT_EQ(readConnect.header.session, 0xbeef);
    EXPECT_EQ(readConnect.header.senderId, 7);
    EXPECT_EQ(readConnect.version, kLibraryVersion);
    EXPECT_EQ(readConnect.checksum, 0xa1b2c3d4u);
    EXPECT_FALSE(ReadConnectRequest(connectBytes.data(), connectBytes.size() - 1, readConnect));

    // Through the relay: 12 more bytes, the network id little-endian.
    connect.header.type = kRequestConnectViaRelay;
    connect.peerRelayNode = 0x0102;
    connect.ownRelayNode = 0x0304;
    connect.relayNetwork = 0x1122334455667788ull;
    ASSERT_EQ(WriteConnectRequest(out, connect), kConnectViaRelayRequestSize);
    // The first 19 bytes are the plain connect request; the comparison starts behind them with the
    // peer's node, then the own node.
    EXPECT_EQ(Bytes(out + 19, out + 31), (Bytes{0x01, 0x02, 0x03, 0x04, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
    ASSERT_TRUE(ReadConnectRequest(out, kConnectViaRelayRequestSize, readConnect));
    EXPECT_EQ(readConnect.relayNetwork, connect.relayNetwork);
    EXPECT_EQ(readConnect.ownRelayNode, 0x0304);
    // 30 bytes would be enough for a plain connect request, so the reader has to choose the
    // required size by the type.
    EXPECT_FALSE(ReadConnectRequest(out, kConnectViaRelayRequestSize - 1, readConnect));

    // A refusal: the version in big-endian order, then the reason.
    DisconnectRequest disconnect;
    disconnect.header = {kRequestDisconnect, 0, 0, 3, 9};
    disconnect.version = kLibraryVersion;
    disconnect.reason = kNetworkErrorVersionMismatch;
    ASSERT_EQ(WriteDisconnectRequest(out, disconnect), kDisconnectRequestSize);
    // The same version constant reads 00 03 00 01 here but 01 00 03 00 in the connect request. The
    // last 9 is the reason; the one before the version is the receiver id.
    EXPECT_EQ(Bytes(out, out + kDisconnectRequestSize), (Bytes{0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 9, 0x00, 0x03, 0x00, 0x01, 9}));
    DisconnectRequest readDisconnect;
    ASSERT_TRUE(ReadDisconnectRequest(out, kDisconnectRequestSize, readDisconnect));
    EXPECT_EQ(readDisconnect.version, kLibraryVersion);
    EXPECT_EQ(readDisconnect.reason, 9);

    // A ping: its peer session is the one big-endian session field.
    PingRequest ping;
    // Session 0x0102 is written as 02 01 in the header, while peerSession 0xabcd ends the packet
    // as ab cd. Values with unequal bytes are what make a swapped order visible.
    ping.header = {kRequestPing, 0xfffe, 0x0102, 1, 2};
    ping.sendTime = 0x01020304;
    ping.echoedTime = 0x05060708;
    ping.holdTime = 9;
    ping.overflowRate = 3;
    ping.lossRate = 50;
    ping.peerSession = 0xabcd;
    ASSERT_EQ(WritePingRequest(out, ping), kPingRequestSize);
    EXPECT_EQ(Bytes(out, out + kPingRequestSize), (Bytes{0, 0, 4, 0xff, 0xfe, 0x02, 0x01, 0, 1, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 9, 3, 50, 0xab, 0xcd}));
    PingRequest readPing;
    ASSERT_TRUE(ReadPingRequest(out, kPingRequestSize, readPing));
    EXPECT_EQ(readPing.header.packetNumber, 0xfffe);
    EXPECT_EQ(readPing.header.session, 0x0102);
    EXPECT_EQ(readPing.echoedTime, 0x05060708u);
    EXPECT_EQ(readPing.peerSession, 0xabcd);

    // Requests to the relay.
    ASSERT_EQ(WriteRelayConnectRequest(out, 0x0102030405060708ull, 0x1112131415161718ull, 0x2122, 0x0005), kRelayConnectRequestSize);
    // After the type come the four fixed bytes 00 01 01 00, then both 64-bit ids with their lowest
    // byte first, then node and connection id with their highest byte first.
    EXPECT_EQ(Bytes(out, out + kRelayConnectRequestSize), (Bytes{0, 0, 5, 0, 1, 1, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11, 0x21, 0x22, 0, 5}));
    ASSERT_EQ(WriteRelayDisconnectRequest(out, 0x0a0b), kRelayDisconnectRequestSize);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0, 0, 6, 0x0a, 0x0b}));
    ASSERT_EQ(WriteRelayPing(out, 0x0a0b), kRelayPingSize);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0, 0, 7, 0x0a, 0x0b}));

    // A user packet's header: the session little-endian between big-endian numbers.
    WriteUserPacketHeader(out, {0x0102, 0x0304, 0x0506});
    EXPECT_EQ(Bytes(out, out + kUserPacketHeaderSize), (Bytes{1, 2, 3, 4, 6, 5}));
    EXPECT_EQ(ReadUserPacketHeader(out).session, 0x0506);
    EXPECT_EQ(ReadUserPacketHeader(out).packetNumber, 0x0304);
}

TEST(PacketFormat, PingsAndRelayAnswersOfAnotherLengthAreMalformed)
{
    // Error 0 in byte 3, connection id 3 in bytes 4-5, and the nodes 8 and 9 in the last four.
    const Bytes answer = {0, 0, 5, 0, 0, 3, 0, 8, 0, 9};
    struct Case
    {
        size_t length;
        bool ping;
        bool read;
    };
    const Case cases[] = {{26, true, false}, {27, true, true}, {28, true, false}, {9, false, false}, {10, false, true}, {11, false, false}};
    for (const Case& c : cases)
    {
        // A ping case stays all zeros, even its type byte, and 27 such bytes must still be read:
        // the reader goes by the length and leaves the type to the sorting before it.
        Bytes packet(c.length, 0);
        // min keeps the copy inside both buffers: 9 bytes get a cut answer, 11 bytes the whole
        // answer and a zero behind it.
        if (!c.ping)
            std::copy(answer.begin(), answer.begin() + std::min(answer.size(), c.length), packet.begin());
        LogCapture log;
        PingRequest ping;
        RelayConnectAnswer relay;
        const bool read = c.ping ? ReadPingRequest(packet.data(), packet.size(), ping) : ReadRelayConnectAnswer(packet.data(), packet.size(), relay);
        EXPECT_EQ(read, c.read) << c.length;
        const std::string warning = c.ping ? "Warning: malformed ping received\n" : "Log: malformed connection packet from relay come in\n";
        // An accepted packet must log nothing. The two warnings differ in severity too, which the
        // prefix shows.
        EXPECT_EQ(log.ConsoleText(), c.read ? "" : warning) << c.length;
        if (!c.ping && read)
        {
            EXPECT_EQ(relay.connectionId, 3);
            EXPECT_EQ(relay.firstNode, 8);
            EXPECT_EQ(relay.secondNode, 9);
        }
    }
    uint64_t network = 0;
    // The network id is little-endian from byte 3, so the first byte 1 is the lowest and the last
    // byte 0x80 the highest. Setting both ends shows that all eight bytes are read in order.
    const Bytes disconnect = {0, 0, 6, 1, 0, 0, 0, 0, 0, 0, 0x80};
    ASSERT_TRUE(ReadRelayDisconnectAnswer(disconnect.data(), disconnect.size(), network));
    EXPECT_EQ(network, 0x8000000000000001ull);
    EXPECT_FALSE(ReadRelayDisconnectAnswer(disconnect.data(), disconnect.size() - 1, network));
}

TEST(PacketFormat, ReceivedDatagramsAreSortedByTheirHeader)
{
    // A host with slots up to 8 and PacketSize 100.
    const uint16_t highest = 8;
    const std::string shortPacket = "Warning: Received packet has size less than Packet header, possible hack attack\n";
    const std::string wrongSystemId = "Warning: received system packet has wrong connection id\n";
    struct Case
    {
        const char* name;
        Bytes packet;
        ReceivedPacketKind kind;
        uint16_t connectionId;
        std::string console;
    };
    // User packets name their slot in bytes 0-1, relay answers in bytes 4-5, where 0 means the
    // host, and other system packets in bytes 9-10. A dropped packet reports connection 0. The
    // packet for id 257 is 106 bytes of value 1: exactly the allowed length, so it is refused for
    // its slot and not for its size.
    const Case cases[] = {
        {"5 bytes", {0, 1, 0, 0, 0}, kPacketDropped, 0, shortPacket},
        {"6 bytes", {0, 1, 0, 0, 0, 0}, kPacketUser, 1, ""},
        {"the highest slot", {0, 8, 0, 0, 0, 0}, kPacketUser, 8, ""},
        {"one above it", {0, 9, 0, 0, 0, 0}, kPacketDropped, 0, "Warning: wrong connectionId in received user packet\n"},
        {"id 257", Bytes(106, 1), kPacketDropped, 0, "Warning: wrong connectionId in received user packet\n"},
        {"relay answer to the host", {0, 0, 5, 0, 0, 0, 0, 1, 0, 1}, kPacketRelayAnswerForHost, 0, ""},
        {"relay answer to a connection", {0, 0, 5, 0, 0, 4, 0, 1, 0, 2}, kPacketRelayAnswerForConnection, 4, ""},
        {"relay answer to no slot", {0, 0, 5, 0, 0, 9, 0, 1, 0, 2}, kPacketDropped, 0, wrongSystemId},
        {"relay disconnect", {0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0}, kPacketRelayDisconnect, 0, ""},
        {"broadcast", Bytes{0, 0, 9, 0, 0, 0}, kPacketBroadcast, 0, ""},
        {"connect", {0, 0, 1, 0, 1, 0, 0, 0, 2, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0}, kPacketConnectRequest, 0, ""},
        {"ping for slot 8", Bytes{0, 0, 4, 0, 1, 0, 0, 0, 2, 0, 8}, kPacketSystemForConnection, 8, ""},
        {"ping for slot 9", Bytes{0, 0, 4, 0, 1, 0, 0, 0, 2, 0, 9}, kPacketDropped, 0, wrongSystemId},
        {"an unknown type", Bytes{0, 0, 8, 0, 1, 0, 0, 0, 2, 0, 3}, kPacketSystemForConnection, 3, ""},
        {"a disconnect cut before its receiver id", {0, 0, 3, 0, 0, 0, 0, 0, 2, 0}, kPacketDropped, 0, shortPacket},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        const ReceivedPacketClass sorted = ClassifyReceivedPacket(c.packet.data(), c.packet.size(), highest, 100);
        EXPECT_EQ(sorted.kind, c.kind) << c.name;
        EXPECT_EQ(sorted.connectionId, c.connectionId) << c.name;
        EXPECT_EQ(log.ConsoleText(), c.console) << c.name;
    }

    // Longer than PacketSize after the 6-byte header: the connection is to be closed.
    Bytes longPacket(107, 0);
    // Bytes 0-1 now read as connection 3, a valid slot, so only the length decides.
    longPacket[1] = 3;
    LogCapture log;
    EXPECT_EQ(ClassifyReceivedPacket(longPacket.data(), 106, highest, 100).kind, kPacketUser);
    const ReceivedPacketClass tooLong = ClassifyReceivedPacket(longPacket.data(), 107, highest, 100);
    EXPECT_EQ(tooLong.kind, kPacketUserTooLong);
    EXPECT_EQ(tooLong.connectionId, 3);
    // Both calls share this capture, so a single line also proves that the packet of 106 bytes, 6
    // for the header and 100 behind it, logged nothing.
    EXPECT_EQ(log.ConsoleText(), "Warning: received not well-formed packet, connection {3} will be closed\n");
}

TEST(PacketFormat, MessagesOfAUserPacket)
{
    // After the marker come channel 1 and length 7, which covers the channel header 0x2a and two
    // sub-messages of 3 bytes each.
    const Bytes twoSubMessages = Join({{kCombinedMessageMarker, 1, 7, 0x2a}, {2, 'h', 'i'}, {2, 'y', 'o'}});
    // 200 needs a two-byte length, so this message takes the full reading rather than the inline
    // path for short plain messages.
    const Bytes big = Plain(0, std::string(200, 'b'));
    ParseResult end;
    uint8_t error;
    KnownIds ids;
    ids.known = {5};
    // A known unit of two messages is skipped whole; a new one is read; so is what follows.
    const Bytes stream = Join({Plain(0, "a"), Unit(5, {Plain(1, "x"), Plain(2, "y")}), Unit(6, {Plain(1, "new"), Plain(2, "")}), twoSubMessages, big});
    const std::vector<ParsedMessage> messages = ParseAll(stream, 2, &ids, end, error);
    EXPECT_EQ(end, kParseEnd);
    EXPECT_EQ(error, 0);
    // The known unit is offered as well; it is the filter's answer that makes the parser skip it.
    EXPECT_EQ(ids.offered, (std::vector<uint16_t>{5, 6}));
    // The combined payload still begins with its channel header and keeps the sub-message lengths;
    // splitting it is left to the caller.
    const std::vector<ParsedMessage> expected = {
        {0, "a", false}, {1, "new", false}, {2, "", false}, {1, std::string("\x2a\x02hi\x02yo", 7), true}, {0, std::string(200, 'b'), false}};
    EXPECT_EQ(messages, expected);

    // Without a receive window (no reliable channels) every unit is skipped.
    EXPECT_EQ(ParseAll(Join({Unit(6, {Plain(1, "z")}), Plain(0, "a")}), 2, nullptr, end, error), (std::vector<ParsedMessage>{{0, "a", false}}));

    // The sub-messages of a combined message come out one by one after its channel header.
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(messages[3].payload.data()) + 1;
    size_t remaining = messages[3].payload.size() - 1;
    const uint8_t* payload = nullptr;
    uint16_t length = 0;
    std::vector<std::string> subMessages;
    while (ReadCombinedSubMessage(cursor, remaining, payload, length))
        subMessages.push_back(std::string(payload, payload + length));
    EXPECT_EQ(subMessages, (std::vector<std::string>{"hi", "yo"}));
}

TEST(PacketFormat, TheMarkersKeepTheirMeaningWhenEveryChannelIndexIsAllowed)
{
    ParseResult end;
    uint8_t error;
    KnownIds ids;
    // 0xFD is the highest channel a plain message can name, as 0xFE and 0xFF in that place are
    // markers even with 0xFF as the highest channel. Behind the combined marker the channel has
    // its own byte. The last message shows that reading resumes at the right place after each
    // marker.
    const Bytes stream = Join({Plain(0xFD, "a"), Unit(3, {Plain(1, "x")}), {kCombinedMessageMarker, 0xFD, 3, 0x2a, 1, 'b'}, Plain(7, "c")});
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
    // would become part of the escape.
    const std::vector<ParsedMessage> expected = {{0xFD, "a", false}, {1, "x", false}, {0xFD, std::string("\x2a\x01" "b", 3), true}, {7, "c", false}};
    EXPECT_EQ(ParseAll(stream, 0xFF, &ids, end, error), expected);
    EXPECT_EQ(end, kParseEnd);
    EXPECT_EQ(error, 0);
}

TEST(PacketFormat, MalformedStreamsStopWithError5AfterTheGoodMessages)
{
    const std::string notWellFormed = "Warning: this packet is not well formed. Possible hack attack, connection will be closed.\n";
    // Differs from the text above only by the space before the line break; it belongs to lengths
    // that reach beyond the end.
    const std::string tooLong = "Warning: this packet is not well formed. Possible hack attack, connection will be closed. \n";
    struct Case
    {
        const char* name;
        Bytes tail;
        std::string console;
    };
    // Each tail follows a good message, with 2 as the highest channel. A length of 5 with 2 bytes
    // left is too long, and channel 3 is one too high. A unit of length 1 cannot hold its 16-bit
    // id, even when more bytes follow it.
    const Case cases[] = {
        {"a two-byte length cut at the end", {1, 0x80}, notWellFormed},
        {"one byte left", {1}, notWellFormed},
        {"a length beyond the end", {1, 5, 'a', 'b'}, tooLong},
        {"a channel above the highest", {3, 1, 'a'}, "Warning: Received packet contains message for non-existing channel {3}. Possible hack attack, connection will be closed.\n"},
        {"a combined marker and one byte", {kCombinedMessageMarker, 1}, notWellFormed},
        {"a unit beyond the end", {kReliableUnitMarker, 9, 0, 1}, tooLong},
        {"a unit without room for its id", {kReliableUnitMarker, 1, 0}, notWellFormed},
        // Past the short unit's length the bytes read as an empty message on channel 0.
        {"a unit without room for its id before a message", {kReliableUnitMarker, 1, 0, 0}, notWellFormed},
    };
    for (const Case& c : cases)
    {
        KnownIds ids;
        LogCapture log;
        ParseResult end;
        uint8_t error;
        ParseResult again;
        const std::vector<ParsedMessage> messages = ParseAll(Join({Plain(0, "ok"), c.tail}), 2, &ids, end, error, &again);
        EXPECT_EQ(end, kParseMalformed) << c.name;
        // A malformed stream reads nothing more, and says so without another warning.
        EXPECT_EQ(again, kParseMalformed) << c.name;
        EXPECT_EQ(error, kNetworkErrorBadMessage) << c.name;
        // The message before the bad part is still delivered, and nothing of the bad part is.
        EXPECT_EQ(messages, (std::vector<ParsedMessage>{{0, "ok", false}})) << c.name;
        // Compared after the extra call, so a warning repeated by that call would fail here.
        EXPECT_EQ(log.ConsoleText(), c.console) << c.name;
    }
}

TEST(PacketFormat, SerialOrderWrapsAtHalfRange)
{
    struct Case
    {
        uint16_t a, b;
        bool newer;
    };
    // The difference is taken modulo 65536: 0 - 0xffff is 1, so 0 comes after 0xffff. 0x7fff is
    // the largest distance that counts as newer. At exactly 0x8000 the answer is false in either
    // direction, so neither number is newer.
    const Case cases16[] = {{1, 0, true}, {0, 1, false}, {0, 0xffff, true}, {0x7fff, 0, true}, {0x8000, 0, false}, {5, 5, false}};
    for (const Case& c : cases16)
        EXPECT_EQ(SerialNewer16(c.a, c.b), c.newer) << c.a << " " << c.b;
    // The same rule modulo 256: 0 - 255 is 1 and newer, 127 is the last newer distance, and 128 is
    // not newer.
    const Case cases8[] = {{1, 0, true}, {0, 255, true}, {127, 0, true}, {128, 0, false}, {0, 1, false}};
    for (const Case& c : cases8)
        EXPECT_EQ(SerialNewer8(uint8_t(c.a), uint8_t(c.b)), c.newer) << c.a << " " << c.b;
}
} // namespace NNET
