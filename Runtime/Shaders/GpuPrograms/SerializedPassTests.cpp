/*
 * Exercises the name table of a pass in both directions, along with the tag registry and the pass
 * type derived from tags. Build tests compare exact numbers, because the traversal order decides
 * what gets written. Restore tests use tables with gaps and unknown numbers, since a stored table
 * need not look like one built here. Each test gets fresh keyword and tag registries, on which the
 * fixed ids in the expectations depend.
 */
#include "Runtime/Shaders/GpuPrograms/SerializedPass.h"

#include <gtest/gtest.h>

namespace
{
class SerializedPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
    }
    void TearDown() override
    {
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
    }

    // Sets the stage bit together with adding the program; without the bit, BuildNameIndices and
    // RestoreNames would pass over the slot.
    static SerializedSubProgram& AddSubProgram(SerializedPass& pass, int slot)
    {
        pass.m_ProgramMask |= 1u << slot;
        return pass.m_Programs[slot].m_SubPrograms.emplace_back();
    }
};

TEST_F(SerializedPassTest, BuildNumbersNamesInTraversalOrder)
{
    SerializedPass pass;
    SerializedSubProgram& vertex = AddSubProgram(pass, 1);
    vertex.AddVectorParam("A", 0, 1, 0, 4);
    vertex.AddVectorParam("B", 16, 1, 0, 4);
    vertex.AddTextureParam("T", 0, -1, false, 2);
    vertex.AddConstantBuffer("C", 16);
    // Added after the constant buffer, so it lands in buffer "C" and not in the sub-program's own
    // list. It repeats "A" to show that both records share one number.
    vertex.AddVectorParam("A", 0, 1, 0, 4);
    vertex.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreate("FOG_LINEAR"));
    pass.BuildNameIndices();

    // Loose vectors come first (A, B), then the texture, then the buffer name. The buffer's own
    // "A" is already known, so the keyword gets 4.
    const std::map<core::string, int32_t> expected = {{"A", 0}, {"B", 1}, {"T", 2}, {"C", 3}, {"FOG_LINEAR", 4}};
    EXPECT_EQ(pass.m_NameIndices, expected);
    EXPECT_EQ(vertex.m_VectorParams[1].m_NameIndex, 1);
    EXPECT_EQ(vertex.m_ConstantBuffers[0].m_VectorParams[0].m_NameIndex, 0);
    ASSERT_EQ(vertex.m_KeywordIndices.size(), 1u);
    EXPECT_EQ(vertex.m_KeywordIndices[0], 4);

    // A second sub-program with the same keyword writes the same index; a parameter of
    // the keyword's name shares it.
    SerializedSubProgram& fragment = AddSubProgram(pass, 2);
    fragment.AddBufferParam("FOG_LINEAR", 0);
    fragment.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreate("FOG_LINEAR"));
    fragment.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreate("SPOT"));
    // Building again starts from an empty table. The vertex program comes first and takes 0 to 4
    // as before, so only "SPOT" is new and gets 5.
    pass.BuildNameIndices();
    EXPECT_EQ(fragment.m_BufferParams[0].m_NameIndex, 4);
    ASSERT_EQ(fragment.m_KeywordIndices.size(), 2u);
    EXPECT_EQ(fragment.m_KeywordIndices[0], 5); // SPOT: keyword index 0 comes first
    EXPECT_EQ(fragment.m_KeywordIndices[1], 4);
}

TEST_F(SerializedPassTest, UnusedSlotsAreSkipped)
{
    SerializedPass pass;
    // The program is placed directly in the slot without setting bit 3 of m_ProgramMask, so "X"
    // must not reach the table.
    pass.m_Programs[3].m_SubPrograms.emplace_back().AddVectorParam("X", 0, 1, 0, 4);
    // Shows that the table is cleared even when no slot is visited.
    pass.m_NameIndices[core::string("stale")] = 0;
    pass.BuildNameIndices();
    EXPECT_TRUE(pass.m_NameIndices.empty());
}

TEST_F(SerializedPassTest, RestoreNamesAndKeywordsWhateverTheWritersIndices)
{
    SerializedPass pass;
    SerializedSubProgram& subProgram = AddSubProgram(pass, 1);
    // Records start with empty names, so any name found later must have come from the table.
    subProgram.AddVectorParam("", 0, 1, 0, 4);
    subProgram.AddConstantBuffer("", 16);
    subProgram.AddStructParam("", 0, 1, 16);
    subProgram.m_ConstantBuffers[0].m_StructParams[0].m_VectorMembers.emplace_back();
    subProgram.AddUAVParam("kept", 0, 0);
    // The numbers are out of order and skip 0 and 6; restoring may rely only on the mapping
    // itself.
    pass.m_NameIndices = {{"_Color", 7}, {"CB", 1}, {"S", 2}, {"member", 3}, {"INSTANCING_ON", 4}, {"_MY_KEYWORD", 5}};
    subProgram.m_VectorParams[0].m_NameIndex = 7;
    subProgram.m_ConstantBuffers[0].m_NameIndex = 1;
    subProgram.m_ConstantBuffers[0].m_StructParams[0].m_NameIndex = 2;
    subProgram.m_ConstantBuffers[0].m_StructParams[0].m_VectorMembers[0].m_NameIndex = 3;
    subProgram.m_UAVParams[0].m_NameIndex = 40; // not in the table: keeps its name
    // 99 is not in the table and is skipped without stopping the loop, so 5 is still restored.
    subProgram.m_KeywordIndices = {4, 99, 5};
    // A leftover that the restore has to clear; the count of 2 below would otherwise be 3.
    subProgram.m_KeywordSet.Enable(3);

    pass.RestoreNames();
    EXPECT_EQ(subProgram.m_VectorParams[0].m_Name, "_Color");
    EXPECT_EQ(subProgram.m_ConstantBuffers[0].m_Name, "CB");
    EXPECT_EQ(subProgram.m_ConstantBuffers[0].m_StructParams[0].m_Name, "S");
    EXPECT_EQ(subProgram.m_ConstantBuffers[0].m_StructParams[0].m_VectorMembers[0].m_Name, "member");
    EXPECT_EQ(subProgram.m_UAVParams[0].m_Name, "kept");
    EXPECT_EQ(subProgram.m_KeywordSet.CountEnabled(), 2);
    // "INSTANCING_ON" has the fixed registry index 25, whatever number the table gave it.
    EXPECT_TRUE(subProgram.m_KeywordSet.IsEnabled(25));
    EXPECT_TRUE(subProgram.m_KeywordSet.IsEnabled(ShaderKeywordRegistry::GetOrCreate("_MY_KEYWORD")));
    // Restoring only reads the table; unknown numbers add nothing to it.
    EXPECT_EQ(pass.m_NameIndices.size(), 6u);
}

TEST_F(SerializedPassTest, BuildThenRestoreRoundTrip)
{
    SerializedPass pass;
    SerializedSubProgram& subProgram = AddSubProgram(pass, 2);
    subProgram.AddMatrixParam("M", 0, 1, 0, 4);
    subProgram.AddConstantBufferBinding("CB", 0);
    subProgram.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreate("_NORMALMAP"));
    pass.BuildNameIndices();
    // Copied before the reset below, so that the restored set is compared with the one that was
    // numbered.
    ShaderKeywordSet written = subProgram.m_KeywordSet;
    subProgram.m_MatrixParams[0].m_Name.clear();
    subProgram.m_ConstantBufferBindings[0].m_Name.clear();
    subProgram.m_KeywordSet.Reset();
    pass.RestoreNames();
    EXPECT_EQ(subProgram.m_MatrixParams[0].m_Name, "M");
    EXPECT_EQ(subProgram.m_ConstantBufferBindings[0].m_Name, "CB");
    EXPECT_EQ(subProgram.m_KeywordSet, written);
}

TEST_F(SerializedPassTest, PassTypeFromLightModeTag)
{
    SerializedTagMap tags;
    // With no LightMode tag, the type passed in comes back unchanged.
    EXPECT_EQ(GetPassTypeFromTags(6, tags), 6);
    struct Case { const char* value; int type; };
    // The mixed spellings show that case does not matter, and an unrecognized value gives 13
    // instead of the fallback 6.
    const Case cases[] = {{"FORWARDBASE", 4}, {"ForwardAdd", 5}, {"ALWAYS", 0}, {"Vertex", 1}, {"ShadowCaster", 8},
                          {"SRPDEFAULTUNLIT", 14}, {"MyCustomPass", 13}};
    for (const Case& c : cases)
    {
        tags.m_Tags[ShaderTag::GetTagID("LightMode")] = ShaderTag::GetTagID(c.value);
        EXPECT_EQ(GetPassTypeFromTags(6, tags), c.type) << c.value;
    }
}

TEST_F(SerializedPassTest, TagRegistryFixedIds)
{
    EXPECT_EQ(ShaderTag::GetTagID("").id, 0);
    EXPECT_EQ(ShaderTag::GetTagName(ShaderTagID{0}), "");
    EXPECT_EQ(ShaderTag::GetTagID("lightmode").id, 1);
    // The lookup ignores case, but the registry returns the spelling it was registered with.
    EXPECT_EQ(ShaderTag::GetTagName(ShaderTagID{1}), "LIGHTMODE");
    EXPECT_EQ(ShaderTag::GetTagID("RenderPipeline").id, 17);
    EXPECT_EQ(ShaderTag::GetPassTypeTag(4).id, 19);
    EXPECT_EQ(ShaderTag::GetPassTypeTag(1).id, 4);
    EXPECT_EQ(ShaderTag::GetPassTypeTag(14).id, 27);
    // The first tag outside the fixed ones takes the next id after 27, which holds only in a
    // freshly initialized registry.
    EXPECT_EQ(ShaderTag::GetTagID("Opaque").id, 28);
    // An id that was never handed out yields a placeholder text.
    EXPECT_EQ(ShaderTag::GetTagName(ShaderTagID{500}), "<unknown tag>");
}
}
