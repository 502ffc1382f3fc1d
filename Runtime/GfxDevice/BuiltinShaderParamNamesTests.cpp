/*
 * Checks the built-in name tables from outside, through lookups by name, array sizes and names by
 * index. The fixture builds the tables before each of its tests and frees them afterwards, so Init
 * also has to work again after a Cleanup. The expected numbers are written out literally, so a
 * name inserted in the middle of a group shows up as a failure here.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace
{
class BuiltinNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { InitBuiltinShaderParamNames(); }
    void TearDown() override { CleanupBuiltinShaderParamNames(); }
};
}

TEST_F(BuiltinNamesTest, NamesAliasesAndArraysResolve)
{
    struct Case
    {
        // The group's lookup function, so one loop can cover all four groups.
        bool (*find)(const char*, int*);
        const char* name;
        int index;
    };
    // The entries near or at the end of a group, such as 120 and 24, catch a shift anywhere before
    // them.
    const Case cases[] = {
        {&FindBuiltinVectorParam, "nuvro_LightColor", 0},
        {&FindBuiltinVectorParam, "nuvro_LightColor0", 0},
        {&FindBuiltinVectorParam, "glstate_light3_spotDirection", 19},
        {&FindBuiltinVectorParam, "nuvro_HalfStereoSeparation", 120},
        {&FindBuiltinVectorParam, "nuvro_CameraWorldClipPlanes", 90},
        {&FindBuiltinCameraMatrixParam, "_World2Shadow3", 9},
        {&FindBuiltinCameraMatrixParam, "nuvro_World2Shadow3", 9},
        {&FindBuiltinCameraMatrixParam, "nuvro_WorldToShadow", 6},
        {&FindBuiltinCameraMatrixParam, "_LightMatrix0", 15},
        {&FindBuiltinMatrixParam, "_Object2World", 0},
        {&FindBuiltinMatrixParam, "_World2Object", 1},
        {&FindBuiltinMatrixParam, "nuvro_MatrixVP", 5},
        {&FindBuiltinTextureName, "bump", 9},
        {&FindBuiltinTextureName, "nuvro_ProbeVolumeSH", 24},
    };
    for (const Case& c : cases)
    {
        // Starts at -1, which is no valid index, so a lookup that succeeds without writing its
        // result fails the comparison.
        int index = -1;
        EXPECT_TRUE(c.find(c.name, &index)) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    EXPECT_FALSE(FindBuiltinVectorParam("NUVRO_LIGHTCOLOR0", nullptr)) << "case matters";
    EXPECT_FALSE(FindBuiltinMatrixParam("nuvro_LightColor0", nullptr)) << "groups are separate";
    EXPECT_FALSE(FindBuiltinTextureName(nullptr, nullptr));
}

TEST_F(BuiltinNamesTest, ArraySizes)
{
    EXPECT_EQ(GetBuiltinVectorArraySize(0), 8);
    // Only the first element carries the array's size; the second one counts as a single vector.
    EXPECT_EQ(GetBuiltinVectorArraySize(1), 1);
    EXPECT_EQ(GetBuiltinVectorArraySize(48), 4);
    EXPECT_EQ(GetBuiltinVectorArraySize(90), 6);
    EXPECT_EQ(GetBuiltinCameraMatrixArraySize(6), 4);
    EXPECT_EQ(GetBuiltinCameraMatrixArraySize(7), 1);
    // 121 is one past the last vector index.
    EXPECT_EQ(GetBuiltinVectorArraySize(121), 0);
}

// Uses no fixture, because index-to-name needs no Init.
TEST(BuiltinNames, IndexToName)
{
    EXPECT_STREQ(GetBuiltinTextureName(9), "bump");
    EXPECT_STREQ(GetBuiltinTextureName(25), "<noninit>");
    EXPECT_STREQ(GetBuiltinTextureName(-1), "<noninit>");
    EXPECT_STREQ(GetBuiltinMatrixParamName(4), "glstate_matrix_projection");
    EXPECT_STREQ(GetBuiltinMatrixParamName(6), "<noninit>");
    EXPECT_STREQ(GetBuiltinVectorParamName(120), "nuvro_HalfStereoSeparation");
    EXPECT_STREQ(GetBuiltinCameraMatrixParamName(20), "nuvro_MatrixPreviousMI");
    EXPECT_STREQ(GetBuiltinCameraMatrixParamName(21), "<noninit>");
}
