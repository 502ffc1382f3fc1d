/*
 * Pins the record layout to bytes written out by hand, so a change made to writer and reader alike
 * still shows up. Bytes builds the expected data and MakeSubProgram the matching record; the first
 * test writes it, reads the hand-made bytes and writes the result again. The other two cover
 * negative one-byte fields and input that is cut short or claims too many elements.
 */
#include "Runtime/Shaders/GpuPrograms/SubProgramRecordStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"

namespace
{
// Little-endian words and bytes of a layout written out by hand.
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& Word(uint32_t value)
    {
        // Lowest byte first, whatever the host order: 0x21 gives 21 00 00 00.
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    Bytes& Byte(uint8_t value)
    {
        data.push_back(value);
        return *this;
    }
    Bytes& Pad()
    {
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
};

// The order of the Add calls matters to the expected bytes: the vector added before the buffer is
// listed at the top level, while the matrix added after the struct is listed among that struct's
// members. Top-level matrices, buffer params, bindings and UAVs stay empty, which covers a bare
// zero count.
SerializedSubProgram MakeSubProgram()
{
    SerializedSubProgram subProgram;
    subProgram.m_BlobIndex = 5;
    subProgram.m_Channels.Bind(0, 0, 0, nullptr);
    subProgram.m_Channels.Bind(3, 4, 0, nullptr);
    // No third channel is expected for a target of -1, yet source 2 still shows in the source map,
    // giving 1 + 8 + 4 = 13.
    subProgram.m_Channels.Bind(2, -1, 0, nullptr);
    subProgram.m_KeywordIndices.push_back(7);
    subProgram.m_ShaderHardwareTier = 1;
    subProgram.m_GpuProgramType = 25;
    subProgram.AddVectorParam("v", 16, 1, 0, 4);
    // Only this name index is set; the layout expects the others to be -1, written as 0xFFFFFFFF.
    subProgram.m_VectorParams[0].m_NameIndex = 2;
    subProgram.AddTextureParam("t", 1, -1, true, 2);
    subProgram.AddConstantBuffer("cb", 64);
    subProgram.AddStructParam("s", 0, 2, 32);
    subProgram.AddMatrixParam("s.m", 0, 1, 0, 4);
    subProgram.AddSampler(3, 7);
    subProgram.m_ShaderRequirements = 0x21;
    return subProgram;
}

TEST(SubProgramRecordStream, WritesTheLayoutByteForByte)
{
    Bytes expected;
    expected.Word(5);                                                       // blob index
    expected.Word(2).Byte(0).Byte(0).Byte(3).Byte(4).Pad();                 // channels
    expected.Word((1 << 0) | (1 << 3) | (1 << 2));                          // source map
    expected.Word(1).Byte(7).Byte(0).Pad();                                 // keyword indices
    expected.Byte(1).Byte(25).Pad();                                        // tier, program type
    expected.Word(1).Word(2).Word(16).Word(1).Byte(0).Byte(4).Pad();        // vectors
    expected.Word(0);                                                       // matrices
    expected.Word(1).Word(0xFFFFFFFF).Word(1).Word(0xFFFFFFFF).Byte(1).Byte(2).Pad(); // textures
    expected.Word(0);                                                       // buffers
    expected.Word(1).Word(0xFFFFFFFF);                                      // one constant buffer
    expected.Word(0).Word(0);                                               //   matrices, vectors
    expected.Word(1).Word(0xFFFFFFFF).Word(0).Word(2).Word(32);             //   one struct
    expected.Word(0);                                                       //     vector members
    expected.Word(1).Word(0xFFFFFFFF).Word(0).Word(1).Byte(0).Byte(4).Pad(); //    matrix members
    expected.Word(64);                                                      //   size
    expected.Word(0).Word(0);                                               // bindings, UAVs
    expected.Word(1).Word(3).Word(7);                                       // samplers
    expected.Word(0x21);                                                    // requirements

    dynamic_array<uint8_t> written;
    WriteSubProgramRecord(MakeSubProgram(), written);
    // ASSERT stops the test on a size mismatch; the whole record is 164 bytes.
    ASSERT_EQ(written.size(), expected.data.size());
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected.data);

    SerializedSubProgram read;
    size_t consumed = 0;
    // Reads the hand-made bytes rather than the written ones, so the reader is checked on its own.
    ASSERT_TRUE(ReadSubProgramRecord(expected.data.data(), expected.data.size(), read, &consumed));
    EXPECT_EQ(consumed, expected.data.size());
    EXPECT_EQ(read.m_Channels.m_Channels.size(), 2u);
    EXPECT_EQ(read.m_Channels.m_Channels[1], (ShaderBindChannel{3, 4}));
    EXPECT_EQ(read.m_TextureParams[0].m_SamplerIndex, -1);
    EXPECT_TRUE(read.m_TextureParams[0].m_MultiSampled);
    EXPECT_EQ(read.m_ConstantBuffers[0].m_StructParams[0].m_MatrixMembers[0].m_RowCount, 4);
    EXPECT_EQ(read.m_Samplers[0].bindPoint, 7);

    dynamic_array<uint8_t> again;
    WriteSubProgramRecord(read, again);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), expected.data);
}

TEST(SubProgramRecordStream, NegativeSmallFieldsSurvive)
{
    SerializedSubProgram subProgram;
    // Pushed straight into the list, since Bind with a target of -1 would add no channel.
    subProgram.m_Channels.m_Channels.push_back({-1, -1});
    subProgram.m_GpuProgramType = -3;
    dynamic_array<uint8_t> written;
    WriteSubProgramRecord(subProgram, written);
    SerializedSubProgram read;
    ASSERT_TRUE(ReadSubProgramRecord(written.data(), written.size(), read));
    EXPECT_EQ(read.m_Channels.m_Channels[0], (ShaderBindChannel{-1, -1}));
    EXPECT_EQ(read.m_GpuProgramType, -3);
}

TEST(SubProgramRecordStream, TruncatedOrOversizedInputIsRefused)
{
    dynamic_array<uint8_t> written;
    WriteSubProgramRecord(MakeSubProgram(), written);
    LogCapture capture;
    // The record ends in a required int32, so all the shorter lengths, 0 to 163, must be refused.
    for (size_t length = 0; length < written.size(); ++length)
    {
        SerializedSubProgram read;
        EXPECT_FALSE(ReadSubProgramRecord(written.data(), length, read)) << length;
    }
    // A count far beyond the bytes is refused before anything is allocated.
    std::vector<uint8_t> huge(written.begin(), written.end());
    // Bytes 4 to 7 are the channel count, right after the blob index. They become 0x7FFFFFFF, the
    // largest int32_t, so the check for negative counts does not catch it; at 2 bytes each the
    // elements would need 4294967294 bytes.
    huge[4] = 0xFF;
    huge[5] = 0xFF;
    huge[6] = 0xFF;
    huge[7] = 0x7F;
    SerializedSubProgram read;
    EXPECT_FALSE(ReadSubProgramRecord(huge.data(), huge.size(), read));
    EXPECT_GT(capture.CountOfType(kLogTypeError), 0);
}
}
