/*
 * Checks the fixed-width loads and stores and the ByteCursor reader against byte blocks small
 * enough to work out by hand. Many cases read the same eight counting bytes, so an expected value
 * shows which bytes were taken and in which order. The cursor cases look at three things together:
 * the value delivered, the failed mark and the position, because a refused read must give zero or
 * empty and leave the position alone. Tables of rows cover the edges, where a request fits exactly
 * or misses by a byte, and each row builds a fresh cursor because a failure is never cleared.
 */
#include "Runtime/Utilities/ByteCursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Each byte is its index plus one, so 0x0302 can only be the bytes at 1 and 2 read low byte first.
const uint8_t kCursorCountingBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

TEST(ByteCursor, LoadsAndStoresEachWidthInBothOrders)
{
    EXPECT_EQ(LoadLittleEndian16(kCursorCountingBytes), 0x0201u);
    EXPECT_EQ(LoadLittleEndian32(kCursorCountingBytes), 0x04030201u);
    EXPECT_EQ(LoadLittleEndian64(kCursorCountingBytes), 0x0807060504030201ull);
    EXPECT_EQ(LoadBigEndian16(kCursorCountingBytes), 0x0102u);
    EXPECT_EQ(LoadBigEndian32(kCursorCountingBytes), 0x01020304u);
    EXPECT_EQ(LoadBigEndian64(kCursorCountingBytes), 0x0102030405060708ull);

    uint8_t bytes[8] = {};
    StoreLittleEndian64(bytes, 0x0807060504030201ull);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(kCursorCountingBytes, kCursorCountingBytes + 8));
    StoreBigEndian64(bytes, 0x0102030405060708ull);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(kCursorCountingBytes, kCursorCountingBytes + 8));
    // Three stores of mixed width and order fill the eight bytes side by side, so a store that
    // wrote too far or swapped its halves would show in the comparison.
    StoreLittleEndian32(bytes, 0xA1B2C3D4u);
    StoreBigEndian16(bytes + 4, 0xE5F6u);
    StoreLittleEndian16(bytes + 6, 0xE5F6u);
    const uint8_t expected[] = {0xD4, 0xC3, 0xB2, 0xA1, 0xE5, 0xF6, 0xF6, 0xE5};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(expected, expected + 8));
    StoreBigEndian32(bytes, 0xA1B2C3D4u);
    EXPECT_EQ(LoadBigEndian32(bytes), 0xA1B2C3D4u);
    // The top bit survives the shifts in both orders.
    StoreLittleEndian64(bytes, 0x8000000000000001ull);
    EXPECT_EQ(LoadLittleEndian64(bytes), 0x8000000000000001ull);
    StoreBigEndian64(bytes, 0x8000000000000001ull);
    EXPECT_EQ(LoadBigEndian64(bytes), 0x8000000000000001ull);

    // The copy gives the machine's own reading of the four bytes, so the check holds on a host of
    // either order without naming the value.
    uint32_t host = 0;
    std::memcpy(&host, kCursorCountingBytes, 4);
    EXPECT_EQ(LoadInteger<uint32_t>(kCursorCountingBytes, kHostByteOrder), host);
    EXPECT_EQ(LoadInteger<int16_t>(kCursorCountingBytes, ByteOrder::kBigEndian), 0x0102);
}

TEST(ByteCursor, ReadsInItsOwnOrderOrANamedOne)
{
    ByteCursor little(kCursorCountingBytes, sizeof(kCursorCountingBytes));
    EXPECT_EQ(little.Read<uint8_t>(), 0x01u);
    EXPECT_EQ(little.Read<uint16_t>(), 0x0302u);
    // A named order applies to this one read and leaves the cursor's own order as it was; the
    // three reads take 1 + 2 + 2 bytes, hence position 5.
    EXPECT_EQ(little.ReadBigEndian<uint16_t>(), 0x0405u);
    EXPECT_EQ(little.Position(), 5u);
    EXPECT_EQ(little.Remaining(), 3u);

    ByteCursor big(kCursorCountingBytes, sizeof(kCursorCountingBytes), ByteOrder::kBigEndian);
    EXPECT_EQ(big.Read<uint32_t>(), 0x01020304u);
    EXPECT_EQ(big.ReadLittleEndian<uint32_t>(), 0x08070605u);
    EXPECT_FALSE(big.Failed());

    // Read low byte first, FE FF is 0xFFFE, which is -2 as a signed 16-bit value; all eight bytes
    // give 0xFFFFFFFFFFFFFFFE, which is -2 at 64 bits.
    const uint8_t negative[] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ByteCursor signedValues(negative, sizeof(negative));
    EXPECT_EQ(signedValues.Read<int16_t>(), -2);
    EXPECT_EQ(signedValues.Read<int8_t>(), -1);
    ByteCursor wide(negative, sizeof(negative));
    EXPECT_EQ(wide.Read<int64_t>(), -2);
}

TEST(ByteCursor, TheFirstReadThatDoesNotFitFailsEveryLaterRead)
{
    ByteCursor cursor(kCursorCountingBytes, 6);
    EXPECT_EQ(cursor.Read<uint32_t>(), 0x04030201u);
    EXPECT_EQ(cursor.Read<uint32_t>(), 0u);  // two bytes left
    EXPECT_TRUE(cursor.Failed());
    EXPECT_EQ(cursor.Position(), 4u);
    // Reads that would fit fail too once the cursor has failed.
    EXPECT_EQ(cursor.Read<uint8_t>(), 0u);
    EXPECT_EQ(cursor.Bytes(1), nullptr);
    // Even a request for no bytes is refused after a failure, and seeking back to the start does
    // not revive the cursor.
    EXPECT_FALSE(cursor.Skip(0));
    EXPECT_FALSE(cursor.Seek(0));
    EXPECT_EQ(cursor.Count(1), 0u);
    EXPECT_EQ(cursor.Position(), 4u);

    // The nines make the zeroing visible: three source bytes are available, yet none is copied and
    // all four destination bytes are cleared.
    uint8_t copy[4] = {9, 9, 9, 9};
    ByteCursor shortCopy(kCursorCountingBytes, 3);
    EXPECT_FALSE(shortCopy.ReadBytes(copy, 4));
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + 4), std::vector<uint8_t>(4, 0));
    EXPECT_TRUE(shortCopy.Failed());

    ByteCursor marked(kCursorCountingBytes, sizeof(kCursorCountingBytes));
    marked.Fail();
    EXPECT_EQ(marked.Read<uint16_t>(), 0u);
    EXPECT_EQ(marked.Position(), 0u);

    // A null block counts as empty whatever size is passed, so skipping nothing succeeds and the
    // first real read fails without touching the pointer.
    ByteCursor empty(nullptr, 16);
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_TRUE(empty.Skip(0));
    EXPECT_EQ(empty.Read<uint8_t>(), 0u);
    EXPECT_TRUE(empty.Failed());
}

TEST(ByteCursor, RecordsAreCheckedOnceAndReadAsTheSameFieldsOrAsZeros)
{
    struct Case
    {
        size_t available;
        size_t skipFirst;
        ByteOrder order;
        bool fits;
        uint16_t first;
        uint32_t second;
        size_t positionAfter;
    };
    // A record of a 16-bit, one skipped byte and a 32-bit field: 7 bytes.
    const Case cases[] = {
        {8, 0, ByteOrder::kLittleEndian, true, 0x0201, 0x07060504u, 7},
        {8, 1, ByteOrder::kLittleEndian, true, 0x0302, 0x08070605u, 8},
        {8, 0, ByteOrder::kBigEndian, true, 0x0102, 0x04050607u, 7},
        {7, 0, ByteOrder::kLittleEndian, true, 0x0201, 0x07060504u, 7},
        // One byte short: nothing is taken and the fields read as zeros.
        {8, 2, ByteOrder::kLittleEndian, false, 0, 0, 2},
        {6, 0, ByteOrder::kBigEndian, false, 0, 0, 0},
        {0, 0, ByteOrder::kLittleEndian, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.available << " bytes, " << c.skipFirst << " skipped");
        ByteCursor cursor(kCursorCountingBytes, c.available, c.order);
        // This skip fits in every row, so a failure seen below comes from the record itself.
        cursor.Skip(c.skipFirst);
        // With one byte skipped, the record covers 02 to 08: 02 03 gives 0x0302, 04 is passed
        // over, and 05 06 07 08 gives 0x08070605.
        ByteRecord record = cursor.Record(7);
        EXPECT_EQ(c.first, record.Read<uint16_t>());
        // Valid for a refused record too, since it keeps its size of 7 over the zero bytes.
        record.Skip(1);
        EXPECT_EQ(c.second, record.Read<uint32_t>());
        EXPECT_EQ(!c.fits, cursor.Failed());
        EXPECT_EQ(c.positionAfter, cursor.Position());
        // A failed cursor gives zeros from then on, a record included.
        if (!c.fits)
        {
            // A single byte would still fit in the rows that have six bytes left, so the zero here
            // comes from the earlier failure.
            EXPECT_EQ(0u, cursor.Record(1).Read<uint8_t>());
        }
    }
    ByteCursor failed(kCursorCountingBytes, sizeof(kCursorCountingBytes));
    failed.Fail();
    EXPECT_EQ(0u, failed.Record(4).Read<uint32_t>());
    EXPECT_EQ(0u, failed.Position());
}

TEST(ByteCursor, MovesBySkipAlignAndSeekNoFurtherThanTheEnd)
{
    struct
    {
        size_t size, skip, alignment;
        bool fits;
        size_t position;
    } const cases[] = {
        {8, 1, 4, true, 4},   // padded up to the next multiple
        {8, 4, 4, true, 4},   // already aligned: no padding
        {8, 5, 4, true, 8},   // padding up to the end itself
        {6, 5, 4, false, 5},  // padding past the end
        {8, 9, 4, false, 0},  // the skip itself does not fit
        {8, 3, 1, true, 3},
    };
    for (const auto& row : cases)
    {
        ByteCursor cursor(kCursorCountingBytes, row.size);
        // The result is left unchecked on purpose of the row that skips 9 of 8 bytes: the position
        // stays 0, which is aligned, yet Align must still report the failure.
        cursor.Skip(row.skip);
        // From position 5 an alignment of 4 needs 3 bytes of padding, which ends exactly at 8 in
        // the eight-byte block and passes the end of the six-byte one.
        EXPECT_EQ(cursor.Align(row.alignment), row.fits) << row.size << " " << row.skip;
        EXPECT_EQ(cursor.Failed(), !row.fits);
        EXPECT_EQ(cursor.Position(), row.position);
    }

    ByteCursor cursor(kCursorCountingBytes, sizeof(kCursorCountingBytes));
    EXPECT_TRUE(cursor.Seek(8));
    EXPECT_EQ(cursor.Remaining(), 0u);
    // Seeking is absolute and may go backwards, even from the end.
    EXPECT_TRUE(cursor.Seek(2));
    EXPECT_EQ(cursor.Read<uint8_t>(), 0x03u);
    EXPECT_FALSE(cursor.Seek(9));
    EXPECT_TRUE(cursor.Failed());
}

TEST(ByteCursor, RefusesCountsThatTheRemainingBytesCannotHold)
{
    struct
    {
        uint32_t count;
        size_t minimumBytes, bytesAfterCount;
        bool fits;
    } const cases[] = {
        {0, 4, 0, true},
        {3, 4, 12, true},            // exactly enough
        {3, 4, 11, false},           // one byte short
        {4, 3, 12, true},
        {0xFFFFFFFFu, 1, 16, false}, // a crafted count
        {0xFFFFFFFFu, 8, 16, false},
    };
    for (const auto& row : cases)
    {
        // The first four bytes hold the count itself; it is consumed before the check, so only
        // bytesAfterCount is weighed against it.
        std::vector<uint8_t> bytes(4 + row.bytesAfterCount, 0);
        StoreLittleEndian32(bytes.data(), row.count);
        ByteCursor cursor(bytes.data(), bytes.size());
        // The limit is the remaining bytes divided by the minimum size, rounded down: 12 / 4
        // allows 3, while 11 / 4 allows only 2. Dividing also avoids a product that could overflow
        // for huge counts.
        EXPECT_EQ(cursor.Count(row.minimumBytes), row.fits ? row.count : 0u) << row.count << " " << row.bytesAfterCount;
        // A refused count and a genuine count of zero both return 0, so only the failed mark tells
        // them apart.
        EXPECT_EQ(cursor.Failed(), !row.fits);
    }

    const uint8_t bigEndianCount[] = {0, 0, 0, 2, 1, 2};
    ByteCursor big(bigEndianCount, sizeof(bigEndianCount), ByteOrder::kBigEndian);
    EXPECT_EQ(big.Count(1), 2u);
    // A count found some other way is checked against the same rule.
    EXPECT_TRUE(big.CheckCount(1, 2));
    // The count has to stay 64 bits wide: cut to 32 bits, 2 to the power 40 would become 0 and
    // pass.
    EXPECT_FALSE(big.CheckCount(uint64_t(1) << 40, 1));
    EXPECT_TRUE(big.Failed());
}

TEST(ByteCursor, ReadsTextOfAGivenLengthOrUpToAZeroByte)
{
    // The length is given because the text holds zero bytes; without it the string would end after
    // "ab".
    const std::string bytes("ab\0cdef\0gh", 10);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());

    ByteCursor cursor(data, bytes.size());
    EXPECT_EQ(cursor.ZeroTerminatedText(), "ab");
    // Two characters and the consumed zero byte make 3.
    EXPECT_EQ(cursor.Position(), 3u);
    EXPECT_EQ(cursor.Text(2), "cd");
    EXPECT_EQ(cursor.ZeroTerminatedText(), "ef");
    EXPECT_EQ(cursor.ZeroTerminatedText(), "");  // no zero byte before the end
    EXPECT_TRUE(cursor.Failed());
    EXPECT_EQ(cursor.Position(), 8u);

    struct
    {
        size_t start, maxLength;
        const char* text;  // null: refused
    } const limits[] = {
        {3, 4, "cdef"},   // exactly the longest text allowed
        {3, 3, nullptr},  // one longer
        {2, 0, ""},       // an empty text at the limit 0
        {0, 0, nullptr},
    };
    for (const auto& row : limits)
    {
        ByteCursor limited(data, bytes.size());
        limited.Skip(row.start);
        // The search covers maxLength + 1 bytes, leaving room for the terminator: from 3 with
        // limit 4 it reaches the zero at 7, with limit 3 it stops at "f" and fails.
        const std::string_view text = limited.ZeroTerminatedText(row.maxLength);
        EXPECT_EQ(limited.Failed(), row.text == nullptr) << row.start << " " << row.maxLength;
        if (row.text != nullptr)
            EXPECT_EQ(text, row.text);
        else
            EXPECT_EQ(limited.Position(), row.start);
    }

    ByteCursor tooShort(data, 4);
    // An empty view is also what a zero-length text gives, so the failed mark is checked as well.
    EXPECT_EQ(tooShort.Text(5), "");
    EXPECT_TRUE(tooShort.Failed());
}
} // namespace
