/*
 * Builds blob entries word by word with EntryBytes and checks what the reader makes of them. The
 * fixture keeps a keyword registry alive around each test, because reading an entry looks up its
 * keywords there. Layout differences are tested at the exact version limits, and refusal is tested
 * by cutting a valid entry at every length and by writing oversized counts. The last test needs no
 * registry and calls the string reader directly.
 */
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Shaders/GpuPrograms/ProgramBlobTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"

namespace
{
using program_blob_test::EntryBytes;

// The limits are "after" bounds: the constant itself is the last version with the older layout,
// and one more is the first with the newer.
constexpr uint32_t kOldStructs = kSubProgramBlobEntryStructsAfter;    // blocks without structs
// Texture entries have kind, a and b after the name, with sampler and dimension packed into b.
constexpr uint32_t kTexture3Words = kSubProgramBlobEntryTextureFlagsAfter;
// Adds the word x as a multisample flag, while b is still packed.
constexpr uint32_t kTexture4Words = kSubProgramBlobEntrySeparateSamplerAfter;
// The first version where b is the sampler alone and x holds both flag and dimension.
constexpr uint32_t kNewest = kSubProgramBlobEntrySeparateSamplerAfter + 1;

class SubProgramBlobEntryTest : public ::testing::Test
{
protected:
    void SetUp() override { ShaderKeywordRegistry::Create(); }
    void TearDown() override { ShaderKeywordRegistry::Destroy(); }

    // Takes ownership of the raw pointer, so each parsed sub-program is freed when the test drops
    // it.
    static std::unique_ptr<SerializedSubProgram> Read(const std::vector<uint8_t>& bytes, size_t* codeOffset = nullptr)
    {
        size_t offset = 0;
        SerializedSubProgram* result = ReadSubProgramBlobEntry(bytes.data(), bytes.data() + bytes.size(), codeOffset != nullptr ? codeOffset : &offset);
        return std::unique_ptr<SerializedSubProgram>(result);
    }
    // An entry with no code, bindings or blocks, followed by the given binding entries.
    static EntryBytes WithBindingEntries(uint32_t version, uint32_t count)
    {
        EntryBytes entry;
        // After the empty code come the source map, the channel-binding count and the block count,
        // all zero, then the number of binding entries the caller must append.
        entry.Header(version, 9).Code("").Word(0).Word(0).Word(0).Word(count);
        return entry;
    }
};

TEST_F(SubProgramBlobEntryTest, TypeWordNeedsTwoWordsAndACurrentVersion)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        uint32_t type;
    } cases[] = {
        {std::vector<uint8_t>(7, 0xFF), 0},
        {EntryBytes().Word(kSubProgramBlobEntryOldestVersion - 1).Word(9).data, 0},
        {EntryBytes().Word(kSubProgramBlobEntryOldestVersion).Word(9).data, 9},
        {EntryBytes().Word(kNewest).Word(25).data, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, GetSubProgramBlobEntryType(c.bytes.data(), c.bytes.data() + c.bytes.size())) << c.bytes.size();
}

TEST_F(SubProgramBlobEntryTest, ReadsHeaderKeywordsCodeAndBindings)
{
    EntryBytes entry;
    entry.Header(kNewest, 9, {"FOG_LINEAR", "MY_KEY"}).Code("abcde");
    entry.Word(0x100);                                  // source map
    // The count of pairs comes first, then source and target for each.
    entry.Word(3).Word(1).Word(4).Word(2).Word(4).Word(5).Word(0xFFFFFFFF); // 1->4, then 2->4, 5->-1
    entry.Word(0).Word(0);                              // no blocks, no binding entries

    size_t codeOffset = 0;
    std::unique_ptr<SerializedSubProgram> subProgram = Read(entry.data, &codeOffset);
    ASSERT_NE(nullptr, subProgram);
    EXPECT_EQ(9, subProgram->m_GpuProgramType);
    EXPECT_TRUE(subProgram->m_KeywordSet.IsEnabled(ShaderKeywordRegistry::GetOrCreate("FOG_LINEAR")));
    EXPECT_TRUE(subProgram->m_KeywordSet.IsEnabled(ShaderKeywordRegistry::GetOrCreate("MY_KEY")));
    EXPECT_EQ(2, subProgram->m_KeywordSet.CountEnabled());

    // Header 6 words, keyword count, two padded strings (4 + 12, 4 + 8), then the code length.
    EXPECT_EQ(size_t(4 * 7 + 16 + 12 + 4), codeOffset);
    ASSERT_EQ(5u, subProgram->m_ProgramCode.size());
    EXPECT_EQ(0, std::memcmp(subProgram->m_ProgramCode.data(), "abcde", 5));

    // Three pairs leave one channel: 2->4 replaces 1->4, and the pair with target -1 adds none.
    ASSERT_EQ(1u, subProgram->m_Channels.m_Channels.size()); // the same target keeps the later source
    EXPECT_EQ((ShaderBindChannel{2, 4}), subProgram->m_Channels.m_Channels[0]);
    // Tests a single bit, because the reader merges the stored map into whatever the Bind calls
    // left there.
    EXPECT_NE(0, subProgram->m_Channels.m_SourceMap & 0x100);
    // The blob index is not part of an entry, so the reader leaves the default.
    EXPECT_EQ(uint32_t(0xFFFFFFFF), subProgram->m_BlobIndex);
}

TEST_F(SubProgramBlobEntryTest, CodeLengthIsPaddedToAWord)
{
    // Code of 5 bytes takes 8: the source map follows right after.
    EntryBytes entry;
    // If the three padding bytes were not skipped, the source map would be read as 0x07000000
    // instead of 7.
    entry.Header(kNewest, 9).Code("12345").Word(0x7).Word(0).Word(0).Word(0);
    std::unique_ptr<SerializedSubProgram> subProgram = Read(entry.data);
    ASSERT_NE(nullptr, subProgram);
    EXPECT_EQ(5u, subProgram->m_ProgramCode.size());
    EXPECT_EQ(0x7, subProgram->m_Channels.m_SourceMap);
}

TEST_F(SubProgramBlobEntryTest, BlocksPlaceUniformsAndStructsByVersion)
{
    // Block 0: uniforms outside constant buffers, one with a dot while no buffer exists.
    // Block 1: a constant buffer with a vector, a matrix and (newer data) a struct.
    for (uint32_t version : {kOldStructs, kNewest})
    {
        // Names the version in any failure message, since both layouts run through the same
        // checks.
        SCOPED_TRACE(version);
        const bool structs = version > kSubProgramBlobEntryStructsAfter;
        EntryBytes entry;
        entry.Header(version, 9).Code("").Word(0).Word(0);
        entry.Word(2);
        // Block 0 with an empty name, size 0 and two uniforms.
        entry.String("").Word(0).Word(2);
        entry.Uniform("_Color", 0, 1, 4, false, 1, 16);
        entry.Uniform("s.member", 0, 1, 2, false, 1, 32);
        // Newer versions need a struct count in every block, even when it is zero.
        if (structs)
            entry.Word(0);
        entry.String("PerDraw").Word(128).Word(2);
        entry.Uniform("_Vec", 1, 1, 3, false, 2, 0);
        entry.Uniform("_Mat", 0, 4, 4, true, 1, 64);
        if (structs)
        {
            // One struct: name, index 80, array size 3, element size 32, and one member, which
            // follows as an ordinary uniform.
            entry.Word(1).String("light").Word(80).Word(3).Word(32).Word(1);
            entry.Uniform("pos", 0, 1, 4, false, 1, 0);
        }
        // No binding entries.
        entry.Word(0);

        std::unique_ptr<SerializedSubProgram> subProgram = Read(entry.data);
        ASSERT_NE(nullptr, subProgram);
        ASSERT_EQ(2u, subProgram->m_VectorParams.size());
        EXPECT_EQ("_Color", subProgram->m_VectorParams[0].m_Name);
        EXPECT_EQ(16, subProgram->m_VectorParams[0].m_Index);
        // The dimension comes from the column count, 4, and not from the row count, 1.
        EXPECT_EQ(4, subProgram->m_VectorParams[0].m_Dim);
        // Block 0 is read before any constant buffer exists, so the dotted name is not split.
        EXPECT_EQ("s.member", subProgram->m_VectorParams[1].m_Name);

        ASSERT_EQ(1u, subProgram->m_ConstantBuffers.size());
        const ConstantBuffer& buffer = subProgram->m_ConstantBuffers[0];
        EXPECT_EQ("PerDraw", buffer.m_Name);
        EXPECT_EQ(128, buffer.m_Size);
        ASSERT_EQ(1u, buffer.m_VectorParams.size());
        EXPECT_EQ(1, buffer.m_VectorParams[0].m_Type);
        EXPECT_EQ(2, buffer.m_VectorParams[0].m_ArraySize);
        EXPECT_EQ(3, buffer.m_VectorParams[0].m_Dim);
        ASSERT_EQ(1u, buffer.m_MatrixParams.size());
        EXPECT_EQ(64, buffer.m_MatrixParams[0].m_Index);
        EXPECT_EQ(4, buffer.m_MatrixParams[0].m_RowCount);
        ASSERT_EQ(structs ? 1u : 0u, buffer.m_StructParams.size());
        if (structs)
        {
            const StructParameter& light = buffer.m_StructParams[0];
            EXPECT_EQ(80, light.m_Index);
            EXPECT_EQ(3, light.m_ArraySize);
            EXPECT_EQ(32, light.m_StructSize);
            ASSERT_EQ(1u, light.m_VectorMembers.size());
            // The reader joined this to "light.pos" and the Add call split it again, so only the
            // member part is stored.
            EXPECT_EQ("pos", light.m_VectorMembers[0].m_Name);
        }
    }
}

TEST_F(SubProgramBlobEntryTest, TextureEntriesByVersion)
{
    struct Case
    {
        uint32_t version;
        uint32_t b;
        uint32_t x; // only written for versions that carry it
        int samplerIndex;
        int dimension;
        bool multiSampled;
    } cases[] = {
        {kTexture3Words, 770, 0, 3, 2, false},
        {kTexture3Words, 0xFFFFFF04, 0, -1, 4, false},
        {kTexture4Words, 770, 1, 3, 2, true},
        {kTexture4Words, 0x203, 0, 2, 3, false},
        {kNewest, 7, 5, 7, 2, true},
        {kNewest, 0xFFFFFFFF, 6, -1, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " b=" << c.b);
        EntryBytes entry = WithBindingEntries(c.version, 1);
        entry.String("_MainTex").Word(0).Word(5).Word(c.b);
        // Must follow the reader's own version test, or the entry would be one word too short or
        // too long.
        if (c.version > kSubProgramBlobEntryTextureFlagsAfter)
            entry.Word(c.x);
        std::unique_ptr<SerializedSubProgram> subProgram = Read(entry.data);
        ASSERT_NE(nullptr, subProgram);
        ASSERT_EQ(1u, subProgram->m_TextureParams.size());
        const TextureParameter& texture = subProgram->m_TextureParams[0];
        EXPECT_EQ("_MainTex", texture.m_Name);
        EXPECT_EQ(5, texture.m_Index);
        EXPECT_EQ(c.samplerIndex, texture.m_SamplerIndex);
        EXPECT_EQ(c.dimension, texture.m_Dim);
        EXPECT_EQ(c.multiSampled, texture.m_MultiSampled);
    }
}

TEST_F(SubProgramBlobEntryTest, OtherBindingKindsAndUnknownKinds)
{
    EntryBytes entry = WithBindingEntries(kNewest, 5);
    // Each entry is name, kind, a, b. Only kind 0 has an x word, so none is written here even for
    // the newest version.
    entry.String("CB").Word(1).Word(2).Word(0);
    entry.String("Buf").Word(2).Word(3).Word(0);
    entry.String("Uav").Word(3).Word(4).Word(1);
    // For a sampler a is the bind point, 6, and b the sampler value, 9.
    entry.String("").Word(4).Word(6).Word(9);
    // An unknown kind is read in full and adds nothing, and the entry as a whole is still
    // accepted.
    entry.String("Odd").Word(77).Word(1).Word(1);
    entry.Word(0xDEADBEEF); // trailing bytes are ignored

    std::unique_ptr<SerializedSubProgram> subProgram = Read(entry.data);
    ASSERT_NE(nullptr, subProgram);
    ASSERT_EQ(1u, subProgram->m_ConstantBufferBindings.size());
    EXPECT_EQ(2, subProgram->m_ConstantBufferBindings[0].m_Index);
    ASSERT_EQ(1u, subProgram->m_BufferParams.size());
    EXPECT_EQ(3, subProgram->m_BufferParams[0].m_Index);
    ASSERT_EQ(1u, subProgram->m_UAVParams.size());
    EXPECT_EQ(4, subProgram->m_UAVParams[0].m_Index);
    EXPECT_EQ(1, subProgram->m_UAVParams[0].m_OriginalIndex);
    ASSERT_EQ(1u, subProgram->m_Samplers.size());
    EXPECT_EQ(9u, subProgram->m_Samplers[0].sampler);
    EXPECT_EQ(6, subProgram->m_Samplers[0].bindPoint);
    EXPECT_TRUE(subProgram->m_TextureParams.empty());
}

TEST_F(SubProgramBlobEntryTest, RefusesOldVersionsAndEveryTruncation)
{
    EXPECT_EQ(nullptr, Read(program_blob_test::MinimalEntry(kSubProgramBlobEntryOldestVersion - 1, 9, "")));
    // Seven bytes hold only one whole word, and its value 0 is below the oldest version.
    EXPECT_EQ(nullptr, Read(std::vector<uint8_t>(7, 0)));

    EntryBytes full = WithBindingEntries(kNewest, 1);
    full.String("_MainTex").Word(0).Word(5).Word(1).Word(0);
    // The whole entry must be accepted first; otherwise the refusals below would prove nothing.
    ASSERT_NE(nullptr, Read(full.data));
    // The last word belongs to the one binding entry that was announced, so no shorter prefix is
    // complete, including cuts in the middle of a word.
    for (size_t size = 0; size < full.data.size(); ++size)
    {
        std::vector<uint8_t> cut(full.data.begin(), full.data.begin() + std::ptrdiff_t(size));
        EXPECT_EQ(nullptr, Read(cut)) << size;
    }

    // Counts and lengths far beyond the bytes left.
    EntryBytes hugeCode;
    // A code length of almost 4 GB with no bytes behind it.
    hugeCode.Header(kNewest, 9).Word(0xFFFFFFF0);
    EXPECT_EQ(nullptr, Read(hugeCode.data));
    EntryBytes hugeKeywords;
    hugeKeywords.Header(kNewest, 9).Word(0); // 0 keywords already written; replace the count
    // The six header words take 24 bytes, so the keyword count starts at byte 24. Setting its
    // lowest and highest bytes makes it 0x7F0000FF, while only one word follows.
    hugeKeywords.data[24] = 0xFF;
    hugeKeywords.data[27] = 0x7F;
    EXPECT_EQ(nullptr, Read(hugeKeywords.data));
}

TEST(BlobEntryString, StopsAfterTheLengthWordWhenThePaddedTextDoesNotFit)
{
    EntryBytes bytes;
    bytes.String("abcde");
    core::string text(kMemString);

    const uint8_t* cursor = bytes.data.data();
    ASSERT_TRUE(ReadBlobEntryString(cursor, bytes.data.data() + bytes.data.size(), text));
    EXPECT_EQ("abcde", text);
    // Four length bytes plus five text bytes padded to eight make 12.
    EXPECT_EQ(bytes.data.data() + 12, cursor);

    cursor = bytes.data.data();
    // Nine bytes hold the length word and all five letters, yet the read is refused because the
    // padding counts as part of the string.
    EXPECT_FALSE(ReadBlobEntryString(cursor, bytes.data.data() + 9, text)); // padding missing
    EXPECT_EQ(bytes.data.data() + 4, cursor);
}
} // namespace
