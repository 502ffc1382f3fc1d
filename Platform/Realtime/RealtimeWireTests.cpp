// The realtime wire: a message with every kind of field comes back whole, and a frame cut
// short anywhere, or with a length or count beyond its limit, fails to parse.

#include "Platform/Realtime/RealtimeWire.h"

#include <gtest/gtest.h>

namespace
{
namespace Wire = Realtime::Wire;

// The table holds one value of each kind used here (integer, float, boolean, string, bytes), and
// the player adds a negative integer. Tests index the first player and view, so keep at least one
// of each.
Wire::Joined SampleJoined()
{
    Wire::Joined joined;
    joined.room = "room-1";
    joined.actor = 2;
    joined.master = 1;
    joined.visible = false;
    joined.maxPlayers = 2;
    joined.properties.Set("LocationId", int32_t(7));
    // Between 2^22 and 2^23 neighbouring floats are 0.5 apart, so this value is exact and losing
    // its last bit would show in the comparison.
    joined.properties.Set("CountdownStartTime", 4294967.5f);
    joined.properties.Set("Open", true);
    joined.properties.Set("PlayerPortrait", std::string("fox"));
    joined.properties.Set("PlayerTeam", Realtime::Bytes{1, 2, 3});
    Wire::PlayerEntry player;
    player.actor = 1;
    player.userId = "ABCDEFGHJKLM";
    player.nickname = "first";
    player.properties.Set("PlayerLevel", int32_t(-5));
    joined.players.push_back(player);
    joined.views.push_back(Wire::ViewEntry{1001, 1, "Player"});
    return joined;
}

// Takes the header off first, since Parse expects the reader to stand at the message body. A frame
// of another kind gives the same empty result as a failed parse.
std::optional<Wire::Joined> ParseServerFrame(const Realtime::Bytes& frame)
{
    Wire::Reader reader(frame.data(), frame.size());
    uint8_t kind = 0;
    uint32_t time = 0;
    // The comma operator runs the reads from left to right, matching the order in the frame: kind,
    // then time.
    reader(kind), reader(time);
    if (kind != static_cast<uint8_t>(Wire::Kind::Joined))
        return std::nullopt;
    return Wire::Parse<Wire::Joined>(reader);
}

TEST(RealtimeWireTest, AMessageComesBackWhole)
{
    const Wire::Joined sent = SampleJoined();
    // A time near the top of the 32-bit range shows that the high bits survive and that the value
    // stays unsigned.
    const Realtime::Bytes frame = Wire::ServerFrame(sent, 0xFFFFFFF0u);
    std::optional<Wire::Joined> read = ParseServerFrame(frame);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(sent.room, read->room);
    EXPECT_EQ(2, read->actor);
    EXPECT_FALSE(read->visible);
    EXPECT_EQ(sent.properties, read->properties);
    // Asserted rather than expected, because the next lines index element 0.
    ASSERT_EQ(1u, read->players.size());
    EXPECT_EQ("ABCDEFGHJKLM", read->players[0].userId);
    EXPECT_EQ(sent.players[0].properties, read->players[0].properties);
    ASSERT_EQ(1u, read->views.size());
    EXPECT_EQ(1001, read->views[0].viewId);

    // The helper reads the time but doesn't return it, so a second reader goes over the header
    // again.
    Wire::Reader reader(frame.data(), frame.size());
    uint8_t kind = 0;
    uint32_t time = 0;
    reader(kind), reader(time);
    EXPECT_EQ(0xFFFFFFF0u, time);
}

TEST(RealtimeWireTest, AFrameCutShortOrWithExtraBytesFails)
{
    const Realtime::Bytes frame = Wire::ServerFrame(SampleJoined(), 0);
    // The length stops one short of the full size, so each pass drops at least one byte, and the
    // early passes cut into the header itself.
    for (size_t length = 0; length < frame.size(); ++length)
        EXPECT_FALSE(ParseServerFrame(Realtime::Bytes(frame.begin(), frame.begin() + std::ptrdiff_t(length))).has_value()) << length;
    // Bytes left over after a complete message are an error too, even a single zero.
    Realtime::Bytes longer = frame;
    longer.push_back(0);
    EXPECT_FALSE(ParseServerFrame(longer).has_value());
}

TEST(RealtimeWireTest, LengthsAndCountsBeyondTheirLimitsFail)
{
    Wire::Hello hello;
    hello.userId = std::string(Wire::kMaxNameBytes + 1, 'A');
    Realtime::Bytes frame = Wire::ClientFrame(hello);
    // A client frame has one byte ahead of the message and no time, so parsing starts at the
    // second byte.
    Wire::Reader nameReader(frame.data() + 1, frame.size() - 1);
    EXPECT_FALSE(Wire::Parse<Wire::Hello>(nameReader).has_value());

    Wire::SetFriends friends;
    friends.ids.assign(Wire::kMaxFriendIds + 1, "ABCDEFGHJKLM");
    frame = Wire::ClientFrame(friends);
    Wire::Reader friendsReader(frame.data() + 1, frame.size() - 1);
    EXPECT_FALSE(Wire::Parse<Wire::SetFriends>(friendsReader).has_value());
    // The same ids cut back to exactly the limit must parse, which shows that the count alone made
    // the longer list fail.
    friends.ids.resize(Wire::kMaxFriendIds);
    frame = Wire::ClientFrame(friends);
    Wire::Reader fullReader(frame.data() + 1, frame.size() - 1);
    EXPECT_TRUE(Wire::Parse<Wire::SetFriends>(fullReader).has_value());

    // A count that claims more entries than there are bytes fails before it allocates.
    const Realtime::Bytes hugeCount = {0xFF, 0xFF, 0xFF, 0x7F};
    // This body is parsed directly, with no kind byte in front, so the reader starts at offset 0.
    Wire::Reader countReader(hugeCount.data(), hugeCount.size());
    EXPECT_FALSE(Wire::Parse<Wire::SetRoomProperties>(countReader).has_value());

    // An unknown value type in a property table.
    const Realtime::Bytes badType = {1, 0, 0, 0, 1, 0, 0, 0, 'K', 9};
    Wire::Reader typeReader(badType.data(), badType.size());
    EXPECT_FALSE(Wire::Parse<Wire::SetRoomProperties>(typeReader).has_value());
}
} // namespace
