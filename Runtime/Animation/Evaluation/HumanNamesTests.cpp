/*
 * Checks the curve vocabulary in both directions and the constant tables beside it. The fixture
 * builds the vocabulary before a test and releases it afterwards, so its tests do not depend on
 * one another. Expected hashes come from zlib, which ties the lookup to the standard CRC-32
 * instead of to the engine's own routine.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <string>

#include "Runtime/Animation/Evaluation/HumanNames.h"

using namespace kolvex::human;

namespace
{
uint32_t ZlibCrc(const char* text)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

class HumanNames : public ::testing::Test
{
protected:
    void SetUp() override { BuildHumanCurveNameTable(); }
    void TearDown() override { ReleaseHumanCurveNameTable(); }
};
}

TEST_F(HumanNames, VocabularyOrderAndLookupByHash)
{
    struct Case
    {
        int32_t index;
        const char* name;
    };
    // The cases sit mostly at the edges of the vocabulary's blocks, so a block that grows, shrinks
    // or moves shifts at least one of them.
    const Case cases[] = {
        {0, "MotionT.x"}, {6, "MotionQ.w"}, {13, "RootQ.w"}, {14, "LeftFootT.x"}, {41, "RightHandQ.w"},
        {42, "Spine Front-Back"}, {96, "Right Hand In-Out"}, {97, "LeftHand.Thumb.1 Stretched"},
        {116, "LeftHand.Little.3 Stretched"}, {117, "RightHand.Thumb.1 Stretched"}, {137, "SpineTDOF.x"},
        {161, "LeftToesTDOF.x"}, {199, "RightHandTDOF.z"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(GetHumanCurveName(c.index), nullptr);
        EXPECT_STREQ(GetHumanCurveName(c.index), c.name);
        EXPECT_EQ(FindHumanCurveIndex(ZlibCrc(c.name)), c.index);
    }
    // "Hips" is a bone name but not a curve name, so its hash must miss.
    EXPECT_EQ(FindHumanCurveIndex(ZlibCrc("Hips")), -1);
    EXPECT_EQ(GetHumanCurveName(200), nullptr);
    EXPECT_EQ(GetHumanCurveName(-1), nullptr);

    // Every name distinct, every hash distinct, every name found at its own index.
    std::set<std::string> names;
    // Distinct hashes matter because the lookup returns the first match; a collision would hide
    // one of the two names.
    std::set<uint32_t> hashes;
    for (int32_t i = 0; i < kHumanCurveCount; ++i)
    {
        names.insert(GetHumanCurveName(i));
        hashes.insert(ZlibCrc(GetHumanCurveName(i)));
        EXPECT_EQ(FindHumanCurveIndex(ZlibCrc(GetHumanCurveName(i))), i);
    }
    EXPECT_EQ(names.size(), 200u);
    EXPECT_EQ(hashes.size(), 200u);
}

TEST_F(HumanNames, ReleasedTableFindsNothing)
{
    const uint32_t hash = ZlibCrc("RootQ.w");
    // TearDown releases a second time, which merely swaps one empty vector for another.
    ReleaseHumanCurveNameTable();
    EXPECT_EQ(GetHumanCurveName(13), nullptr);
    EXPECT_EQ(FindHumanCurveIndex(hash), -1);
}

// Uses no fixture, because these tables are compile-time constants and need no build.
TEST(HumanTables, BonesMusclesSlotsMassesAndGoals)
{
    EXPECT_STREQ(GetHumanBoneName(kUpperChest), "UpperChest");
    EXPECT_STREQ(GetHumanBoneName(kJaw), "Jaw");
    EXPECT_STREQ(GetMuscleName(0), "Spine Front-Back");
    EXPECT_STREQ(GetMuscleName(54), "Right Hand In-Out");

    struct Slot
    {
        int32_t slot;
        int32_t bone;
    };
    for (Slot s : {Slot{0, kSpine}, Slot{8, kLeftToes}, Slot{13, kLeftShoulder}, Slot{20, kRightHand}, Slot{21, -1}, Slot{-1, -1}})
        EXPECT_EQ(GetTDoFBone(s.slot), s.bone) << s.slot;

    float sum = 0;
    for (float mass : kBoneMass)
        sum += mass;
    EXPECT_FLOAT_EQ(sum, 82.5f);

    uint32_t bits;
    const float component = GetGoalOrientationOffset(2).x;
    // Comparing bits pins the exact stored float, where a tolerance would accept a neighbouring
    // value.
    std::memcpy(&bits, &component, 4);
    EXPECT_EQ(bits, 0x3F3504F7u);
    EXPECT_EQ(GetGoalOrientationOffset(0), Quaternionf(0.5f, -0.5f, 0.5f, 0.5f));
    EXPECT_EQ(GetGoalOrientationOffset(3).w, component);
    EXPECT_EQ(kGoalBones[3][2], kRightLowerArm);
}
