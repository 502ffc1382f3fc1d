/*
 * Checks the writer from two sides: the engine's reader must recover what was written, and the
 * bytes must equal those of the separate encoder in ProgramBlobTestSupport.h. The second check
 * catches a layout change that a lenient reader would let through. The fixture creates the keyword
 * registry because reading an entry turns keyword names into registry indices.
 */
#include "Runtime/Shaders/GpuPrograms/ProgramBlobWriter.h"

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Shaders/GpuPrograms/ProgramBlobTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
class ProgramBlobWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ShaderKeywordRegistry::Create(); }
    void TearDown() override { ShaderKeywordRegistry::Destroy(); }
};

TEST_F(ProgramBlobWriterTest, AWrittenEntryReadsBackWithItsTypeKeywordsCodeAndBindings)
{
    SubProgramBlobEntrySource source;
    source.programType = 4;
    source.keywords = {"FOG_ON", "SHADOWS"};
    source.code = "#version 300 es\nvoid main() {}\n"; // 31 bytes: padded to 32
    // Bits 0 and 4, that is 17, match the sources of the two bindings below; the ComputeSourceMask
    // check relies on this agreement.
    source.sourceMap = 1u << 0 | 1u << 4;
    source.bindings = {{0, 0}, {4, 3}};
    std::vector<uint8_t> entry;
    WriteSubProgramBlobEntry(source, entry);
    ASSERT_EQ(entry.size() % 4, 0u);
    EXPECT_EQ(GetSubProgramBlobEntryType(entry.data(), entry.data() + entry.size()), 4u);

    size_t codeOffset = 0;
    std::unique_ptr<SerializedSubProgram> read(ReadSubProgramBlobEntry(entry.data(), entry.data() + entry.size(), &codeOffset));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_GpuProgramType, 4);
    EXPECT_EQ(std::string(read->m_ProgramCode.begin(), read->m_ProgramCode.end()), source.code.c_str());
    // codeOffset counts from the start of the entry and points at the first code byte, past the
    // length word.
    EXPECT_EQ(std::string(entry.begin() + codeOffset, entry.begin() + codeOffset + source.code.size()), source.code.c_str());
    EXPECT_EQ(read->m_Channels.m_SourceMap, int32_t(source.sourceMap));
    EXPECT_EQ(read->m_Channels.ComputeSourceMask(), source.sourceMap);
    for (const char* keyword : {"FOG_ON", "SHADOWS"})
        EXPECT_TRUE(read->m_KeywordSet.IsEnabled(ShaderKeywordRegistry::GetOrCreate(keyword))) << keyword;
    // The same bytes as the readers' own test form.
    program_blob_test::EntryBytes expected;
    expected.Header(GetWrittenSubProgramBlobEntryVersion(), 4, {"FOG_ON", "SHADOWS"}).Code(source.code.c_str());
    // Source map, a count of 2, the pairs (0, 0) and (4, 3), then two zero counts for the
    // parameter blocks and binding entries.
    expected.Word(source.sourceMap).Word(2).Word(0).Word(0).Word(4).Word(3).Word(0).Word(0);
    EXPECT_EQ(entry, expected.data);
}

TEST_F(ProgramBlobWriterTest, TheBlobTableNamesEachEntrysOffsetAndLength)
{
    // The empty entry in the middle still gets a table row; its offset equals that of the entry
    // after it, 28 + 4 = 32.
    const std::vector<std::vector<uint8_t>> entries = {{1, 2, 3, 4}, {}, {5, 6, 7, 8, 9, 10, 11, 12}};
    EXPECT_EQ(WriteProgramBlob(entries), program_blob_test::ProgramBlob(entries));
    // With no entries just the zero count word remains.
    EXPECT_EQ(WriteProgramBlob({}), (std::vector<uint8_t>{0, 0, 0, 0}));
}
} // namespace
