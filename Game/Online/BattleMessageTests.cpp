// The battle controller's message: the heartbeat's bytes as the other client reads them,
// the payload through the snapshot, and refusal of every length that does not fit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Online/BattleMessage.h"
#include "Game/Online/BinarySnapshot.h"
#include "Game/Online/FigureRecord.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::BattleMessage;
using Game::Online::BattleMessagePayload;
using ScriptRuntime::Ref;

// Supplies a filled heartbeat and a way to join a handmade header to payload bytes, so that tests
// can state a length that disagrees with the body.
class BattleMessageTest : public ScriptLoopTest
{
protected:
    Ref<BattleMessage> Heartbeat(int32_t local, int32_t opponent, float level)
    {
        Ref<BattleMessage> message = ScriptRuntime::New<BattleMessage>();
        message->kind = System::String::New(BattleMessage::kHeartbeat);
        // The first get_Payload call creates the payload and the next two return that same object,
        // so all three values land together.
        message->get_Payload()->LocalSyncId = local;
        message->get_Payload()->OpponentSyncId = opponent;
        message->get_Payload()->MeterLevel = level;
        return message;
    }
    static std::vector<uint8_t> Frame(std::vector<uint8_t> head, const std::vector<uint8_t>& payload)
    {
        head.insert(head.end(), payload.begin(), payload.end());
        return head;
    }
};

TEST_F(BattleMessageTest, AHeartbeatIsSequenceKindLengthAndPayload)
{
    const std::vector<uint8_t> bytes = Heartbeat(1, 2, 0.75f)->ToBytes();
    // Four sequence bytes, the kind's length of 9 and its nine letters make 14 bytes. The payload
    // length therefore sits at 14 to 17 and the payload starts at 18.
    const std::vector<uint8_t> head = {0, 0, 0, 0, 9, 'H', 'e', 'a', 'r', 't', 'b', 'e', 'a', 't'};
    // Stops the test before the fixed indexes up to 17 could run past a short result.
    ASSERT_GT(bytes.size(), head.size() + 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
    const size_t payloadLength = bytes[14] | bytes[15] << 8 | bytes[16] << 16 | bytes[17] << 24;
    EXPECT_EQ(payloadLength, bytes.size() - 18);

    std::string error;
    Ref<BattleMessage> read = BattleMessage::FromBytes(bytes, error);
    ASSERT_NE(read.Get(), nullptr) << error;
    EXPECT_EQ(read->sequence, 0);
    EXPECT_EQ(System::String::Utf8Of(read->kind), "Heartbeat");
    ASSERT_TRUE(read->HasPayload());
    EXPECT_EQ(read->Payload->LocalSyncId, 1);
    EXPECT_EQ(read->Payload->OpponentSyncId, 2);
    EXPECT_EQ(read->Payload->MeterLevel, 0.75f);
}

TEST_F(BattleMessageTest, AKindOfMoreThan127BytesTakesTwoLengthBytes)
{
    Ref<BattleMessage> message = ScriptRuntime::New<BattleMessage>();
    message->kind = System::String::New(std::string(200, 'k'));
    const std::vector<uint8_t> bytes = message->ToBytes();
    // 200 is 0xC8: its low seven bits are 0x48, and the continuation bit 0x80 makes that 0xC8
    // again. Shifting by seven leaves 1 for the second byte.
    EXPECT_EQ(bytes[4], 0xC8);
    EXPECT_EQ(bytes[5], 0x01);
    // Sequence, two length bytes, the kind, and the four zero bytes that stand for an unset
    // payload.
    EXPECT_EQ(bytes.size(), 4u + 2u + 200u + 4u);
    std::string error;
    Ref<BattleMessage> read = BattleMessage::FromBytes(bytes, error);
    ASSERT_NE(read.Get(), nullptr) << error;
    EXPECT_EQ(read->kind->Length(), 200);
}

TEST_F(BattleMessageTest, APayloadLengthOfZeroOrLessLeavesThePayloadUnsetUntilRead)
{
    // Repeated four times, 0x00 reads as a payload length of 0 and 0xFF as -1, covering both sides
    // of the "0 or less" rule.
    for (uint8_t high : {uint8_t(0x00), uint8_t(0xFF)})
    {
        const std::vector<uint8_t> bytes = {7, 0, 0, 0, 1, 'X', high, high, high, high};
        std::string error;
        Ref<BattleMessage> read = BattleMessage::FromBytes(bytes, error);
        ASSERT_NE(read.Get(), nullptr) << error;
        EXPECT_EQ(read->sequence, 7);
        EXPECT_FALSE(read->HasPayload());
        // This read creates the payload, so the order of the checks around it matters: HasPayload
        // is false before and true after.
        EXPECT_EQ(read->get_Payload()->LocalSyncId, 0);
        EXPECT_TRUE(read->HasPayload());
    }
}

TEST_F(BattleMessageTest, LengthsBeyondTheBytesLeftAndForeignPayloadsAreRefused)
{
    const std::vector<uint8_t> good = Heartbeat(1, 2, 0.5f)->ToBytes();
    // The first 18 bytes are the heartbeat's header, as laid out in the first test, so this keeps
    // the snapshot bytes alone.
    const std::vector<uint8_t> payload(good.begin() + 18, good.end());
    // A well-formed snapshot of a different class, so its refusal comes from the class check and
    // not from damaged bytes.
    Ref<Game::Online::FigureRecord> figure = ScriptRuntime::New<Game::Online::FigureRecord>();
    const std::vector<uint8_t> figureBytes = Game::Online::BinarySnapshot::Serialize(figure.Get());
    // Builds a header with sequence 0, an empty kind and the given payload length, lowest byte
    // first; no body is added, so the length can be made to disagree with what follows.
    auto withLength = [](uint32_t length) {
        return std::vector<uint8_t>{0, 0, 0, 0, 0, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    };
    // The rows follow the order of the checks. The first five fail while the header is read, the
    // next two because the stated payload is longer than the bytes left, and the last three inside
    // DeserializePayload. In the row of six groups, the fifth byte still says that more follow, so
    // the sixth is never read.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"sequence cut short", {0, 0}},
        {"kind longer than the bytes", {0, 0, 0, 0, 9, 'H', 'e'}},
        {"kind length of six 7-bit groups", {0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
        {"no payload length", {0, 0, 0, 0, 0}},
        {"payload one byte longer than left", Frame(withLength(uint32_t(payload.size() + 1)), payload)},
        {"payload of the largest length", Frame(withLength(0x7FFFFFFF), payload)},
        {"payload cut in the middle", Frame(withLength(uint32_t(payload.size() / 2)), std::vector<uint8_t>(payload.begin(), payload.begin() + payload.size() / 2))},
        {"payload of another record", Frame(withLength(uint32_t(figureBytes.size())), figureBytes)},
        {"payload of noise", Frame(withLength(4), {0xDE, 0xAD, 0xBE, 0xEF})},
    };
    for (const auto& c : cases)
    {
        std::string error;
        // A refusal needs both a null message and a reason, and the row's name in the output tells
        // which case broke.
        EXPECT_EQ(BattleMessage::FromBytes(c.bytes, error).Get(), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}
} // namespace
