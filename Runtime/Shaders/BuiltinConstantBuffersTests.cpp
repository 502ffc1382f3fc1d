/*
 * Checks the layout tables, the per-draw checker and the stereo buffer classification with
 * hand-made parameters. Names are interned to ids on the way in and the checker turns them back
 * into strings, so tests that use ids clean up the name registry at the end. The fixture starts
 * each test with an initialised checker, and tests with several cases initialise it again because
 * a failure sticks.
 */
#include "Runtime/Shaders/BuiltinConstantBuffers.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// The defaults describe a float 4x4 matrix; a vector parameter needs rows set to 1.
PerDrawParam Param(const char* name, int offset, int rows = 4, int type = 0, int columns = 4)
{
    PerDrawParam param;
    param.name = GetPropertyNameID(name);
    param.offset = offset;
    param.type = type;
    param.rowCount = rows;
    param.columnCount = columns;
    return param;
}

class PerDrawLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { checker.Init(); }
    void TearDown() override { FastPropertyName::CleanupRegistry(); }
    PerDrawLayoutChecker checker;
};

TEST(PerDrawGroups, SizesAndNames)
{
    // Rows times 16 from the table: the first group is (4 + 4 + 1 + 1 + 1) * 16 = 176.
    const int expected[kPerDrawGroupCount] = {176, 32, 112, 112, 16, 144, 16, 16, 48};
    for (int group = 0; group < kPerDrawGroupCount; ++group)
        EXPECT_EQ(GetPerDrawGroupSize(group), expected[group]) << group;
    EXPECT_EQ(GetPerDrawTotalSize(), 672);
    EXPECT_TRUE(IsBuiltinPerDrawName("nuvro_SHC"));
    EXPECT_TRUE(IsBuiltinPerDrawName("nuvro_4LightIndices1"));
    EXPECT_FALSE(IsBuiltinPerDrawName("nuvro_shc"));
    PerDrawBufferLayout layout;
    // Given a nonzero mask first so that the reset shows; groupOffsets has no initial values until
    // ResetGroupOffsets fills it.
    layout.groupMask = 5;
    ResetGroupOffsets(layout);
    EXPECT_EQ(layout.groupMask, 0u);
    for (int32_t offset : layout.groupOffsets)
        EXPECT_EQ(offset, -1);
}

TEST_F(PerDrawLayoutTest, GroupAtStartAndShifted)
{
    struct Case { int first; int second; int size; int base; };
    // In the second case nuvro_WorldToObject starts at 80 and belongs 64 bytes into its group, so
    // the base is 16, the same as nuvro_ObjectToWorld gives.
    const Case cases[] = {{0, 64, 176, 0}, {16, 80, 192, 16}};
    for (const Case& c : cases)
    {
        checker.Init();
        checker.SetBufferSize(c.size);
        checker.AddParam(Param("nuvro_ObjectToWorld", c.first));
        checker.AddParam(Param("nuvro_WorldToObject", c.second));
        checker.AddParam(Param("_MyColor", 8, 1)); // not built-in: not checked
        EXPECT_EQ(checker.GetStatus(), 0u);
        EXPECT_EQ(checker.GetGroupMask(), 1u);
        int32_t offsets[kPerDrawGroupOffsetCount];
        ASSERT_TRUE(checker.ComputeGroupOffsets(offsets));
        EXPECT_EQ(offsets[0], c.base);
        EXPECT_EQ(offsets[1], -1);
    }
}

TEST_F(PerDrawLayoutTest, StatusCodes)
{
    struct Case { const char* what; PerDrawParam param; uint32_t status; };
    // Each case passes the checks that come before the one it targets. nuvro_WorldToObject at 128
    // is aligned, but 128 + 64 = 192 exceeds the 176 bytes set below.
    const Case cases[] = {
        {"integer built-in", Param("nuvro_LODFade", 128, 1, 1), kPerDrawLayoutNotFloat},
        {"row count", Param("nuvro_ObjectToWorld", 0, 3), kPerDrawLayoutWrongShape},
        {"two columns", Param("nuvro_LODFade", 128, 1, 0, 2), kPerDrawLayoutWrongShape},
        {"misaligned", Param("nuvro_ObjectToWorld", 8), kPerDrawLayoutMisaligned},
        {"beyond the buffer", Param("nuvro_WorldToObject", 128), kPerDrawLayoutBeyondBuffer},
        {"unknown type", Param("_Anything", 0, 1, 3), kPerDrawLayoutBadType},
    };
    for (const Case& c : cases)
    {
        checker.Init();
        checker.SetBufferSize(176);
        checker.AddParam(c.param);
        EXPECT_EQ(checker.GetStatus(), c.status) << c.what;
        EXPECT_EQ(checker.GetStatusName(), FastPropertyName::GetName(c.param.name)) << c.what;
        // Once failed, later parameters change nothing.
        checker.AddParam(Param("nuvro_ObjectToWorld", 0));
        // nuvro_ObjectToWorld at 0 is valid and would have set bit 0 on a fresh checker.
        EXPECT_EQ(checker.GetGroupMask(), 0u) << c.what;
    }
    checker.Init();
    checker.SetBufferSize(176);
    checker.SetBufferSize(176);
    EXPECT_EQ(checker.GetStatus(), 0u);
    checker.SetBufferSize(192);
    EXPECT_EQ(checker.GetStatus(), uint32_t(kPerDrawLayoutSizeMismatch));
    // A size mismatch concerns the whole buffer, so no parameter is named.
    EXPECT_EQ(checker.GetStatusName(), "");
}

TEST_F(PerDrawLayoutTest, ProgramsOfAPassMustAgreeOnRows)
{
    checker.SetBufferSize(256);
    checker.AddParam(Param("nuvro_ObjectToWorld", 0));
    checker.AddParam(Param("nuvro_ObjectToWorld", 0)); // the next program, same place
    EXPECT_EQ(checker.GetStatus(), 0u);
    // Offset 32 is row 2, already held by the third row of nuvro_ObjectToWorld.
    checker.AddParam(Param("nuvro_LightmapST", 32, 1));
    EXPECT_EQ(checker.GetStatus(), uint32_t(kPerDrawLayoutRowConflict));
    EXPECT_EQ(checker.GetStatusName(), "nuvro_LightmapST");
}

TEST_F(PerDrawLayoutTest, SplitOrNegativeGroupsFail)
{
    checker.SetBufferSize(512);
    checker.AddParam(Param("nuvro_ObjectToWorld", 0));
    checker.AddParam(Param("nuvro_LODFade", 160, 1)); // expected at 128 after ObjectToWorld at 0
    checker.AddParam(Param("nuvro_SHAr", 256, 1));
    checker.AddParam(Param("nuvro_SHAg", 272, 1));
    // A split group goes unnoticed while parameters are added, since no row is claimed twice; only
    // ComputeGroupOffsets finds that 160 - 128 = 32 differs from 0.
    EXPECT_EQ(checker.GetStatus(), 0u);
    EXPECT_EQ(checker.GetGroupMask(), 0x5u);
    int32_t offsets[kPerDrawGroupOffsetCount];
    EXPECT_FALSE(checker.ComputeGroupOffsets(offsets));

    checker.Init();
    checker.SetBufferSize(512);
    checker.AddParam(Param("nuvro_WorldToObject", 0)); // its group would start at -64
    EXPECT_FALSE(checker.ComputeGroupOffsets(offsets));

    checker.Init();
    checker.SetBufferSize(4096);
    checker.AddParam(Param("nuvro_ObjectToWorld", 1024)); // rows past 64 are not tracked
    EXPECT_EQ(checker.GetStatus(), 0u);
    EXPECT_EQ(checker.GetGroupMask(), 0u);
}

TEST(StereoConstantBuffers, KeysAndSizeCheck)
{
    // Called here so that the keys and the ids looked up below come from the same state of the
    // name registry.
    InitializeStereoConstantBufferKeys();
    int32_t eyeIndex = GetPropertyNameID("NuvroStereoEyeIndex");
    EXPECT_EQ(GetStereoConstantBufferKey(kStereoEyeIndex), (uint64_t(16) << 32) | uint32_t(eyeIndex));
    EXPECT_EQ(GetStereoConstantBufferKey(kStereoGlobals) >> 32, 1088u);
    EXPECT_EQ(GetStereoConstantBufferKey(kStereoEyeIndicesLeftRight) >> 32, 32u);

    LogCapture capture;
    EXPECT_EQ(ClassifyStereoConstantBuffer(eyeIndex, 16, "Hidden/Test", 5), int(kConstantBufferKindBuiltinStereo));
    EXPECT_TRUE(capture.Records().empty());
    // A null shader name must still give a readable message, and the wrong size makes the buffer
    // ordinary.
    EXPECT_EQ(ClassifyStereoConstantBuffer(eyeIndex, 32, nullptr, 5), int(kConstantBufferKindOrdinary));
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message,
              "Expected size of NuvroStereoEyeIndex constant buffer is 16, but found 32 in shader '<unknown shader>'. Stereo rendering may not work.");
    EXPECT_EQ(capture.Records()[0].instanceID, 5);
    EXPECT_EQ(capture.Records()[0].type, kLogTypeWarning);
    // The left/right variants are not checked.
    capture.Clear();
    // 48 is not the table's 16, so a warning would appear if this buffer were among the checked
    // ones.
    EXPECT_EQ(ClassifyStereoConstantBuffer(GetPropertyNameID("NuvroEyeIndex_Left"), 48, "S", 0), int(kConstantBufferKindOrdinary));
    EXPECT_TRUE(capture.Records().empty());
    // There is no fixture here, so the registry is cleaned by hand.
    FastPropertyName::CleanupRegistry();
}
}
