/*
 * Checks the decoders against blocks made by CompressArchiveBlock and against damaged or hand-made
 * input. The tests cover whole-block decoding, LZMA decoding in steps with state reuse, the limits
 * on lengths and dictionary sizes, and what the factory returns and logs. SampleData supplies
 * repeatable input, and DecompressorPtr returns each decoder under the label it was created with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveBuilder.h"
#include "Runtime/Archive/Decompressor.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryTestSupport.h"

namespace
{
std::vector<uint8_t> SampleData(size_t size)
{
    std::vector<uint8_t> data(size);
    // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i)
    {
        // Advances on text bytes too, so the noise depends only on the position. Each 97 bytes
        // hold 60 of text and 37 of noise.
        state = state * 1103515245u + 12345u;
        // Runs of repeated text with some noise, so both codecs have something to find.
        data[i] = (i % 97 < 60) ? static_cast<uint8_t>("figure battle "[i % 14]) : static_cast<uint8_t>(state >> 24);
    }
    return data;
}

// Lets unique_ptr release through DestroyDecompressor with kMemFile, so the tests have to create
// their decoders with that label.
struct DecompressorDeleter
{
    void operator()(IDecompressor* decompressor) const { DestroyDecompressor(decompressor, kMemFile); }
};
using DecompressorPtr = std::unique_ptr<IDecompressor, DecompressorDeleter>;
}  // namespace

TEST(Decompressor, OneShotRoundTripsForEveryDecodedType)
{
    // More than the 64 KB that an LZ4 match can reach back, so the block does not fit into one
    // match window.
    const std::vector<uint8_t> data = SampleData(70000);
    for (uint32_t type : {kCompressionLzma, kCompressionLz4, kCompressionLz4Alt})
    {
        SCOPED_TRACE(type);
        std::vector<uint8_t> compressed;
        ASSERT_TRUE(CompressArchiveBlock(type, data.data(), data.size(), compressed));
        DecompressorPtr decompressor(CreateDecompressor(type, kMemFile));
        ASSERT_NE(nullptr, decompressor);
        // The alternative LZ4 type also reports 2, because it gets the same decoder.
        EXPECT_EQ(type == kCompressionLzma ? 1 : 2, decompressor->GetCompressionType());
        std::vector<uint8_t> out(data.size());
        size_t sourceLength = compressed.size();
        size_t destinationLength = out.size();
        ASSERT_TRUE(decompressor->DecompressMemory(compressed.data(), &sourceLength, out.data(), &destinationLength));
        // The length went in as capacity and comes back as bytes produced. It needs its own check
        // because the vector keeps its full size whatever was decoded.
        EXPECT_EQ(data.size(), destinationLength);
        EXPECT_EQ(data, out);
    }
}

TEST(Decompressor, CorruptInputFailsInsteadOfProducingBytes)
{
    const std::vector<uint8_t> data = SampleData(4096);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressArchiveBlock(kCompressionLz4, data.data(), data.size(), compressed));
    // Half a block ends in the middle of its data, which LZ4 reports as malformed.
    compressed.resize(compressed.size() / 2);
    DecompressorPtr lz4(CreateDecompressor(kCompressionLz4, kMemFile));
    std::vector<uint8_t> out(data.size());
    size_t sourceLength = compressed.size();
    size_t destinationLength = out.size();
    EXPECT_FALSE(lz4->DecompressMemory(compressed.data(), &sourceLength, out.data(), &destinationLength));

    DecompressorPtr lzma(CreateDecompressor(kCompressionLzma, kMemFile));
    // Fewer bytes than the five of the LZMA properties, so the length check refuses them before
    // any decoding.
    uint8_t tooShort[3] = {0x5D, 0, 0};
    sourceLength = sizeof(tooShort);
    EXPECT_FALSE(lzma->DecompressMemory(tooShort, &sourceLength, out.data(), &destinationLength));
}

TEST(Decompressor, Lz4RefusesLengthsBeyondItsLimitWithoutTouchingTheBuffers)
{
    DecompressorPtr lz4(CreateDecompressor(kCompressionLz4, kMemFile));
    // One byte stands behind lengths of about 2 GB, so the refusal has to come before any access
    // to the buffers.
    uint8_t byte = 0;
    size_t sourceLength = kLz4MaxBlockLength + 1;
    size_t destinationLength = 16;
    EXPECT_FALSE(lz4->DecompressMemory(&byte, &sourceLength, &byte, &destinationLength));
    // Now only the destination is too long, which tests the other half of the condition.
    sourceLength = 1;
    destinationLength = kLz4MaxBlockLength + 1;
    EXPECT_FALSE(lz4->DecompressMemory(&byte, &sourceLength, &byte, &destinationLength));
    void* state = nullptr;
    EXPECT_FALSE(lz4->CreateStreamState(&state));
}

TEST(Decompressor, LzmaStreamDecodesInSmallSteps)
{
    const std::vector<uint8_t> data = SampleData(200000);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressArchiveBlock(kCompressionLzma, data.data(), data.size(), compressed));
    DecompressorPtr lzma(CreateDecompressor(kCompressionLzma, kMemFile));
    void* state = nullptr;
    ASSERT_TRUE(lzma->CreateStreamState(&state));

    std::vector<uint8_t> out;
    size_t inputPosition = 0;
    while (out.size() < data.size())
    {
        // Feed at most 1000 input bytes and take at most 3000 output bytes a step.
        size_t inLength = std::min<size_t>(1000, compressed.size() - inputPosition);
        uint8_t chunk[3000];
        // The cap at the remaining size keeps the last step from decoding past the expected data:
        // after 198000 of 200000 bytes it asks for 2000.
        size_t outLength = std::min<size_t>(sizeof(chunk), data.size() - out.size());
        ASSERT_TRUE(lzma->DecompressStream(state, compressed.data() + inputPosition, &inLength, chunk, &outLength, false));
        // A step may take input without giving output, or the reverse, but one that does neither
        // would keep this loop running for ever.
        ASSERT_TRUE(inLength > 0 || outLength > 0);
        // Advances by what was consumed, not by what was offered: when the output fills first, the
        // unused input is offered again in the next step.
        inputPosition += inLength;
        out.insert(out.end(), chunk, chunk + outLength);
    }
    EXPECT_EQ(data, out);
    // Reuse resets the state: the same stream decodes again from its start.
    ASSERT_TRUE(lzma->CreateStreamState(&state));
    std::vector<uint8_t> again(1000);
    size_t inLength = compressed.size();
    size_t outLength = again.size();
    ASSERT_TRUE(lzma->DecompressStream(state, compressed.data(), &inLength, again.data(), &outLength, false));
    // Compares only the bytes produced. They match the start of the data only if nothing of the
    // first pass is left in the state.
    EXPECT_TRUE(std::equal(again.begin(), again.begin() + outLength, data.begin()));
    lzma->ReleaseStreamState(state);
}

// A stream whose properties ask for a large dictionary, told the size of its whole
// output, decodes with a window of that size: the same output for far less memory.
TEST(Decompressor, LzmaStreamOfKnownSizeSizesItsWindowToTheOutput)
{
    const std::vector<uint8_t> data = SampleData(50000);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressArchiveBlock(kCompressionLzma, data.data(), data.size(), compressed));
    // The dictionary size of the properties becomes 64 MB, the largest accepted.
    const uint32_t dictionary = 64u * 1024 * 1024;
    // 64 MB is 0x04000000, so bytes 1 to 4 become 00 00 00 04. The coded data is unchanged and
    // still decodes, as a larger dictionary only allows longer reaches.
    for (int byte = 0; byte < 4; ++byte)
        compressed[size_t(1 + byte)] = uint8_t(dictionary >> (8 * byte));
    DecompressorPtr lzma(CreateDecompressor(kCompressionLzma, kMemFile));
    void* state = nullptr;
    ASSERT_TRUE(lzma->CreateStreamState(&state));
    // Comes before the first DecompressStream, where the window is allocated.
    lzma->SetStreamOutputSize(state, data.size());
    std::vector<uint8_t> out(data.size());
    // Measured after the state and the output buffer exist, so the difference covers what decoding
    // itself allocates. A 64 MB window would far exceed the 1 MB allowed below.
    const size_t before = LiveHeapBytes();
    size_t inLength = compressed.size();
    size_t outLength = out.size();
    ASSERT_TRUE(lzma->DecompressStream(state, compressed.data(), &inLength, out.data(), &outLength, false));
    EXPECT_LT(LiveHeapBytes() - before, size_t(1) << 20);
    EXPECT_EQ(outLength, data.size());
    EXPECT_EQ(out, data);
    lzma->ReleaseStreamState(state);
}

TEST(Decompressor, LzmaStreamRefusesHugeDictionariesAndShortProperties)
{
    DecompressorPtr lzma(CreateDecompressor(kCompressionLzma, kMemFile));
    void* state = nullptr;
    ASSERT_TRUE(lzma->CreateStreamState(&state));
    // Properties byte 0x5D, dictionary size 0xF0000000 (little-endian).
    uint8_t props[8] = {0x5D, 0x00, 0x00, 0x00, 0xF0, 0, 0, 0};
    uint8_t out[16];
    size_t inLength = sizeof(props);
    size_t outLength = sizeof(out);
    EXPECT_FALSE(lzma->DecompressStream(state, props, &inLength, out, &outLength, false));
    // The refusal above left the state without a decoder, so this call reads the properties anew
    // and fails because four bytes are one too few.
    inLength = 4;
    EXPECT_FALSE(lzma->DecompressStream(state, props, &inLength, out, &outLength, false));
    // No decoder was ever allocated, so this also covers releasing a state that never got past its
    // properties.
    lzma->ReleaseStreamState(state);
}

TEST(Decompressor, FactoryAnswersNullForStoredAndLogsUnsupportedTypes)
{
    // Has to exist before the factory calls to record what they log.
    LogCapture capture;
    EXPECT_EQ(nullptr, CreateDecompressor(kCompressionNone, kMemFile));
    // Checked before the unsupported types are tried, since those do log: a stored block is a
    // normal case and must stay silent.
    EXPECT_EQ(0u, capture.Records().size());
    EXPECT_EQ(nullptr, CreateDecompressor(4, kMemFile));
    EXPECT_EQ(nullptr, CreateDecompressor(63, kMemFile));
    EXPECT_TRUE(capture.Contains("Decompressing this format (4) is not supported on this platform."));
    EXPECT_TRUE(capture.Contains("Decompressing this format (63) is not supported on this platform."));
}
