/*
 * Builds small archives in memory, opens them with the fixture's Open and compares what ReadAll
 * returns with the bytes that were packed. Most archives come from ArchiveBuilder;
 * HandWrittenArchive spells one out field by field, so its offsets are known exactly. The refusal
 * tests overwrite single bytes at offsets summed from the field sizes, so a change to the header
 * layout or to the default version strings moves those offsets too. Later tests watch the fill
 * counters, the cached blocks and the open count, and run several threads against one reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Archive/ArchiveTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Writes the low `bytes` bytes of value, highest first: 116 in 8 bytes becomes seven zeros and
// 0x74. The count must not exceed 8, because a shift of 64 or more is undefined for a 64-bit
// value.
void PutBig(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The + 1 copies the terminating zero as well, so "v1" takes three bytes. The offsets used by the
// tests count that zero.
void PutString(std::vector<uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

// A current-format archive written field by field: blocks "ABCD" (marked LZ4 with equal
// sizes, so stored plain) and "EFG" (plain), one node "a/b" over both.
std::vector<uint8_t> HandWrittenArchive(uint16_t firstBlockFlags)
{
    std::vector<uint8_t> out;
    PutString(out, "NuvroFS");
    PutBig(out, 6, 4);
    PutString(out, "5.x.x");
    PutString(out, "v1");
    // The whole archive's size: 41 header bytes, 68 of blocks info and 7 of data.
    PutBig(out, 116, 8);
    // Compressed and uncompressed size of the blocks info, equal because it is stored plain. It
    // runs from byte 41 to 109: 16 for the hash, 4 for the block count, 2 * 10 for the blocks, 4
    // for the node count and 24 for the node.
    PutBig(out, 68, 4);
    PutBig(out, 68, 4);
    PutBig(out, kArchiveBlocksAndDirectoryCombined, 4);
    // Tests patch bytes relative to 41, so a header of another length has to show up here. EXPECT
    // is used because a fatal ASSERT returns without a value and does not compile in a function
    // that returns a vector.
    EXPECT_EQ(41u, out.size());
    out.insert(out.end(), 16, 0);
    PutBig(out, 2, 4);
    // A block record is 10 bytes: uncompressed size, compressed size, then 2 bytes of flags. The
    // second record therefore starts at 71.
    PutBig(out, 4, 4);
    PutBig(out, 4, 4);
    PutBig(out, firstBlockFlags, 2);
    PutBig(out, 3, 4);
    PutBig(out, 3, 4);
    PutBig(out, 0, 2);
    // One node follows: offset 0, size 7, flags 4, then the path with its zero. Its size field
    // covers bytes 93 to 100.
    PutBig(out, 1, 4);
    PutBig(out, 0, 8);
    PutBig(out, 7, 8);
    PutBig(out, 4, 4);
    PutString(out, "a/b");
    for (char c : std::string("ABCDEFG"))
        out.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(116u, out.size());
    return out;
}

// Four nodes come out of this, in the order they were added: level0 is node 1, the directory is
// node 2 and the readme is node 3. Tests address them by these indexes. level0 is long enough to
// span several 64 KB blocks.
ArchiveBuilder ThreeFiles()
{
    ArchiveBuilder builder;
    builder.AddFile("globalgamemanagers", PatternText(5000, 'a'));
    builder.AddFile("level0", PatternText(300000, 'b'));
    builder.AddDirectory("data");
    builder.AddFile("data/readme.txt", "hello");
    return builder;
}
}  // namespace

TEST_F(ArchiveTest, HandWrittenArchiveReadsBlocksAndNodes)
{
    ArchiveStorageReader* reader = Open(HandWrittenArchive(kCompressionLz4));
    ASSERT_NE(nullptr, reader);
    ASSERT_EQ(1u, reader->GetNodes().size());
    EXPECT_EQ("a/b", reader->GetNodes()[0].path);
    EXPECT_EQ(4u, reader->GetNodes()[0].flags);
    EXPECT_EQ(7u, reader->GetStreamLength());
    EXPECT_EQ(109u, reader->GetDataStart());
    EXPECT_EQ("ABCDEFG", ReadAll(*reader, 0, 7));
    // The first block is LZ4 by its flags but its sizes are equal: copied as stored.
    EXPECT_EQ("BC", ReadAll(*reader, 1, 2));
    // Crosses the block border at 4: "D" comes from the first block and "EF" from the second.
    EXPECT_EQ("DEF", ReadAll(*reader, 3, 3));
}

TEST_F(ArchiveTest, EveryLayoutAndBlockFormRoundTrips)
{
    struct Case
    {
        const char* name;
        ArchiveLayout layout;
        const char* signature;
        uint32_t version;
        uint32_t headerFlags;
        uint32_t blockCompression;
        bool streamed;
    };
    const uint32_t combined = kArchiveBlocksAndDirectoryCombined;
    // The compressed web layout is absent because its directory is not known right after opening,
    // which the loop below requires. The layouts with an empty signature are chosen by the layout
    // value alone.
    const Case cases[] = {
        {"plain", ArchiveLayout::kCurrent, "NuvroFS", 6, combined, kCompressionNone, false},
        {"lz4", ArchiveLayout::kCurrent, "NuvroFS", 6, combined, kCompressionLz4, false},
        {"lz4 alt", ArchiveLayout::kCurrent, "NuvroFS", 6, combined, kCompressionLz4Alt, false},
        {"lzma", ArchiveLayout::kCurrent, "NuvroFS", 6, combined, kCompressionLzma, false},
        {"lzma streamed", ArchiveLayout::kCurrent, "NuvroFS", 6, combined, kCompressionLzma, true},
        {"version 5", ArchiveLayout::kCurrent, "NuvroFS", 5, combined, kCompressionLz4, false},
        {"info lz4", ArchiveLayout::kCurrent, "NuvroFS", 6, combined | kCompressionLz4, kCompressionLz4, false},
        {"info lzma", ArchiveLayout::kCurrent, "NuvroFS", 6, combined | kCompressionLzma, kCompressionLz4, false},
        {"info at end", ArchiveLayout::kCurrent, "NuvroFS", 6, combined | kArchiveBlocksInfoAtEnd | kCompressionLz4, kCompressionLz4, false},
        {"web compatible", ArchiveLayout::kCurrent, "NuvroFS", 6, combined | kArchiveWebSignatureCompatible, kCompressionLz4, false},
        {"web signature 6", ArchiveLayout::kCurrent, "NuvroWeb", 6, combined | kArchiveWebSignatureCompatible, kCompressionLzma, false},
        {"web signature 6 at end", ArchiveLayout::kCurrent, "NuvroWeb", 6, combined | kArchiveBlocksInfoAtEnd | kArchiveWebSignatureCompatible, kCompressionLz4, false},
        {"legacy archive", ArchiveLayout::kLegacyArchive, "", 5, 0, kCompressionLz4, false},
        {"legacy archive streamed", ArchiveLayout::kLegacyArchive, "", 5, 0, kCompressionLzma, true},
        {"raw", ArchiveLayout::kWebRaw, "", 3, 0, kCompressionNone, false},
        {"raw version 1", ArchiveLayout::kWebRaw, "", 1, 0, kCompressionNone, false},
        {"raw version 4", ArchiveLayout::kWebRaw, "", 4, 0, kCompressionNone, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ArchiveBuilder builder = ThreeFiles();
        ArchiveBuildOptions options;
        options.layout = test.layout;
        options.signature = test.signature;
        options.formatVersion = test.version;
        options.headerFlags = test.headerFlags;
        options.blockCompression = test.blockCompression;
        options.streamedBlocks = test.streamed;
        options.blockSize = 65536;
        ArchiveStorageReader* reader = Open(builder.Build(options));
        ASSERT_NE(nullptr, reader);
        ASSERT_TRUE(reader->IsDirectoryComplete());
        ASSERT_EQ(4u, reader->GetNodes().size());
        const ArchiveNode& level = reader->GetNodes()[1];
        EXPECT_EQ("level0", level.path);
        EXPECT_TRUE(PatternText(300000, 'b') == ReadAll(*reader, level.offset, level.size));
        // Where the data is cut into 65536-byte blocks, 70000 bytes cannot fit in one, so this
        // range has to be joined from at least two.
        EXPECT_TRUE(PatternText(300000, 'b').substr(123456, 70000) == ReadAll(*reader, level.offset + 123456, 70000));
        const ArchiveNode& readme = reader->GetNodes()[3];
        EXPECT_EQ("hello", ReadAll(*reader, readme.offset, readme.size));
        // The condition groups as (current or legacy archive) ? kNodeDirectory : 0. In the web
        // layouts the entry for "data" comes back without the directory flag.
        EXPECT_EQ(test.layout == ArchiveLayout::kCurrent || test.layout == ArchiveLayout::kLegacyArchive ? kNodeDirectory : 0u,
                  reader->GetNodes()[2].flags & kNodeDirectory);
    }
}

TEST_F(ArchiveTest, ArchiveInsideALargerFileIsReadFromItsStartOffset)
{
    ArchiveBuildOptions options;
    // Must equal the offset handed to Open below. With the blocks info behind the data, the start
    // offset has to be applied to two separate places in the file, not just to the header.
    options.startOffset = 333;
    options.headerFlags |= kArchiveBlocksInfoAtEnd;
    ArchiveStorageReader* reader = Open(ThreeFiles().Build(options), nullptr, 333);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ("hello", ReadAll(*reader, reader->GetNodes()[3].offset, 5));
}

TEST_F(ArchiveTest, HeaderRefusals)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
        bool message;
    };
    ArchiveBuildOptions version7;
    version7.formatVersion = 7;
    ArchiveBuildOptions atEnd;
    atEnd.headerFlags |= kArchiveBlocksInfoAtEnd;
    std::vector<uint8_t> sizeZero = ThreeFiles().Build(atEnd);
    // size is the UInt64 after the signature, the version and both version strings.
    size_t sizeField = 8 + 4 + 6 + 8;
    std::fill(sizeZero.begin() + sizeField, sizeZero.begin() + sizeField + 8, 0);
    std::vector<uint8_t> infoSizes = HandWrittenArchive(0);
    // Byte 32 is the low byte of the compressed size, which fills bytes 29 to 32; the uncompressed
    // size follows it at 33.
    infoSizes[41 - 9] = 69;  // compressed blocks-info size 69 > uncompressed 68
    ArchiveBuildOptions unsupportedInfo;
    // The low bits of the header flags select how the blocks info is compressed. Type 4 has no
    // decoder, and since the blocks info is needed to open the archive, this fails at once; a data
    // block of the same type fails only when it is read.
    unsupportedInfo.headerFlags |= 4;
    std::vector<uint8_t> unknownSignature = HandWrittenArchive(0);
    unknownSignature[1] = 'X';
    std::vector<uint8_t> legacyVersion = ThreeFiles().Build(ArchiveBuildOptions{ArchiveLayout::kLegacyArchive});
    legacyVersion[13 + 8 + 3] = 4;

    const Case cases[] = {
        {"version 7", ThreeFiles().Build(version7), -1, true},
        {"unknown signature", unknownSignature, -1, true},
        {"compressed info larger than uncompressed", infoSizes, -1, true},
        {"info compression without decoder", ThreeFiles().Build(unsupportedInfo), -1, true},
        {"legacy archive version 4", legacyVersion, -1, true},
        {"info at end with size 0", sizeZero, 1, false},
        {"empty file", {}, 1, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        LogCapture capture;
        int result = 0;
        EXPECT_EQ(nullptr, Open(test.bytes, &result));
        EXPECT_EQ(test.result, result);
        // Malformed input (-1) logs exactly one message, while input that is merely unreadable (1)
        // logs none.
        EXPECT_EQ(test.message ? 1 : 0, capture.Count("Unable to read header from archive file: "));
    }
}

TEST_F(ArchiveTest, EveryTruncationOfAnArchiveIsRefusedCleanly)
{
    for (ArchiveLayout layout : {ArchiveLayout::kCurrent, ArchiveLayout::kLegacyArchive, ArchiveLayout::kWebRaw})
    {
        ArchiveBuildOptions options;
        options.layout = layout;
        // Gives each layout a version it accepts, so that the cut is the only reason for a
        // refusal.
        options.formatVersion = layout == ArchiveLayout::kCurrent ? 6 : (layout == ArchiveLayout::kLegacyArchive ? 5 : 4);
        options.blockSize = 1000;
        ArchiveBuilder builder;
        builder.AddFile("a", PatternText(2500, 'a'));
        builder.AddFile("b", "bee");
        std::vector<uint8_t> bytes = builder.Build(options);
        // Tries every seventh length, starting with the empty file, so cuts fall inside fields as
        // well as between them.
        for (size_t length = 0; length < bytes.size(); length += 7)
        {
            SCOPED_TRACE(length);
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
            LogCapture capture;
            int result = 0;
            ArchiveStorageReader* reader = Open(cut, &result);
            if (layout == ArchiveLayout::kWebRaw && reader != nullptr)
                continue;  // the plain layout's data may be cut after its directory
            EXPECT_EQ(nullptr, reader);
            // Either failure code is accepted here; only success would be wrong.
            EXPECT_NE(0, result);
        }
    }
}

// Directories several times the reader's 4 KB window, with paths up to the longest one
// allowed, so that records straddle the window's borders in every layout.
TEST_F(ArchiveTest, DirectoriesLongerThanTheReadWindowStreamThroughIt)
{
    ArchiveBuilder builder;
    std::vector<std::string> paths;
    for (size_t i = 0; i < 24; ++i)
    {
        std::string path = "d" + std::to_string(i) + "/";
        // Paths 0, 8 and 16 get the longest length allowed, the others between 200 and 1039: path
        // 1 gets 200 + 389 = 589, path 3 gets 200 + 1167 % 840 = 527. The number in front and the
        // fill letter keep them all distinct, which the search for a path's bytes further down
        // depends on.
        path.resize(i % 8 == 0 ? kFileEntryMaxPathLength : 200 + (i * 389) % 840, char('a' + i));
        paths.push_back(path);
        builder.AddFile(path, std::to_string(i));
    }
    struct Case
    {
        const char* name;
        ArchiveLayout layout;
        uint32_t version;
        uint32_t headerFlags;
    };
    const uint32_t combined = kArchiveBlocksAndDirectoryCombined;
    const Case cases[] = {
        {"plain blocks info", ArchiveLayout::kCurrent, 6, combined},
        {"plain blocks info at end", ArchiveLayout::kCurrent, 6, combined | kArchiveBlocksInfoAtEnd},
        {"compressed blocks info", ArchiveLayout::kCurrent, 6, combined | kCompressionLz4},
        {"legacy archive", ArchiveLayout::kLegacyArchive, 5, 0},
        {"raw", ArchiveLayout::kWebRaw, 4, 0},
        {"web compressed", ArchiveLayout::kWebCompressed, 4, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ArchiveBuildOptions options;
        options.layout = test.layout;
        options.formatVersion = test.version;
        options.headerFlags = test.headerFlags;
        const std::vector<uint8_t> bytes = builder.Build(options);
        ArchiveStorageReader* reader = Open(bytes);
        ASSERT_NE(nullptr, reader);
        // The compressed web layout learns its directory from the bytes that reads decompress, so
        // the whole stream is read once before the nodes are checked.
        if (!reader->IsDirectoryComplete())
            ReadAll(*reader, 0, reader->GetStreamLength());
        ASSERT_TRUE(reader->IsDirectoryComplete());
        ASSERT_EQ(paths.size(), reader->GetNodes().size());
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const ArchiveNode& node = reader->GetNodes()[i];
            EXPECT_EQ(paths[i], node.path);
            EXPECT_EQ(std::to_string(i), ReadAll(*reader, node.offset, node.size));
        }

        // A longest path whose zero is gone runs on into the next record: malformed.
        for (size_t i : {size_t(0), size_t(8), size_t(16)})
        {
            std::vector<uint8_t> unterminated = bytes;
            const std::string& path = paths[i];
            auto at = std::search(unterminated.begin(), unterminated.end(), path.begin(), path.end());
            if (at == unterminated.end())
                continue;  // the directory is stored compressed
            // This is the byte just behind the path, its terminating zero. Without it a path that
            // already has the longest length goes on, which must be reported as malformed and not
            // cut short.
            at[path.size()] = 'x';
            int result = 0;
            LogCapture capture;
            EXPECT_EQ(nullptr, Open(unterminated, &result));
            EXPECT_EQ(ArchiveStorageReader::kInitializeMalformed, result);
        }
        // Opening this layout does not wait for its directory, so a cut inside the directory need
        // not make Open fail.
        if (test.layout == ArchiveLayout::kWebCompressed)
            continue;
        // Cut anywhere before its directory's end, the archive is unreadable.
        for (size_t length = 0; length < bytes.size(); length += 97)
        {
            SCOPED_TRACE(length);
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
            int result = 0;
            LogCapture capture;
            ArchiveStorageReader* shortReader = Open(cut, &result);
            if (test.layout == ArchiveLayout::kWebRaw && shortReader != nullptr)
                continue;  // the plain layout's data may be cut after its directory
            EXPECT_EQ(nullptr, shortReader);
            // Stricter than the truncation test above: a directory that ends too early must count
            // as unreadable, even when the cut falls within a path.
            EXPECT_EQ(ArchiveStorageReader::kInitializeUnreadable, result);
        }
    }
}

TEST_F(ArchiveTest, TablesThatLeaveTheFileOrTheStreamAreRefused)
{
    // A node running past the stream's end.
    std::vector<uint8_t> node = HandWrittenArchive(0);
    // Byte 100, the low byte of the node's size. The file itself is intact, so this counts as
    // malformed, whereas the two cases below reach for bytes that are not there and count as
    // unreadable.
    node[41 + 16 + 4 + 20 + 4 + 15] = 8;  // node size 8 over a 7-byte stream
    int result = 0;
    EXPECT_EQ(nullptr, Open(node, &result));
    EXPECT_EQ(-1, result);

    // A block whose stored bytes lie past the file's end.
    std::vector<uint8_t> block = HandWrittenArchive(0);
    // The second block record starts at 71, so this is byte 78. Both sizes become 200, which keeps
    // the block plain and the node inside the longer stream; what fails is the stored range, from
    // 113 to 313 in a 116-byte file.
    block[41 + 16 + 4 + 10 + 7] = 200;  // second block's compressed size
    block[41 + 16 + 4 + 10 + 3] = 200;  // and its uncompressed size
    EXPECT_EQ(nullptr, Open(block, &result));
    EXPECT_EQ(1, result);

    // A block count that the blocks info cannot hold.
    std::vector<uint8_t> count = HandWrittenArchive(0);
    // The high byte of the count, which becomes 0x7F000002, over two billion blocks in a blocks
    // info of 68 bytes. It has to be refused without trusting the number.
    count[41 + 16] = 0x7F;
    EXPECT_EQ(nullptr, Open(count, &result));
    EXPECT_EQ(1, result);
}

TEST_F(ArchiveTest, ArchiveWithoutCombinedDirectoryOpensWithNoFiles)
{
    ArchiveBuildOptions options;
    // Assigned, not or-ed, so the combined-directory flag is dropped. The archive still opens, and
    // its empty directory counts as complete: no later read will add nodes.
    options.headerFlags = kCompressionLz4;
    ArchiveStorageReader* reader = Open(ThreeFiles().Build(options));
    ASSERT_NE(nullptr, reader);
    EXPECT_TRUE(reader->IsDirectoryComplete());
    EXPECT_TRUE(reader->GetNodes().empty());
}

TEST_F(ArchiveTest, OlderCompressedWebArchiveLearnsItsDirectoryFromReads)
{
    ArchiveBuildOptions options;
    options.layout = ArchiveLayout::kWebCompressed;
    options.formatVersion = 3;
    std::vector<uint8_t> bytes = ThreeFiles().Build(options);
    ArchiveStorageReader* reader = Open(bytes);
    ASSERT_NE(nullptr, reader);
    EXPECT_FALSE(reader->IsDirectoryComplete());
    EXPECT_TRUE(reader->GetNodes().empty());
    // The whole compressed stream is one block. An LZMA stand-alone header has 5 property bytes
    // and 8 size bytes, and only the properties stay in front of the block's data.
    ASSERT_EQ(1u, reader->GetBlocks().size());
    // The 13-byte stand-alone header loses its 8 size bytes.
    EXPECT_EQ(bytes.size() - reader->GetDataStart() - 8, reader->GetBlocks()[0].compressedSize);
    EXPECT_TRUE(reader->GetBlocks()[0].IsStreamed());

    // A first read that stops inside the directory leaves it unknown; the next one completes it.
    EXPECT_EQ(10u, ReadAll(*reader, 0, 10).size());
    EXPECT_FALSE(reader->IsDirectoryComplete());
    // Continues exactly where the first read stopped. The directory is gathered from consecutive
    // stretches of the stream, and this one reaches past its end.
    ReadAll(*reader, 10, 200);
    ASSERT_TRUE(reader->IsDirectoryComplete());
    ASSERT_EQ(4u, reader->GetNodes().size());
    const ArchiveNode& readme = reader->GetNodes()[3];
    EXPECT_EQ("hello", ReadAll(*reader, readme.offset, readme.size));
}

TEST_F(ArchiveTest, OlderWebNodesAreMarkedSerializedByExtension)
{
    struct Case
    {
        const char* path;
        uint32_t flags;
    };
    // The flag depends on the extension of the last path component, compared with case: none, an
    // empty one, "assets" or "sharedAssets" gives 4. The dot in "dir.x/file" belongs to the
    // directory, so that file has no extension, while "a.assets/b.txt" is judged by "txt".
    const Case cases[] = {
        {"globalgamemanagers", 4}, {"level.assets", 4}, {"shared.sharedAssets", 4}, {"dir.x/file", 4}, {"trailingdot.", 4},
        {"level.ASSETS", 0},       {"shared.sharedassets", 0}, {"clip.resS", 0},  {"a.assets/b.txt", 0},
    };
    ArchiveBuilder builder;
    for (const Case& test : cases)
        builder.AddFile(test.path, "x");
    ArchiveBuildOptions options;
    options.layout = ArchiveLayout::kWebRaw;
    ArchiveStorageReader* reader = Open(builder.Build(options));
    ASSERT_NE(nullptr, reader);
    ASSERT_EQ(std::size(cases), reader->GetNodes().size());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].flags, reader->GetNodes()[i].flags) << cases[i].path;
}

TEST_F(ArchiveTest, UnsupportedBlockTypeFailsEveryReadThatTouchesIt)
{
    // The first block gets type 4. Its sizes are equal, but unlike the LZ4 block above it is not
    // copied as stored. The archive opens all the same, because a block's type matters only once
    // the block is read.
    ArchiveStorageReader* reader = Open(HandWrittenArchive(4));
    ASSERT_NE(nullptr, reader);
    LogCapture capture;
    bool ok = true;
    ReadAll(*reader, 0, 7, &ok);
    EXPECT_FALSE(ok);
    ReadAll(*reader, 1, 2, &ok);
    EXPECT_FALSE(ok);
    // One message for each failed read: the first takes the block whole, the second only a part of
    // it. The read at 4 touches just the second block and succeeds.
    EXPECT_EQ(2, capture.Count("Decompressing this format (4) is not supported on this platform."));
    EXPECT_EQ("EF", ReadAll(*reader, 4, 2, &ok));
    EXPECT_TRUE(ok);
}

TEST_F(ArchiveTest, ReadBoundsAndBlockPaths)
{
    ArchiveBuilder builder;
    std::string content = PatternText(100, 'k');
    builder.AddFile("f", content);
    ArchiveBuildOptions options;
    options.blockSize = 16;
    ArchiveStorageReader* reader = Open(builder.Build(options));
    ASSERT_NE(nullptr, reader);
    // 100 bytes in blocks of 16: six full blocks and a last one of 4.
    ASSERT_EQ(7u, reader->GetBlocks().size());

    // From inside block 3 to inside block 5: 3 and 5 through the cache, 4 straight.
    EXPECT_EQ(content.substr(50, 35), ReadAll(*reader, 50, 35));
    // The range is 50 to 85. Block 3 (48 to 64) and block 5 (80 to 96) are needed only in part and
    // are decoded into the cache; block 4 (64 to 80) is wanted whole and goes straight to the
    // destination.
    EXPECT_EQ(2u, reader->GetCacheFillCount());
    EXPECT_EQ(1u, reader->GetDirectFillCount());

    bool ok = true;
    ReadAll(*reader, 100, 1, &ok);
    EXPECT_FALSE(ok);
    // Only the 10 bytes from 90 to 99 exist. A range cut off by the stream's end still succeeds,
    // while the read at 100 above has nothing to deliver and fails.
    EXPECT_EQ(content.substr(90), ReadAll(*reader, 90, 50, &ok));
    EXPECT_TRUE(ok);
}

TEST_F(ArchiveTest, ArchiveWithNoBlocksFailsEveryRead)
{
    ArchiveBuilder builder;
    ArchiveStorageReader* reader = Open(builder.Build(ArchiveBuildOptions()));
    ASSERT_NE(nullptr, reader);
    bool ok = true;
    // The stream has length 0, so even offset 0 lies at its end.
    ReadAll(*reader, 0, 1, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ArchiveTest, StreamedBlockReadBackwardsRestartsFromItsStart)
{
    ArchiveBuilder builder;
    std::string content = PatternText(400000, 's');
    builder.AddFile("big", content);
    ArchiveBuildOptions options;
    options.blockCompression = kCompressionLzma;
    options.streamedBlocks = true;
    options.blockSize = 400000;
    ArchiveStorageReader* reader = Open(builder.Build(options));
    ASSERT_NE(nullptr, reader);
    // LZMA decodes only forwards, so the order of these reads matters: jump ahead, go on exactly
    // where the last read ended (301000), step back to 10, which lies behind what is already
    // decoded, then take the final bytes.
    EXPECT_EQ(content.substr(300000, 1000), ReadAll(*reader, 300000, 1000));
    EXPECT_EQ(content.substr(301000, 70000), ReadAll(*reader, 301000, 70000));
    EXPECT_EQ(content.substr(10, 100), ReadAll(*reader, 10, 100));
    EXPECT_EQ(content.substr(399990, 10), ReadAll(*reader, 399990, 10));
}

TEST_F(ArchiveTest, DecoderDeliveringLessThanTheBlockFailsTheRead)
{
    // A streamed LZMA block whose table claims more bytes than its stream holds.
    ArchiveBuilder builder;
    builder.AddFile("f", PatternText(1000, 'q'));
    ArchiveBuildOptions options;
    options.blockCompression = kCompressionLzma;
    options.streamedBlocks = true;
    std::vector<uint8_t> bytes = builder.Build(options);
    // Start of the first block record, byte 66: signature 8, version 4, version strings 6 and 8,
    // archive size 8, the two blocks-info sizes and the flags 4 each, hash 16, block count 4. The
    // record opens with the big-endian uncompressed size.
    size_t blockRecord = 8 + 4 + 6 + 8 + 8 + 4 + 4 + 4 + 16 + 4;
    ASSERT_EQ(1000u, (bytes[blockRecord + 2] << 8) | bytes[blockRecord + 3]);
    // 0x03E8 (1000) becomes 0x07E8 (2024). A larger claim keeps the node inside the stream, so the
    // archive still opens and the error appears only in the reads.
    bytes[blockRecord + 2] = 0x07;  // 2024 bytes
    bytes[blockRecord + 3] = 0xE8;
    ArchiveStorageReader* reader = Open(bytes);
    ASSERT_NE(nullptr, reader);
    bool ok = true;
    ReadAll(*reader, 1500, 10, &ok);
    EXPECT_FALSE(ok);
    ReadAll(*reader, 0, 2024, &ok);
    EXPECT_FALSE(ok);
    // The block is damaged as a whole: also its readable start is not delivered.
    ReadAll(*reader, 0, 10, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ArchiveTest, TwoThreadsShareOneDecompressionOfABlock)
{
    ArchiveBuilder builder;
    std::string content = PatternText(200000, 't');
    builder.AddFile("f", content);
    ArchiveBuildOptions options;
    options.blockCompression = kCompressionLzma;
    options.blockSize = 200000;
    ArchiveStorageReader* reader = Open(builder.Build(options));
    ASSERT_NE(nullptr, reader);
    std::atomic<int> failures{0};
    // Both threads stay within the single 200000-byte block, one near its start and one from
    // 150000 on. Failures are counted in an atomic and checked after the joins.
    auto readPart = [&](uint64_t offset) {
        for (int i = 0; i < 20; ++i)
            if (ReadAll(*reader, offset + i, 1000) != content.substr(offset + i, 1000))
                ++failures;
    };
    std::thread first(readPart, 1000);
    std::thread second(readPart, 150000);
    first.join();
    second.join();
    EXPECT_EQ(0, failures.load());
    // Forty reads, one fill: whichever thread comes second has to use the entry of the first, even
    // while it is still being filled.
    EXPECT_EQ(1u, reader->GetCacheFillCount());
}

// More threads than the reader keeps fill buffers for, each filling blocks that the others
// fill too: every read delivers its own range, whichever buffer its fill's compressed bytes
// went through.
TEST_F(ArchiveTest, ManyThreadsFillingBlocksAtOnceEachReadTheirOwnBytes)
{
    // The plain pattern could repeat and hide a mix-up between blocks. The loop below writes a
    // seven-digit number, last digit first: at 12000 it leaves "0000012". Any 2000-byte range
    // holds at least one such number whole.
    std::string content = PatternText(2 * 1024 * 1024, 'm');
    // Every thousandth byte starts the stretch's number, so that no two stretches match.
    for (size_t at = 0; at + 7 <= content.size(); at += 1000)
        for (size_t digit = 0, number = at / 1000; digit < 7; ++digit, number /= 10)
            content[at + 6 - digit] = static_cast<char>('0' + number % 10);
    ArchiveBuilder builder;
    builder.AddFile("f", content);
    ArchiveBuildOptions options;
    options.blockCompression = kCompressionLz4;
    options.blockSize = 16 * 1024;
    ArchiveStorageReader* reader = Open(builder.Build(options));
    ASSERT_NE(nullptr, reader);
    // A block with equal sizes is copied as stored. The fills must have compressed bytes to
    // buffer, or the test would not exercise what it is for.
    ASSERT_LT(reader->GetBlocks()[0].compressedSize, reader->GetBlocks()[0].uncompressedSize);
    const uint64_t start = reader->GetNodes()[0].offset;
    std::atomic<int> failures{0};
    auto readRanges = [&](uint32_t seed) {
        uint32_t state = seed;
        for (int i = 0; i < 150; ++i)
        {
            // A simple generator with 32-bit wraparound, so each seed gives the same offsets on
            // every run. The modulus keeps all 2000 bytes inside the file.
            state = state * 1664525u + 1013904223u;
            uint64_t offset = state % (content.size() - 2000);
            if (ReadAll(*reader, start + offset, 2000) != content.substr(offset, 2000))
                ++failures;
        }
    };
    std::vector<std::thread> threads;
    // Twelve threads against the reader's eight fill buffers (kFillInputCount), so some fills can
    // find every buffer taken.
    for (uint32_t seed = 1; seed <= 12; ++seed)
        threads.emplace_back(readRanges, seed);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
}

// Readers of a block that another thread is filling wait for that fill; when it fails,
// every one of them must be let go (and fail) rather than wait on.
TEST_F(ArchiveTest, ReadersWaitingForAFillThatFailsAllGiveUp)
{
    ArchiveBuilder builder;
    builder.AddFile("f", PatternText(200000, 'w'));
    ArchiveBuildOptions options;
    options.blockCompression = kCompressionLzma;
    options.blockSize = 200000;
    std::vector<uint8_t> bytes = builder.Build(options);
    // The table claims one byte more than the block decodes to, so each fill decodes the
    // whole block before it fails.
    size_t blockRecord = 8 + 4 + 6 + 8 + 8 + 4 + 4 + 4 + 16 + 4;
    ASSERT_EQ(200000u, (uint32_t(bytes[blockRecord + 1]) << 16) | (bytes[blockRecord + 2] << 8) | bytes[blockRecord + 3]);
    // The low byte goes from 0x40 to 0x41, so no carry is needed: 200000 is 0x030D40.
    bytes[blockRecord + 3] += 1;
    ArchiveStorageReader* reader = Open(bytes);
    ASSERT_NE(nullptr, reader);
    std::atomic<int> delivered{0};
    auto readPart = [&](uint64_t offset) {
        for (int i = 0; i < 10; ++i)
        {
            bool ok = true;
            ReadAll(*reader, offset + i, 100, &ok);
            if (ok)
                ++delivered;
        }
    };
    std::vector<std::thread> readers;
    for (uint64_t offset : {1000, 50000, 100000, 150000})
        readers.emplace_back(readPart, offset);
    // A reader left waiting on a failed fill would make this join hang instead of failing an
    // expectation.
    for (std::thread& thread : readers)
        thread.join();
    EXPECT_EQ(0, delivered.load());
    // The exact number depends on timing: a reader may share a fill that fails or start a new one
    // after it.
    EXPECT_GE(reader->GetCacheFillCount(), 1u);
}

TEST_F(ArchiveTest, OpenCountClosesTheFileAndEmptiesTheCacheAtZero)
{
    ArchiveStorageReader* reader = Open(ThreeFiles().Build(ArchiveBuildOptions()));
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(1, reader->GetOpenCount());
    // Takes part of one block, so that block stays in the cache; a block read whole would go
    // straight to the destination and leave nothing to count.
    ReadAll(*reader, 10, 10);
    EXPECT_EQ(1u, reader->GetCachedBlockCount());
    // Raises the count to 2. The close that follows brings it back to 1, which must leave the file
    // open and the cache filled.
    EXPECT_TRUE(reader->OpenArchiveFile(true));
    reader->CloseArchiveFile();
    EXPECT_EQ(1u, reader->GetCachedBlockCount());
    reader->CloseArchiveFile();
    EXPECT_EQ(0, reader->GetOpenCount());
    EXPECT_EQ(0u, reader->GetCachedBlockCount());
    bool ok = true;
    ReadAll(*reader, 10, 10, &ok);
    EXPECT_FALSE(ok);
    // Opening again is enough to read: the header, block and node tables outlive the close, so
    // Initialize is not repeated.
    EXPECT_TRUE(reader->OpenArchiveFile(true));
    EXPECT_EQ("hello", ReadAll(*reader, reader->GetNodes()[3].offset, 5));
}

TEST_F(ArchiveTest, MissingArchiveFileIsReportedWhenAsked)
{
    LogCapture capture;
    ArchiveStorageReader* reader = NuvroNew<ArchiveStorageReader>(kMemFile, kMemFile);
    std::string path = PathOf("missing.nuvro3d");
    // A file that cannot be opened gives -1, the same value as a malformed one, while an empty
    // file that does open gives 1.
    EXPECT_EQ(-1, reader->Initialize(FileEntry(path.c_str()), 0, true, true));
    EXPECT_TRUE(capture.Contains("Unable to open archive file: " + path));
    EXPECT_EQ(0, reader->GetOpenCount());
    // This test created the reader itself and holds its only reference, so it has to give it up
    // here.
    reader->Release();
}

TEST_F(ArchiveTest, WebCompatibleHeaderIsCountedAsThirtySixBytesPlusTheVersions)
{
    for (const char* signature : {"NuvroFS", "NuvroWeb"})
    {
        SCOPED_TRACE(signature);
        ArchiveBuildOptions options;
        options.signature = signature;
        options.headerFlags |= kArchiveWebSignatureCompatible;
        options.engineGeneration = "5.x.x";
        options.engineVersion = "1.0.0n1";
        std::vector<uint8_t> bytes = ThreeFiles().Build(options);
        ArchiveStorageReader* reader = Open(bytes);
        ASSERT_NE(nullptr, reader);
        // The version strings count without their zeros: 36 + 5 + 7 = 48. With "NuvroFS" the
        // fields end at 8 + 4 + 6 + 8 + 20 = 46, so the blocks info does not follow them directly.
        // The start is the same for "NuvroWeb", although that signature is a byte longer.
        const uint64_t infoStart = 36 + 5 + 7;
        EXPECT_EQ(infoStart + reader->GetHeader().compressedBlocksInfoSize, reader->GetDataStart());
        // The blocks info starts with its 16-byte hash (zeros here) and the block count 3.
        EXPECT_EQ(0, bytes[infoStart]);
        // Low byte of the four-byte block count, which follows the hash at 64.
        EXPECT_EQ(3, bytes[infoStart + 19]);
    }
}
