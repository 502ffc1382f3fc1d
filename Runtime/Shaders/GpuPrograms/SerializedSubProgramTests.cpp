/*
 * Checks where each Add call puts its record, and which defaults a new record carries. The routing
 * tests build one sub-program through a sequence of calls and then inspect all the lists involved,
 * because the same name can land in a different place depending on the buffers and structures
 * added before it.
 */
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"

#include <gtest/gtest.h>

namespace
{
TEST(SerializedSubProgram, NewRecordDefaults)
{
    SerializedSubProgram subProgram;
    EXPECT_EQ(subProgram.m_BlobIndex, 0xFFFFFFFFu);
    // The checks use "at least" because the constructor asks for a minimum capacity and the array
    // may hold more.
    EXPECT_GE(subProgram.m_VectorParams.capacity(), 8u);
    EXPECT_GE(subProgram.m_MatrixParams.capacity(), 4u);
    EXPECT_GE(subProgram.m_TextureParams.capacity(), 4u);
    EXPECT_EQ(SerializedTextureProperty().m_TexDim, 1);
}

TEST(SerializedSubProgram, LooseParametersBeforeAnyConstantBuffer)
{
    SerializedSubProgram subProgram;
    subProgram.AddVectorParam("_Color", 0, 1, 0, 4);
    // The dot has no effect here: without a constant buffer there is no structure to search, so
    // the full name is kept.
    subProgram.AddVectorParam("a.b", 16, 1, 0, 4);
    subProgram.AddStructParam("L", 0, 1, 32); // dropped: no constant buffer yet
    // Structure "L" was dropped by the call above, so "L.m" stays a loose matrix with its whole
    // name.
    subProgram.AddMatrixParam("L.m", 32, 1, 0, 4);
    ASSERT_EQ(subProgram.m_VectorParams.size(), 2u);
    EXPECT_EQ(subProgram.m_VectorParams[0].m_Name, "_Color");
    EXPECT_EQ(subProgram.m_VectorParams[1].m_Name, "a.b");
    EXPECT_EQ(subProgram.m_VectorParams[1].m_Index, 16);
    // The Add calls fill in the name but leave the name-table index at its default.
    EXPECT_EQ(subProgram.m_VectorParams[1].m_NameIndex, -1);
    ASSERT_EQ(subProgram.m_MatrixParams.size(), 1u);
    EXPECT_EQ(subProgram.m_MatrixParams[0].m_Name, "L.m");
    EXPECT_EQ(subProgram.m_MatrixParams[0].m_RowCount, 4);
    EXPECT_TRUE(subProgram.m_ConstantBuffers.empty());
}

TEST(SerializedSubProgram, RoutingIntoConstantBuffersAndStructures)
{
    SerializedSubProgram subProgram;
    subProgram.AddConstantBuffer("CB0", 64);
    subProgram.AddStructParam("L", 0, 2, 32);
    // A second structure with the same name: the search runs from the front, so "L.color" below
    // must go to the first and leave this one empty.
    subProgram.AddStructParam("L", 64, 1, 16);
    subProgram.AddStructParam("A", 96, 1, 16);
    subProgram.AddVectorParam("L.color", 0, 1, 0, 4);
    // No structure is called "Other", so the vector goes to the buffer itself under its full name.
    subProgram.AddVectorParam("Other.x", 16, 1, 0, 4);
    subProgram.AddMatrixParam("M", 32, 1, 0, 4);
    // Split at the first dot only, which leaves "b.c" as the member name.
    subProgram.AddMatrixParam("A.b.c", 96, 1, 0, 4);
    subProgram.AddVectorParam("LL.x", 48, 1, 0, 4); // prefix must match the whole structure name

    ASSERT_EQ(subProgram.m_ConstantBuffers.size(), 1u);
    const ConstantBuffer& buffer = subProgram.m_ConstantBuffers[0];
    EXPECT_EQ(buffer.m_Name, "CB0");
    EXPECT_EQ(buffer.m_Size, 64);
    ASSERT_EQ(buffer.m_StructParams.size(), 3u);
    ASSERT_EQ(buffer.m_StructParams[0].m_VectorMembers.size(), 1u);
    EXPECT_EQ(buffer.m_StructParams[0].m_VectorMembers[0].m_Name, "color");
    EXPECT_TRUE(buffer.m_StructParams[1].m_VectorMembers.empty());
    ASSERT_EQ(buffer.m_StructParams[2].m_MatrixMembers.size(), 1u);
    EXPECT_EQ(buffer.m_StructParams[2].m_MatrixMembers[0].m_Name, "b.c");
    ASSERT_EQ(buffer.m_VectorParams.size(), 2u);
    EXPECT_EQ(buffer.m_VectorParams[0].m_Name, "Other.x");
    EXPECT_EQ(buffer.m_VectorParams[1].m_Name, "LL.x");
    ASSERT_EQ(buffer.m_MatrixParams.size(), 1u);
    EXPECT_EQ(buffer.m_MatrixParams[0].m_Name, "M");
    EXPECT_TRUE(subProgram.m_VectorParams.empty());

    // A later constant buffer becomes the current one.
    subProgram.AddConstantBuffer("CB1", 16);
    // Structure "L" belongs to CB0 and only the current buffer is searched, so the name stays
    // whole and the vector goes into CB1.
    subProgram.AddVectorParam("L.color", 0, 1, 0, 4);
    EXPECT_EQ(subProgram.m_ConstantBuffers[1].m_VectorParams.size(), 1u);
    EXPECT_EQ(subProgram.m_ConstantBuffers[1].m_VectorParams[0].m_Name, "L.color");
}

TEST(SerializedSubProgram, OtherLists)
{
    SerializedSubProgram subProgram;
    subProgram.AddTextureParam("_MainTex", 2, 3, true, 4);
    subProgram.AddBufferParam("_Buffer", 5);
    subProgram.AddConstantBufferBinding("CB", 1);
    subProgram.AddUAVParam("_Out", 1, 7);
    // The sampler value comes first and the bind point second, the reverse of their order in a
    // blob entry.
    subProgram.AddSampler(3, 7);
    ASSERT_EQ(subProgram.m_TextureParams.size(), 1u);
    EXPECT_EQ(subProgram.m_TextureParams[0].m_SamplerIndex, 3);
    EXPECT_TRUE(subProgram.m_TextureParams[0].m_MultiSampled);
    EXPECT_EQ(subProgram.m_TextureParams[0].m_Dim, 4);
    EXPECT_EQ(subProgram.m_BufferParams[0].m_Index, 5);
    EXPECT_EQ(subProgram.m_BufferParams[0].m_NameIndex, -1);
    EXPECT_EQ(subProgram.m_ConstantBufferBindings[0].m_Name, "CB");
    EXPECT_EQ(subProgram.m_UAVParams[0].m_OriginalIndex, 7);
    ASSERT_EQ(subProgram.m_Samplers.size(), 1u);
    EXPECT_EQ(subProgram.m_Samplers[0].sampler, 3u);
    EXPECT_EQ(subProgram.m_Samplers[0].bindPoint, 7);
}
}
