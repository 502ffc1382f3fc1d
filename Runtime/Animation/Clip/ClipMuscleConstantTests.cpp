/*
 * Checks that a clip muscle constant survives being stored and read back, as a plain stream and
 * through a type tree, and that data marked with older versions is converted. FilledConstant makes
 * a constant with recognisable values, Write turns it into bytes, and ExpectSameStoredValues
 * compares what came back. StoredConstant pairs such bytes with a type tree whose version numbers
 * can be altered, so the current writer can stand in for old data. Some tests edit the bytes or
 * the tree directly and so depend on the exact layout that the writer produces.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Clip/ClipMuscleConstantTransfer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

using namespace kolvex;

namespace
{
// A constant whose every stored value is distinct, with a Clip and value arrays.
ClipMuscleConstant* FilledConstant(memory::ChainedAllocator& allocator)
{
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    // One running counter feeds the pose fields, so a field read from the wrong place shows up as
    // a different number. The values are small whole numbers that a float holds exactly, which is
    // why the comparisons need no tolerance.
    float next = 1.0f;
    for (HumanGoal& goal : constant->m_DeltaPose.m_GoalArray)
    {
        goal.m_WeightT = next++;
        goal.m_HintT = float4{next++, next++, next++, 0};
    }
    for (float& value : constant->m_DeltaPose.m_DoFArray)
        value = next++;
    for (float4& value : constant->m_DeltaPose.m_TDoFArray)
        value = float4{next++, next++, next++, 0};
    for (float& value : constant->m_DeltaPose.m_LeftHandPose.m_DoFArray)
        value = next++;
    for (float& value : constant->m_DeltaPose.m_RightHandPose.m_DoFArray)
        value = next++;
    // Values from 1000 upward make the array easy to find in the written bytes: a count of 200
    // followed by 1000. The test for surplus entries searches for that pair.
    for (int i = 0; i < kBuiltinBindingCount; ++i)
        constant->m_IndexArray[i] = 1000 + i;
    constant->m_StopX.t = float4{1, 2, 3, 0};
    constant->m_StartTime = 0.5f;
    constant->m_StopTime = 2.5f;
    constant->m_LoopTime = true;
    constant->m_HeightFromFeet = true;

    // The Clip and its arrays live in the allocator's memory, so the returned constant must not be
    // used after the allocator is gone.
    Clip* clip = new (allocator.Allocate(sizeof(Clip), alignof(Clip))) Clip();
    constant->m_Clip.Set(clip);
    uint32_t* words = static_cast<uint32_t*>(allocator.Allocate(3 * sizeof(uint32_t), 4));
    words[0] = 7, words[1] = 8, words[2] = 9;
    clip->m_StreamedClip.data.m_Count = 3;
    clip->m_StreamedClip.data.m_Data.Set(words);
    clip->m_StreamedClip.curveCount = 1;
    float* constants = static_cast<float*>(allocator.Allocate(2 * sizeof(float), 4));
    constants[0] = 0.25f, constants[1] = 0.75f;
    clip->m_ConstantClip.data.m_Count = 2;
    clip->m_ConstantClip.data.m_Data.Set(constants);
    ValueDelta* deltas = static_cast<ValueDelta*>(allocator.Allocate(2 * sizeof(ValueDelta), 4));
    deltas[0] = {1, 2}, deltas[1] = {3, 4};
    constant->m_ValueArrayDelta.m_Count = 2;
    constant->m_ValueArrayDelta.m_Data.Set(deltas);
    return constant;
}

std::vector<uint8_t> Write(const ClipMuscleConstant& constant)
{
    StreamWriteTransfer writer;
    WriteClipMuscleConstant(writer, constant);
    return std::vector<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

void ExpectSameStoredValues(const ClipMuscleConstant& a, const ClipMuscleConstant& b)
{
    EXPECT_EQ(0, std::memcmp(&a.m_DeltaPose.m_DoFArray, &b.m_DeltaPose.m_DoFArray, sizeof(a.m_DeltaPose.m_DoFArray)));
    // A translation is stored as three floats, so the fourth component is not part of the stored
    // form. A memcmp over the float4 array would compare it too.
    for (int i = 0; i < kHumanTDoFCount; ++i)
        EXPECT_EQ(a.m_DeltaPose.m_TDoFArray[i].z, b.m_DeltaPose.m_TDoFArray[i].z) << i;
    for (int i = 0; i < kHumanGoalCount; ++i)
        EXPECT_EQ(a.m_DeltaPose.m_GoalArray[i].m_HintT.y, b.m_DeltaPose.m_GoalArray[i].m_HintT.y) << i;
    EXPECT_EQ(0, std::memcmp(a.m_DeltaPose.m_LeftHandPose.m_DoFArray, b.m_DeltaPose.m_LeftHandPose.m_DoFArray, sizeof(float) * kHandDoFCount));
    EXPECT_EQ(0, std::memcmp(a.m_DeltaPose.m_RightHandPose.m_DoFArray, b.m_DeltaPose.m_RightHandPose.m_DoFArray, sizeof(float) * kHandDoFCount));
    EXPECT_EQ(0, std::memcmp(a.m_IndexArray, b.m_IndexArray, sizeof(a.m_IndexArray)));
    EXPECT_EQ(a.m_StopX.t, b.m_StopX.t);
    EXPECT_EQ(a.m_StopTime, b.m_StopTime);
    EXPECT_EQ(a.m_LoopTime, b.m_LoopTime);
    EXPECT_EQ(a.m_HeightFromFeet, b.m_HeightFromFeet);
    EXPECT_EQ(a.m_StartAtOrigin, b.m_StartAtOrigin);
    // The counts are asserted first because the loop indexes both arrays by the count of a. A
    // failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_EQ(a.m_ValueArrayDelta.size(), b.m_ValueArrayDelta.size());
    for (uint32_t i = 0; i < a.m_ValueArrayDelta.size(); ++i)
        EXPECT_EQ(a.m_ValueArrayDelta[i].m_Stop, b.m_ValueArrayDelta[i].m_Stop);
    ASSERT_NE(nullptr, b.m_Clip.Get());
    const Clip* clipA = a.m_Clip.Get();
    const Clip* clipB = b.m_Clip.Get();
    ASSERT_EQ(clipA->m_StreamedClip.data.size(), clipB->m_StreamedClip.data.size());
    for (uint32_t i = 0; i < clipA->m_StreamedClip.data.size(); ++i)
        EXPECT_EQ(clipA->m_StreamedClip.data[i], clipB->m_StreamedClip.data[i]);
    EXPECT_EQ(clipA->m_StreamedClip.curveCount, clipB->m_StreamedClip.curveCount);
    // The count 2 and the value 0.75 come from FilledConstant, so this helper suits constants made
    // there and not arbitrary ones.
    ASSERT_EQ(2u, clipB->m_ConstantClip.data.size());
    EXPECT_EQ(0.75f, clipB->m_ConstantClip.data[1]);
}

// The stored type tree and bytes of a constant, with the constant's version replaced.
struct StoredConstant
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;

    StoredConstant(const ClipMuscleConstant& constant, int version)
    {
        TypeTreeTransfer builder(tree, 0);
        BuildClipMuscleConstantTypeTree(builder, "Base", constant);
        // Just the version number changes; the nodes and the bytes keep the current layout.
        // Reading then runs the conversions for that version on fields that are otherwise where a
        // current reader looks for them.
        tree.GetNode(tree.Root()).m_Version = uint16_t(version);
        std::vector<uint8_t> written = Write(constant);
        bytes.assign(written.data(), written.data() + written.size());
    }
    void Read(ClipMuscleConstant& constant, memory::RuntimeBaseAllocator& allocator)
    {
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
        ReadClipMuscleConstantChecked(transfer, "Base", constant, allocator);
        // The checked read returns no result, so running past the end has to be asked of the
        // cached reader.
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        transfer.GetCachedReader().End();
    }
};
} // namespace

TEST(ClipMuscleConstant, NewConstantsHoldTheirDefaults)
{
    ClipMuscleConstant constant;
    EXPECT_EQ(1.0f, constant.m_StopTime - constant.m_StartTime);
    // An entry of -1 means that the clip has no such curve.
    for (int32_t index : constant.m_IndexArray)
        EXPECT_EQ(-1, index);
    EXPECT_TRUE(constant.m_StartAtOrigin);
    EXPECT_TRUE(constant.m_KeepOriginalPositionY);
    EXPECT_FALSE(constant.m_LoopTime);
    EXPECT_EQ(nullptr, constant.m_Clip.Get());
    EXPECT_EQ(1.0f, constant.m_DeltaPose.m_GoalArray[3].m_X.q.w);
    EXPECT_EQ(1.0f, constant.m_StartX.s.y);
}

TEST(ClipMuscleConstant, BlockSizeCountsTheConstantAndEveryArray)
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(constant) % 16);
    // The literal sizes pin the layout: 2400 bytes for the constant alone and 72 more for an empty
    // Clip, 2472 together. Adding a field to either type can change these numbers.
    EXPECT_EQ(2400u, GetClipMuscleConstantBlockSize(*constant));
    Clip* clip = new (allocator.Allocate(sizeof(Clip), 8)) Clip();
    constant->m_Clip.Set(clip);
    EXPECT_EQ(2472u, GetClipMuscleConstantBlockSize(*constant));

    // Relative to the empty Clip case this adds 4 * 5 = 20 bytes of four-byte values and 8 * 2 =
    // 16 bytes of deltas, 2508 in all.
    ClipMuscleConstant* filled = FilledConstant(allocator);
    // 3 streamed words, 2 constant values, 2 value deltas.
    EXPECT_EQ(2472u + 4 * (3 + 0 + 2 + 0) + 8 * 2, GetClipMuscleConstantBlockSize(*filled));
}

TEST(ClipMuscleConstant, StreamFormKeepsEveryStaticVectorEntry)
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = FilledConstant(allocator);
    const std::vector<uint8_t> bytes = Write(*constant);

    memory::ChainedAllocator readAllocator;
    ClipMuscleConstant* read = CreateClipMuscleConstant(readAllocator);
    StreamReadTransfer reader(bytes.data(), bytes.size());
    ASSERT_TRUE(ReadClipMuscleConstant(reader, *read, readAllocator));
    // Nothing left over shows that the reader consumed as many bytes as the writer produced, the
    // final alignment included.
    EXPECT_EQ(0u, reader.GetRemaining());
    ExpectSameStoredValues(*constant, *read);

    // The same through the type tree of the current version.
    StoredConstant stored(*constant, kClipMuscleConstantVersion);
    ClipMuscleConstant* checked = CreateClipMuscleConstant(readAllocator);
    stored.Read(*checked, readAllocator);
    ExpectSameStoredValues(*constant, *checked);
}

TEST(ClipMuscleConstant, AConstantWithoutClipIsWrittenWithAnEmptyOne)
{
    // The Clip pointer is null here. It does not come back as null, because the reader allocates a
    // Clip before visiting its fields, and so the size at the end is 2472 and not 2400.
    ClipMuscleConstant constant;
    const std::vector<uint8_t> bytes = Write(constant);
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* read = CreateClipMuscleConstant(allocator);
    StreamReadTransfer reader(bytes.data(), bytes.size());
    ASSERT_TRUE(ReadClipMuscleConstant(reader, *read, allocator));
    ASSERT_NE(nullptr, read->m_Clip.Get());
    EXPECT_EQ(0u, read->m_Clip->m_StreamedClip.data.size());
    EXPECT_EQ(2472u, GetClipMuscleConstantBlockSize(*read));
}

TEST(ClipMuscleConstant, OldVersionsAreConverted)
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    for (int i = 0; i < kBuiltinBindingCount; ++i)
        constant->m_IndexArray[i] = i;
    // The two flags differ on purpose: with equal values, a copy of m_LoopBlend into m_LoopTime
    // for version 1 could not be told from no copy.
    constant->m_LoopBlend = true;
    constant->m_LoopTime = false;

    const struct
    {
        int version;
        bool loopTime;
        bool shifted;
    } cases[] = {{1, true, true}, {2, false, true}, {3, false, false}};
    for (const auto& c : cases)
    {
        StoredConstant stored(*constant, c.version);
        ClipMuscleConstant* read = CreateClipMuscleConstant(allocator);
        stored.Read(*read, allocator);
        EXPECT_EQ(c.loopTime, read->m_LoopTime) << c.version;
        for (int i = 0; i < kBuiltinBindingCount; ++i)
        {
            // Entries 48 to 196 move up by three, so entry 51 ends with 48 and entry 199 with 196.
            // Entries 48 to 50 are sources of the move but not targets and keep their values,
            // hence the bound of 50 and not 47.
            const int expected = !c.shifted || i <= 50 ? i : i - 3;
            ASSERT_EQ(expected, read->m_IndexArray[i]) << "version " << c.version << " entry " << i;
        }
    }
}

TEST(ClipMuscleConstant, SurplusStaticVectorEntriesAreDroppedWithoutShiftingLaterFields)
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = FilledConstant(allocator);
    std::vector<uint8_t> bytes = Write(*constant);
    // Find the index array (count 200, then 1000, 1001, ...) and store three more entries.
    size_t at = 0;
    // The bound leaves room for the eight bytes read in each step. Without a match the loop ends
    // with at + 8 past the size, and the assert below it fails.
    for (; at + 8 <= bytes.size(); at += 4)
    {
        uint32_t count, first;
        std::memcpy(&count, &bytes[at], 4);
        std::memcpy(&first, &bytes[at + 4], 4);
        if (count == 200 && first == 1000)
            break;
    }
    ASSERT_LT(at + 8, bytes.size());
    const uint32_t stored = 203;
    std::memcpy(&bytes[at], &stored, 4);
    const int32_t surplus[3] = {-7, -8, -9};
    // The insertion point skips the 4-byte count and 200 * 4 = 800 bytes of regular entries.
    // Twelve extra bytes keep the fields behind them on four-byte boundaries.
    bytes.insert(bytes.begin() + ptrdiff_t(at + 4 + 800), reinterpret_cast<const uint8_t*>(surplus), reinterpret_cast<const uint8_t*>(surplus) + 12);

    ClipMuscleConstant* read = CreateClipMuscleConstant(allocator);
    StreamReadTransfer reader(bytes.data(), bytes.size());
    ASSERT_TRUE(ReadClipMuscleConstant(reader, *read, allocator));
    EXPECT_EQ(0u, reader.GetRemaining());
    ExpectSameStoredValues(*constant, *read);
}

TEST(ClipMuscleConstant, TruncatedStreamsFail)
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = FilledConstant(allocator);
    const std::vector<uint8_t> bytes = Write(*constant);
    LogCapture log;
    // The last byte is the padding after the flags, which a reader need not find.
    for (size_t size : {size_t(0), size_t(100), bytes.size() / 2, bytes.size() - 2})
    {
        ClipMuscleConstant* read = CreateClipMuscleConstant(allocator);
        // The longest of the four sizes, two bytes short, loses the padding byte and the last
        // flag, m_HeightFromFeet.
        StreamReadTransfer reader(bytes.data(), size);
        EXPECT_FALSE(ReadClipMuscleConstant(reader, *read, allocator)) << size;
    }
}

TEST(ClipMuscleConstant, OldHumanPosesMoveTheirTranslationDegreesOfFreedom)
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    for (int i = 0; i < kHumanTDoFCount; ++i)
        constant->m_DeltaPose.m_TDoFArray[i] = float4{5000.0f + float(i), 0, 0, 0};
    StoredConstant stored(*constant, kClipMuscleConstantVersion);
    const TypeTreeIterator pose = stored.tree.Root().FindChildByPath("m_DeltaPose");
    ASSERT_TRUE(pose.IsValid());
    // Just the pose node becomes version 1. The root keeps the current version, so the index array
    // is not moved and the pose conversion is tested alone.
    stored.tree.GetNode(pose).m_Version = 1;
    // Store 20 entries instead of 21: find the count before the first value and drop the last.
    size_t at = 0;
    for (; at + 8 <= stored.bytes.size(); at += 4)
    {
        int32_t count;
        float first;
        std::memcpy(&count, &stored.bytes[at], 4);
        std::memcpy(&first, &stored.bytes[at + 4], 4);
        if (count == 21 && first == 5000.0f)
            break;
    }
    ASSERT_LT(at + 8, stored.bytes.size());
    const int32_t twenty = 20;
    std::memcpy(&stored.bytes[at], &twenty, 4);
    // An entry is three floats or 12 bytes, so entry 20 starts 4 + 240 bytes after the start of
    // the count. Removing it together with lowering the count keeps the later fields in step.
    const size_t last = at + 4 + 20 * 12;
    stored.bytes.erase(stored.bytes.begin() + ptrdiff_t(last), stored.bytes.begin() + ptrdiff_t(last + 12));

    ClipMuscleConstant* read = CreateClipMuscleConstant(allocator);
    stored.Read(*read, allocator);
    const float4* tdof = read->m_DeltaPose.m_TDoFArray;
    // Entries 17, 13, 9 and 5 take the old values of 7, 6, 5 and 4. Expecting 5005 in entry 9
    // catches a conversion that overwrites entry 5 too early, which would give 5004. Entry 20 was
    // not stored and becomes zero; entries 0, 4 and 19 stay.
    const struct
    {
        int index;
        float expected;
    } cases[] = {{17, 5007}, {13, 5006}, {9, 5005}, {5, 5004}, {4, 5004}, {20, 0}, {0, 5000}, {19, 5019}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, tdof[c.index].x) << c.index;
}
