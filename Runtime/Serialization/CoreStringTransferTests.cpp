/*
 * Writes a 32-bit length and raw bytes with StreamWriteTransfer, reads them back through
 * TransferStreamRead, and checks the text, its terminator, the reader's failure state and how far
 * it moved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Utilities/CoreString.h"

TEST(CoreStringTransferTests, StreamFormReadsTheCountedBytesAndRejectsBadLengths)
{
    struct Case
    {
        const char* name;
        int32_t length;
        std::string bytes; // what follows the length in the stream
        bool fails;
        std::string expected;
        // Counts the 4-byte length as well: "hello" ends at 4 + 5 = 9, with the three dots left
        // unread and no padding skipped. It is checked only for reads that succeed.
        size_t positionAfter;
    };
    const std::string forty(40, 'f');
    const Case cases[] = {
        {"empty", 0, "next", false, "", 4},
        {"short", 5, "hello...", false, "hello", 9},
        {"heap", 40, forty, false, forty, 44},
        {"longer than the stream", 20, "abc", true, "", 0},
        {"negative", -1, "abcd", true, "", 0},
        {"huge", 0x7fffffff, "abcd", true, "", 0},
    };
    for (const Case& c : cases)
    {
        StreamWriteTransfer writer;
        writer.Write<int32_t>(c.length);
        writer.WriteDirect(c.bytes.data(), c.bytes.size());
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        // Non-empty at the start, so that empty results show the old text was dropped, on failure
        // too.
        core::string text("previous contents");
        text.TransferStreamRead(reader);
        EXPECT_EQ(reader.HasFailed(), c.fails) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_EQ(text.c_str()[text.size()], '\0') << c.name << ": terminated";
        if (!c.fails)
        {
            EXPECT_EQ(reader.GetPosition(), c.positionAfter) << c.name;
        }
    }

    // The length is read exactly, without geometric growth.
    StreamWriteTransfer writer;
    writer.Write<int32_t>(40);
    writer.WriteDirect(forty.data(), forty.size());
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    core::string text;
    text.TransferStreamRead(reader);
    // Exactly the 40 characters read, with no spare room.
    EXPECT_EQ(text.capacity(), 40u);

    // Two bytes cannot hold the 4-byte length, so the read fails before any text is reached and
    // the string ends up empty.
    const unsigned char truncated[2] = {1, 0};
    StreamReadTransfer shortReader(truncated, sizeof(truncated));
    core::string untouched("before");
    untouched.TransferStreamRead(shortReader);
    EXPECT_TRUE(shortReader.HasFailed());
    EXPECT_TRUE(untouched.empty());
}
