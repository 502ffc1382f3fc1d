/*
 * Tests that particle system modules survive serialization, and that stored data which is out of
 * range, incomplete or from an older version still ends in valid members. A module hands its
 * members to a visitor through one TransferFields template, so the same code writes bytes, reads
 * them fast by position, reads them through a stored type tree or builds such a tree. WriteModule
 * yields the bytes with a marker behind them, FastReadModule reads them back and checks the
 * marker, and ReadModuleWithTree reads them against a tree that comes from a module or is spelled
 * out by hand. The tests set members, write or hand-craft a stream, then compare the source after
 * the write and the copies read back. A write also changes its source, so the order of writes and
 * checks matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/ParticleSystem/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/RotationModule.h"
#include "Runtime/ParticleSystem/SizeModule.h"
#include "Runtime/ParticleSystem/VelocityModule.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Lets a module describe its own current layout: TransferFields runs against a tree-building
// visitor, so the fields land in the tree in the order in which WriteModule writes them. The
// record is added wherever the builder stands, below "Base" inside ReadModuleWithTree or as the
// root when nothing is open.
template<typename Module>
void DescribeModule(TypeTreeTransfer& build, Module& module, const char* typeName)
{
    TypeTreeFields fields(build);
    fields.Record("m_Value", typeName, &module, [&] { module.TransferFields(fields); });
}

// Takes the module by non-const reference because the write pass also adjusts it: out-of-range
// members are clamped and unused burst slots emptied in the caller's object. A second call can
// therefore give other bytes than the first.
template<typename Module>
dynamic_array<uint8_t> WriteModule(Module& module)
{
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    module.TransferFields(fields);
    // The marker sits right behind the module, so a reader that takes too few or too many bytes
    // finds some other value there. Code that patches the last field must step back over these 4
    // bytes.
    writer.Write<int32_t>(0x5EA1);
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// Fast-reads a module and the marker written after it; false when the stream failed or
// the module did not end where the marker starts.
template<typename Module>
bool FastReadModule(Module& module, const dynamic_array<uint8_t>& bytes)
{
    // The reader gets only a pointer and a size, with no names to go by, so the bytes must be laid
    // out exactly as TransferFields visits them.
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields fields(reader);
    module.TransferFields(fields);
    // The marker is read first, so that HasFailed also covers a stream that runs out at the marker
    // itself.
    return reader.Read<int32_t>() == 0x5EA1 && !reader.HasFailed();
}

// Checked-reads "m_Value" of a holder whose stored tree `describe` builds.
template<typename Module, typename Describe>
void ReadModuleWithTree(Module& module, const char* typeName, Describe describe, const dynamic_array<uint8_t>& bytes)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        // `describe` must add "m_Value" inside this holder. The read below opens the same two
        // levels under the same names, so both sides have to change together.
        build.BeginField("Base", "Holder", nullptr, 0);
        describe(build);
        build.EndField();
    }
    // `bytes` is often a temporary made in the call. It lives until that call has ended, which
    // covers the whole read.
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    // The range covers all the bytes, with the marker included when WriteModule made them. The
    // tree does not describe the marker, so it stays unread on this path.
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    transfer.BeginField("Base", "Holder", nullptr, false);
    CheckedReadFields fields(transfer);
    fields.Record("m_Value", typeName, nullptr, [&] { module.TransferFields(fields); });
    transfer.EndField();
    // This takes the place of the marker test on the checked path: it tells that no field ran past
    // the bytes, not that all of them were used.
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
}

void SetCurveBurst(ParticleSystemEmissionBurst& burst)
{
    // Reset gives the curve a ramp that is multiplied by the scalar, so this one evaluates to 5 *
    // 0.5 = 2.5 halfway.
    burst.countCurve.Reset(kMMCCurve, 5.0f);
}

// Meant for streams written by hand. Nothing is appended, so a caller that passes the result to
// FastReadModule must write the 0x5EA1 marker itself.
dynamic_array<uint8_t> BytesOf(StreamWriteTransfer& writer)
{
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}
} // namespace

TEST(ParticleModuleTransfer, EmissionRoundTripsAndEmptiesTheUnusedSlots)
{
    EmissionModule module;
    ParticleSystemEmissionData& data = module.GetData();
    // In the two-constant state the scalar holds the maximum and the minimum is kept apart, so
    // this rate lies between 3 and 12.
    data.rateOverTime.Reset(kMMCTwoConstants, 12.0f);
    data.rateOverTime.SetMinScalar(3.0f);
    data.burstCount = 2;
    data.bursts[0].time = 1.5f;
    data.bursts[0].cycleCount = 3;
    SetCurveBurst(data.bursts[1]);
    data.bursts[5].time = 4.0f; // a slot beyond the count
    const dynamic_array<uint8_t> bytes = WriteModule(module);
    // The source is checked here, not a copy read back: the write itself resets slot 5, which lies
    // beyond the count of 2. Its time of 4 is gone and its count curve stands at 1.
    EXPECT_EQ(data.bursts[5].probability, 0.0f);
    EXPECT_EQ(data.bursts[5].time, 0.0f);
    EXPECT_EQ(data.bursts[5].countCurve.GetScalar(), 1.0f);

    EmissionModule fast;
    ASSERT_TRUE(FastReadModule(fast, bytes));
    EmissionModule checked;
    ReadModuleWithTree(checked, "EmissionModule", [&](TypeTreeTransfer& build) { DescribeModule(build, module, "EmissionModule"); }, bytes);
    // Both read paths have to give the same module, so one set of checks runs over the two copies.
    for (EmissionModule* back : {&fast, &checked})
    {
        const ParticleSystemEmissionData& read = back->GetData();
        EXPECT_EQ(read.rateOverTime.GetState(), kMMCTwoConstants);
        EXPECT_EQ(read.rateOverTime.GetMinScalar(), 3.0f);
        EXPECT_EQ(read.burstCount, 2);
        EXPECT_EQ(read.bursts[0].time, 1.5f);
        EXPECT_EQ(read.bursts[0].cycleCount, 3);
        EXPECT_EQ(read.bursts[1].countCurve.GetState(), kMMCCurve);
        EXPECT_TRUE(read.bursts[1].countCurve.IsOptimized());
        EXPECT_FLOAT_EQ(read.bursts[1].countCurve.Evaluate(0.5f, 0.0f), 2.5f);
    }
}

TEST(ParticleModuleTransfer, StoredBurstCountsAreCheckedAgainstTheStoredBursts)
{
    // A count of 12 is clamped to 8; a vector of ten bursts fills the eight slots and the
    // stream stays in step after the extra ones.
    StreamWriteTransfer writer;
    // The stream follows the order in which the module visits its fields: the enabled byte padded
    // to 4 bytes, two rate curves, the burst count, then the burst vector with its own size in
    // front.
    writer.Write<uint8_t>(1);
    writer.Align();
    MinMaxCurve rate;
    rate.Reset(kMMCScalar, 10.0f);
    rate.TransferWrite(writer);
    rate.Reset(kMMCScalar, 0.0f);
    rate.TransferWrite(writer);
    // The burst count and the vector size are separate values in the stream. Here 12 bursts are
    // claimed, 10 follow and 8 slots exist, so the smallest number decides.
    writer.Write<int32_t>(12);
    writer.WriteCount(10);
    StreamWriteFields writeFields(writer);
    for (int i = 0; i < 10; ++i)
    {
        ParticleSystemEmissionBurst burst;
        // The time doubles as the burst's index, so slot 7 must end with 7, while the bursts with
        // times 8 and 9 are read and dropped.
        burst.time = static_cast<float>(i);
        burst.TransferFields(writeFields);
    }
    // Found in its place only if all ten bursts are consumed, not just the eight that are kept.
    writer.Write<int32_t>(0x5EA1);
    EmissionModule many;
    ASSERT_TRUE(FastReadModule(many, BytesOf(writer)));
    EXPECT_EQ(many.GetData().burstCount, 8);
    EXPECT_EQ(many.GetData().bursts[7].time, 7.0f);

    // A count above the bursts stored uses only those; the slots beyond lose their keys.
    EmissionModule source;
    source.GetData().burstCount = 2;
    dynamic_array<uint8_t> bytes = WriteModule(source);
    // Offset of the burst count: the padded enabled byte takes 4 bytes and the two constant rate
    // curves 44 each, which gives 92. The vector size follows at 96. A change to the stored form
    // of a curve, or to the fields before the count, moves both offsets.
    const size_t countAt = 4 + 2 * 44;
    // The integer is stored with its lowest byte first and held 2, so changing this one byte makes
    // it 5.
    bytes[countAt] = 5;
    EmissionModule target;
    // Slot 3 of the target gets a curve with an extra key and a time, so that the read has
    // something to drop and something to leave.
    SetCurveBurst(target.GetData().bursts[3]);
    target.GetData().bursts[3].countCurve.GetOrCreateMaxCurve().AddKey(Keyframe(0.5f, 9.0f));
    target.GetData().bursts[3].time = 2.0f;
    ASSERT_TRUE(FastReadModule(target, bytes));
    EXPECT_EQ(target.GetData().burstCount, 2);
    // Slot 3 lies beyond the two stored bursts. Its curve loses the key added at 0.5, yet its time
    // of 2 stays: a read resets less than a write, which also clears the time of an unused slot.
    const MinMaxCurve& dropped = target.GetData().bursts[3].countCurve;
    EXPECT_EQ(dropped.GetMaxBlock()->curve.GetKeyCount(), 2);
    EXPECT_EQ(target.GetData().bursts[3].time, 2.0f);

    // A vector count beyond the bytes fails the read without using a burst.
    bytes[countAt + 4] = 0xFF;
    // Together the four size bytes now read 0x7FFFFFFF, far more bursts than the remaining bytes
    // can hold.
    bytes[countAt + 5] = 0xFF;
    bytes[countAt + 6] = 0xFF;
    bytes[countAt + 7] = 0x7F;
    EmissionModule broken;
    EXPECT_FALSE(FastReadModule(broken, bytes));
    EXPECT_EQ(broken.GetData().burstCount, 0);

    // The checked read clamps the stored count to the stored vector as well.
    EmissionModule checked;
    source.GetData().burstCount = 3;
    bytes = WriteModule(source);
    // 12 exceeds both the eight slots and the three stored bursts, and the lower limit of 3 wins.
    // The offset still holds because the bursts come after the count.
    bytes[countAt] = 12;
    ReadModuleWithTree(checked, "EmissionModule", [&](TypeTreeTransfer& build) { DescribeModule(build, source, "EmissionModule"); }, bytes);
    EXPECT_EQ(checked.GetData().burstCount, 3);
}

TEST(ParticleModuleTransfer, BurstFieldsAreClampedIntoTheirRanges)
{
    struct Case
    {
        float time, count, minCount;
        int32_t cycles;
        float interval, probability;
        float expectTime, expectCount, expectMin;
        int32_t expectCycles;
        float expectInterval, expectProbability;
    };
    // Negative times, counts and cycles become 0, and the probability is held in [0, 1]. The
    // repeat interval has a floor of 1e-4 instead of 0, so both 0 and 5e-5 are raised to it. In
    // the second row everything but the probability is in range and must pass unchanged.
    const Case cases[] = {
        {-1.0f, -3.0f, -2.0f, -2, 0.0f, 1.5f, 0.0f, 0.0f, 0.0f, 0, 1e-4f, 1.0f},
        {2.0f, 4.0f, 1.0f, 5, 0.5f, -0.5f, 2.0f, 4.0f, 1.0f, 5, 0.5f, 0.0f},
        {0.0f, 0.0f, 0.0f, 0, 5e-5f, 0.25f, 0.0f, 0.0f, 0.0f, 0, 1e-4f, 0.25f},
    };
    for (const Case& c : cases)
    {
        StreamWriteTransfer writer;
        // The burst is written field by field, in the order its TransferFields visits them, so no
        // source burst gets clamped on the way and the results below are the work of the read.
        writer.Write<float>(c.time);
        MinMaxCurve count;
        count.Reset(kMMCTwoConstants, c.count);
        count.minScalar = c.minCount;
        count.TransferWrite(writer);
        writer.Write<int32_t>(c.cycles);
        writer.Write<float>(c.interval);
        writer.Write<float>(c.probability);
        writer.Write<int32_t>(0x5EA1);
        ParticleSystemEmissionBurst burst;
        // A burst has a TransferFields of its own, so the module helper can read one without an
        // emission module around it.
        ASSERT_TRUE(FastReadModule(burst, BytesOf(writer)));
        EXPECT_EQ(burst.time, c.expectTime) << c.time;
        EXPECT_EQ(burst.countCurve.GetScalar(), c.expectCount) << c.count;
        EXPECT_EQ(burst.countCurve.GetMinScalar(), c.expectMin) << c.minCount;
        EXPECT_EQ(burst.cycleCount, c.expectCycles) << c.cycles;
        EXPECT_EQ(burst.repeatInterval, c.expectInterval) << c.interval;
        EXPECT_EQ(burst.probability, c.expectProbability) << c.probability;
    }
}

TEST(ParticleModuleTransfer, OldEmissionDataIsConverted)
{
    // Version 2, distance emission: the stored rate becomes the distance rate, no bursts.
    MinMaxCurve rate;
    rate.Reset(kMMCScalar, 2.0f);
    StreamWriteTransfer v2;
    v2.Write<uint8_t>(1);
    v2.Align();
    v2.Write<int32_t>(1);
    rate.TransferWrite(v2);
    EmissionModule distance;
    // Preset so that the 0 expected below shows the conversion clearing the bursts, not finding
    // them empty.
    distance.GetData().burstCount = 3;
    ReadModuleWithTree(
        distance, "EmissionModule",
        [&](TypeTreeTransfer& build) {
            // A module describes only its present layout, so an old one has to be spelled out.
            // SetVersion stamps the record with the version under test, and the fields must match
            // the bytes in `v2` in order and size.
            build.BeginField("m_Value", "EmissionModule", nullptr, 0);
            build.SetVersion(2);
            build.TransferBasic("enabled", "bool", nullptr, 1);
            build.Align();
            build.TransferBasic("m_Type", "int", nullptr, 4);
            rate.TransferTypeTree(build, "rate");
            build.EndField();
        },
        BytesOf(v2));
    EXPECT_EQ(distance.GetData().rateOverDistance.GetScalar(), 2.0f);
    // A new module has a time rate of 10, so the 0 shows that the conversion switched it off when
    // the stored rate moved to distance.
    EXPECT_EQ(distance.GetData().rateOverTime.GetScalar(), 0.0f);
    EXPECT_EQ(distance.GetData().burstCount, 0);

    // Version 3: counts and times of the first four bursts in separate fields; a burst
    // whose fields are absent counts 0.
    StreamWriteTransfer v3;
    v3.Write<uint8_t>(1);
    v3.Align();
    // The values follow the order of the tree below: a burst count of 2, minimum counts 10 and 7,
    // maximum counts 20 and 7, then the times -1 and 0.5.
    v3.Write<int32_t>(2);
    v3.Write<int32_t>(10);
    v3.Write<int32_t>(7);
    v3.Write<int32_t>(20);
    v3.Write<int32_t>(7);
    v3.Write<float>(-1.0f);
    v3.Write<float>(0.5f);
    EmissionModule counted;
    ReadModuleWithTree(
        counted, "EmissionModule",
        [&](TypeTreeTransfer& build) {
            build.BeginField("m_Value", "EmissionModule", nullptr, 0);
            build.SetVersion(3);
            build.TransferBasic("enabled", "bool", nullptr, 1);
            build.Align();
            build.TransferBasic("m_BurstCount", "int", nullptr, 4);
            // The fields are grouped by kind, not by burst. The first letter picks the type, as
            // only the two time fields begin with "t".
            for (const char* name : {"cnt0", "cnt1", "cntmax0", "cntmax1", "time0", "time1"})
                build.TransferBasic(name, name[0] == 't' ? "float" : "int", nullptr, 4);
            build.EndField();
        },
        BytesOf(v3));
    const ParticleSystemEmissionData& data = counted.GetData();
    EXPECT_EQ(data.rateOverTime.GetScalar(), 10.0f); // the current field, absent, keeps its value
    EXPECT_EQ(data.burstCount, 2);
    // Burst 0 has different limits, 10 and 20, and becomes a two-constant curve, while burst 1 has
    // 7 for both and becomes a plain scalar. Converted values are clamped as well: the stored time
    // of -1 ends as 0.
    EXPECT_EQ(data.bursts[0].countCurve.GetState(), kMMCTwoConstants);
    EXPECT_EQ(data.bursts[0].countCurve.GetMinScalar(), 10.0f);
    EXPECT_EQ(data.bursts[0].countCurve.GetScalar(), 20.0f);
    EXPECT_EQ(data.bursts[0].time, 0.0f);
    EXPECT_EQ(data.bursts[1].countCurve.GetState(), kMMCScalar);
    EXPECT_EQ(data.bursts[1].countCurve.GetScalar(), 7.0f);
    EXPECT_EQ(data.bursts[1].time, 0.5f);
    EXPECT_EQ(data.bursts[2].countCurve.GetScalar(), 0.0f);

    // Version 1 bursts: "minCount" and "maxCount".
    StreamWriteTransfer oldBurst;
    oldBurst.Write<float>(1.0f);
    oldBurst.Write<uint32_t>(3);
    oldBurst.Write<uint32_t>(6);
    ParticleSystemEmissionBurst burst;
    ReadModuleWithTree(
        burst, "ParticleSystemEmissionBurst",
        [&](TypeTreeTransfer& build) {
            // Here the burst itself is the versioned record, so its conversion is tested apart
            // from that of the emission module. The stored whole numbers 3 and 6 become the
            // minimum and the scalar of the count curve.
            build.BeginField("m_Value", "ParticleSystemEmissionBurst", nullptr, 0);
            build.SetVersion(1);
            build.TransferBasic("time", "float", nullptr, 4);
            build.TransferBasic("minCount", "unsigned int", nullptr, 4);
            build.TransferBasic("maxCount", "unsigned int", nullptr, 4);
            build.EndField();
        },
        BytesOf(oldBurst));
    EXPECT_EQ(burst.time, 1.0f);
    EXPECT_EQ(burst.countCurve.GetState(), kMMCTwoConstants);
    EXPECT_EQ(burst.countCurve.GetMinScalar(), 3.0f);
    EXPECT_EQ(burst.countCurve.GetScalar(), 6.0f);
}

TEST(ParticleModuleTransfer, SpeedRangesAreClampedAndKeepTheirPlaceInTheStream)
{
    SizeBySpeedModule size;
    size.range = Vector2f(-1.0f, 5.0f);
    size.separateAxes = true;
    const dynamic_array<uint8_t> sizeBytes = WriteModule(size);
    // The write has already clamped the source, raising the lower end from -1 to 0.
    EXPECT_EQ(size.range, Vector2f(0.0f, 5.0f));
    SizeBySpeedModule sizeBack;
    ASSERT_TRUE(FastReadModule(sizeBack, sizeBytes));
    EXPECT_EQ(sizeBack.range, Vector2f(0.0f, 5.0f));
    EXPECT_TRUE(sizeBack.separateAxes);

    // Rotation by speed stores the range last; a negative stored end reads as 0.
    RotationBySpeedModule rotation;
    rotation.range = Vector2f(2.0f, 3.0f);
    rotation.separateAxes = true;
    dynamic_array<uint8_t> rotationBytes = WriteModule(rotation);
    // The marker takes the last 4 bytes, so the 4 bytes before this offset are the range's y. It
    // was 3, stored as 0x40400000; setting the top byte to 0xC0 and the next one to 0 gives
    // 0xC0000000, which is -2.
    const size_t rangeEnd = rotationBytes.size() - 4;
    rotationBytes[rangeEnd - 1] = 0xC0; // y = -2
    rotationBytes[rangeEnd - 2] = 0;
    RotationBySpeedModule rotationBack;
    ASSERT_TRUE(FastReadModule(rotationBack, rotationBytes));
    // Each end is clamped on its own and the two are not put in order, so a range can come out
    // with its start above its end, as (2, 0) does here.
    EXPECT_EQ(rotationBack.range, Vector2f(2.0f, 0.0f));
    EXPECT_TRUE(rotationBack.separateAxes);

    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        // With no holder around it the record is the root of the tree, so "range" is looked up
        // directly below it.
        DescribeModule(build, rotation, "RotationBySpeedModule");
    }
    const TypeTreeIterator range = tree.Root().FindChildByPath("range");
    ASSERT_FALSE(range.IsNull());
    // The node's flags are masked before the comparison, so other flags set on the node do not
    // matter.
    EXPECT_EQ(range.GetNode().m_MetaFlag & kFlowStyleMetaFlag, kFlowStyleMetaFlag);
}

TEST(ParticleModuleTransfer, ForceFieldsReadThroughTheirTypeTree)
{
    ForceModule force;
    force.enabled = true;
    force.x.Reset(kMMCCurve, 4.0f);
    force.inWorldSpace = true;
    force.randomizePerFrame = true;
    const dynamic_array<uint8_t> bytes = WriteModule(force);
    ForceModule back;
    ReadModuleWithTree(back, "ForceModule", [&](TypeTreeTransfer& build) { DescribeModule(build, force, "ForceModule"); }, bytes);
    EXPECT_TRUE(back.enabled);
    EXPECT_TRUE(back.inWorldSpace);
    EXPECT_TRUE(back.randomizePerFrame);
    EXPECT_TRUE(back.x.IsOptimized());
    // The ramp times the scalar of 4 gives 2 halfway, which shows that the scalar came through
    // along with the curve's state.
    EXPECT_FLOAT_EQ(back.x.Evaluate(0.5f, 0.0f), 2.0f);
}

namespace
{
// One field of each shared transfer; Clamped false visits the same fields without the
// clamps, to see the bytes a writer wrote.
template<bool Clamped>
struct SharedFieldRecord
{
    // The defaults lie inside the ranges, so the clamped pass leaves a field alone unless a test
    // has changed it.
    int32_t oneToFour = 2, positive = 2, zeroToTwo = 1, nonNegative = 1;
    float unit = 0.5f, nonNegativeFloat = 1.0f, minimum = 1.0f, bounded = 1.0f;
    MinMaxCurve signedCurve;

    // A curve state, not a constant one, so that the optimized form and its rebuild after a clamp
    // can be checked.
    SharedFieldRecord() { signedCurve.Reset(kMMCCurve, 1.0f); }

    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        using namespace particle_transfer;
        // Both branches must visit the same fields in the same order and with the same types. A
        // fast read goes by position, so a field added to one branch only would shift the values
        // behind it.
        if constexpr (Clamped)
        {
            TransferIntOneToFour(fields, "oneToFour", oneToFour);
            TransferPositiveInt(fields, "positive", positive);
            TransferIntZeroToTwo(fields, "zeroToTwo", zeroToTwo);
            TransferNonNegativeInt(fields, "nonNegative", nonNegative);
            TransferUnitFloat(fields, "unit", unit);
            TransferNonNegativeFloat(fields, "nonNegativeFloat", nonNegativeFloat);
            TransferMinimumFloat(fields, "minimum", minimum);
            TransferBoundedFloat(fields, "bounded", bounded);
            TransferCurveSigned(fields, "signedCurve", signedCurve);
        }
        else
        {
            fields.Basic("oneToFour", oneToFour);
            fields.Basic("positive", positive);
            fields.Basic("zeroToTwo", zeroToTwo);
            fields.Basic("nonNegative", nonNegative);
            fields.Basic("unit", unit);
            fields.Basic("nonNegativeFloat", nonNegativeFloat);
            fields.Basic("minimum", minimum);
            fields.Basic("bounded", bounded);
            TransferMinMaxValue(fields, "signedCurve", signedCurve);
        }
    }
};

// Copies the bits with memcpy, as reading them through a cast pointer would be undefined
// behaviour. This lets a test state a limit as one exact float.
float FloatOfBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t FloatBitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}
} // namespace

TEST(ParticleFieldTransfer, EveryVisitorWritesThePreClampValueAndLeavesTheMemberClamped)
{
    struct Case
    {
        int32_t oneToFour, positive, zeroToTwo, nonNegative;
        float unit, nonNegativeFloat, minimum, bounded, curveScalar;
        int32_t expectOneToFour, expectPositive, expectZeroToTwo, expectNonNegative;
        float expectUnit, expectNonNegativeFloat, expectMinimum, expectBounded, expectCurveScalar;
    };
    // The first two rows mix values below, above and inside the ranges. The floor of `minimum` and
    // `bounded` is 0.0001, so a 0 is not kept there. The third row stays in range, with some
    // values right on a limit such as 0 or 0.0001, and must pass unchanged.
    const Case cases[] = {
        {-3, 0, -1, -5, -0.5f, -2.0f, 0.0f, 0.0f, 200000.0f, 1, 1, 0, 0, 0.0f, 0.0f, 0.0001f, 0.0001f, 100000.0f},
        {9, -7, 3, 4, 1.5f, 3.0f, 2.0f, 200000.0f, -200000.0f, 4, 1, 2, 4, 1.0f, 3.0f, 2.0f, 100000.0f, -100000.0f},
        {3, 5, 2, 0, 0.25f, 0.0f, 0.0001f, 7.0f, 5.0f, 3, 5, 2, 0, 0.25f, 0.0f, 0.0001f, 7.0f, 5.0f},
    };
    for (const Case& c : cases)
    {
        SharedFieldRecord<true> record;
        record.oneToFour = c.oneToFour;
        record.positive = c.positive;
        record.zeroToTwo = c.zeroToTwo;
        record.nonNegative = c.nonNegative;
        record.unit = c.unit;
        record.nonNegativeFloat = c.nonNegativeFloat;
        record.minimum = c.minimum;
        record.bounded = c.bounded;
        // Assigned straight to the member, so the optimized form still belongs to the
        // constructor's scalar of 1 until the transfer rebuilds it.
        record.signedCurve.scalar = c.curveScalar;
        const dynamic_array<uint8_t> bytes = WriteModule(record);

        // The bytes hold the values as they were; the member is clamped after the write.
        SharedFieldRecord<false> raw;
        ASSERT_TRUE(FastReadModule(raw, bytes));
        EXPECT_EQ(raw.oneToFour, c.oneToFour);
        EXPECT_EQ(raw.unit, c.unit);
        EXPECT_EQ(raw.signedCurve.scalar, c.curveScalar);
        // The first entry is the source after its write. The null entry stands for a copy read
        // back, which is made inside the loop body so that it lives through the checks. The cast
        // gives both entries the same type, which the braced list needs.
        for (SharedFieldRecord<true>* after : {&record, static_cast<SharedFieldRecord<true>*>(nullptr)})
        {
            SharedFieldRecord<true> fast;
            if (after == nullptr)
            {
                ASSERT_TRUE(FastReadModule(fast, bytes));
                after = &fast;
            }
            EXPECT_EQ(after->oneToFour, c.expectOneToFour) << c.oneToFour;
            EXPECT_EQ(after->positive, c.expectPositive) << c.positive;
            EXPECT_EQ(after->zeroToTwo, c.expectZeroToTwo) << c.zeroToTwo;
            EXPECT_EQ(after->nonNegative, c.expectNonNegative) << c.nonNegative;
            EXPECT_EQ(after->unit, c.expectUnit) << c.unit;
            EXPECT_EQ(after->nonNegativeFloat, c.expectNonNegativeFloat) << c.nonNegativeFloat;
            EXPECT_EQ(after->minimum, c.expectMinimum) << c.minimum;
            EXPECT_EQ(after->bounded, c.expectBounded) << c.bounded;
            EXPECT_EQ(after->signedCurve.scalar, c.expectCurveScalar) << c.curveScalar;
            // The optimized form is rebuilt with the clamped multiplier: the ramp ends at it.
            ASSERT_TRUE(after->signedCurve.IsOptimized());
            EXPECT_FLOAT_EQ(after->signedCurve.GetMaxPolynomial().Evaluate(1.0f), c.expectCurveScalar);
        }
        // The next write writes the clamped values.
        SharedFieldRecord<false> second;
        // With oneToFour at 9, the first write stores 9 and leaves 4 in the member, so this one
        // stores 4.
        ASSERT_TRUE(FastReadModule(second, WriteModule(record)));
        EXPECT_EQ(second.oneToFour, c.expectOneToFour);
        EXPECT_EQ(second.signedCurve.scalar, c.expectCurveScalar);
    }
}

TEST(ParticleFieldTransfer, AnAbsentFieldKeepsItsValueButIsClamped)
{
    SharedFieldRecord<true> record;
    // The out-of-range values sit in the target itself. With nothing stored to replace them, the
    // results show the clamps at work on the old values: 7 becomes 4 and -1 becomes 0.
    record.oneToFour = 7;
    record.unit = -1.0f;
    record.signedCurve.Reset(kMMCTwoConstants, 300000.0f);
    record.signedCurve.minScalar = -300000.0f;
    // A stored record with no fields at all.
    ReadModuleWithTree(
        record, "SharedFieldRecord",
        [&](TypeTreeTransfer& build) {
            build.BeginField("m_Value", "SharedFieldRecord", nullptr, 0);
            build.EndField();
        },
        dynamic_array<uint8_t>());
    EXPECT_EQ(record.oneToFour, 4);
    EXPECT_EQ(record.unit, 0.0f);
    EXPECT_EQ(record.signedCurve.GetState(), kMMCTwoConstants);
    EXPECT_EQ(record.signedCurve.scalar, 100000.0f);
    EXPECT_EQ(record.signedCurve.minScalar, -100000.0f);

    // The remap walk touches no scalar but clamps all the same.
    record.positive = -4;
    RemapTransfer remapTransfer(0, false);
    RemapFields remap(remapTransfer);
    record.TransferFields(remap);
    EXPECT_EQ(record.positive, 1);
}

TEST(ParticleFieldTransfer, CurveClampsClampBothScalarsIntoTheirRanges)
{
    using namespace particle_transfer;
    struct Case
    {
        // The clamps share one signature and change the curve in place, so a single loop can run
        // them all through function pointers.
        void (*clamp)(MinMaxCurve&);
        float scalar, minScalar, expectScalar, expectMin;
    };
    const float angle = FloatOfBits(0x44DA2A89u);    // 1745.3292236328125
    const float belowOne = FloatOfBits(0x3F7FF972u); // 0.9998999834060669
    // The two scalars are clamped independently. The signed and angle clamps mirror their limit
    // below zero, so -2e5 becomes -1e5, while the positive, large and unit clamps stop at 0. The
    // minimum of 0.5 in the last two rows is in range and must stay.
    const Case cases[] = {
        {&ClampCurveSigned, 2e5f, -2e5f, 1e5f, -1e5f},
        {&ClampCurvePositive, 2e5f, -1.0f, 1e5f, 0.0f},
        {&ClampCurveAngle, 1e4f, -1e4f, angle, -angle},
        {&ClampCurveLarge, 2e7f, -1.0f, 1e7f, 0.0f},
        {&ClampCurveUnit, 1.5f, -0.5f, 1.0f, 0.0f},
        {&ClampCurveDouble, 3.0f, 0.5f, 2.0f, 0.5f},
        {&ClampCurveBelowOne, 1.0f, 0.5f, belowOne, 0.5f},
    };
    for (const Case& c : cases)
    {
        MinMaxCurve curve;
        curve.Reset(kMMCTwoConstants, c.scalar);
        curve.minScalar = c.minScalar;
        c.clamp(curve);
        EXPECT_EQ(curve.scalar, c.expectScalar) << c.scalar;
        EXPECT_EQ(curve.minScalar, c.expectMin) << c.minScalar;
    }
    // A float converts to double without loss, so these two lines compare exact decimal values.
    // The two after them tie the shared limit constants to the same floats.
    EXPECT_EQ(static_cast<double>(angle), 1745.3292236328125);
    EXPECT_EQ(static_cast<double>(belowOne), 0.9998999834060669);
    EXPECT_EQ(kCurveAngleLimit, angle);
    EXPECT_EQ(kCurveBelowOneLimit, belowOne);
}

TEST(ParticleModuleRecords, ResetGivesEachModulesDefaults)
{
    // The modules are only constructed here, so the defaults have to be in place without a
    // separate call to Reset.
    InitialModule initial;
    EXPECT_TRUE(initial.enabled);
    EXPECT_EQ(initial.GetMaxNumParticles(), 1000);
    EXPECT_EQ(initial.startLifetime.GetScalar(), 5.0f);
    EXPECT_EQ(initial.startSpeed.GetScalar(), 5.0f);
    EXPECT_EQ(initial.startSize.GetScalar(), 1.0f);
    EXPECT_EQ(initial.gravityModifier.GetScalar(), 0.0f);

    RotationModule rotation;
    EXPECT_EQ(rotation.curve.GetState(), kMMCScalar);
    // Compared as bits, which pins the default to one exact float without a rounded decimal in the
    // test.
    EXPECT_EQ(FloatBitsOf(rotation.curve.GetScalar()), 0x3F490FDBu);
    EXPECT_EQ(rotation.x.GetScalar(), 0.0f);

    SizeModule size;
    EXPECT_EQ(size.curve.GetState(), kMMCCurve);
    EXPECT_TRUE(size.curve.IsOptimized());
    EXPECT_FLOAT_EQ(size.curve.Evaluate(0.5f, 0.0f), 0.5f);

    VelocityModule velocity;
    EXPECT_EQ(velocity.speedModifier.GetScalar(), 1.0f);
    EXPECT_EQ(velocity.radial.GetScalar(), 0.0f);

    InheritVelocityModule inherit;
    EXPECT_EQ(inherit.mode, InheritVelocityModule::kModeInitial);
    EXPECT_EQ(inherit.curve.GetScalar(), 0.0f);

    // The limits keep what they hold through a reset; the rest returns to its defaults.
    ClampVelocityModule limit;
    EXPECT_EQ(limit.magnitude.GetScalar(), 1.0f);
    EXPECT_EQ(limit.drag.GetScalar(), 0.0f);
    EXPECT_TRUE(limit.multiplyDragByParticleSize);
    EXPECT_TRUE(limit.multiplyDragByParticleVelocity);
    // Both members are moved off their defaults so that the outcomes differ: the magnitude
    // survives Reset at 3, while dampen falls back to 0.
    limit.magnitude.SetScalar(3.0f);
    limit.dampen = 0.5f;
    limit.Reset();
    EXPECT_EQ(limit.magnitude.GetScalar(), 3.0f);
    EXPECT_EQ(limit.dampen, 0.0f);
}

TEST(ParticleModuleRecords, ModuleFieldsAreClampedOnRead)
{
    // The inherit mode into [0, 1].
    for (const auto& [stored, expected] : {std::pair{5, 1}, std::pair{-2, 0}, std::pair{1, 1}})
    {
        InheritVelocityModule source;
        source.mode = stored;
        const dynamic_array<uint8_t> bytes = WriteModule(source);
        // The write clamps the source too, so a stored 5 leaves mode 1 in the module that was
        // written.
        EXPECT_EQ(source.mode, expected);
        InheritVelocityModule read;
        ASSERT_TRUE(FastReadModule(read, bytes));
        EXPECT_EQ(read.mode, expected) << stored;
    }
    // Limit velocity: dampen into [0, 1], the limits at least 0, the drag in [0, 100000].
    struct LimitCase
    {
        float dampen, magnitude, drag, expectDampen, expectMagnitude, expectDrag;
    };
    // The drag is bounded above as well, so 2e5 ends as 1e5, while the magnitude of 5 must pass
    // unchanged.
    for (const LimitCase& c : {LimitCase{-1.0f, -2.0f, -1.0f, 0.0f, 0.0f, 0.0f}, LimitCase{2.0f, 5.0f, 2e5f, 1.0f, 5.0f, 1e5f}})
    {
        ClampVelocityModule source;
        source.dampen = c.dampen;
        source.magnitude.scalar = c.magnitude;
        source.drag.scalar = c.drag;
        ClampVelocityModule read;
        ASSERT_TRUE(FastReadModule(read, WriteModule(source)));
        EXPECT_EQ(read.dampen, c.expectDampen);
        EXPECT_EQ(read.magnitude.GetScalar(), c.expectMagnitude);
        EXPECT_EQ(read.drag.GetScalar(), c.expectDrag);
    }
    // The main module's lifetime floor and the version-3 gravity bound.
    InitialModule initial;
    // The scalars are assigned directly to get values out of range: the lifetime of 0 is raised to
    // 0.0001 and the gravity of 1e6 is cut to 100000.
    initial.startLifetime.scalar = 0.0f;
    initial.gravityModifier.scalar = 1e6f;
    InitialModule readInitial;
    ASSERT_TRUE(FastReadModule(readInitial, WriteModule(initial)));
    EXPECT_EQ(readInitial.startLifetime.GetScalar(), 0.0001f);
    EXPECT_EQ(readInitial.gravityModifier.GetScalar(), 100000.0f);
}

TEST(ParticleModuleRecords, LimitVelocityStoresItsSwitchesOutOfMemberOrder)
{
    ClampVelocityModule module;
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        DescribeModule(build, module, "ClampVelocityModule");
    }
    std::vector<std::string> names;
    // The children come in the order in which the module visited its fields, which is also the
    // byte order a fast read relies on. Reordering those visits would change the stored format.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    const std::vector<std::string> expected = {"enabled", "x", "y", "z", "magnitude", "separateAxis", "inWorldSpace",
                                               "multiplyDragByParticleSize", "multiplyDragByParticleVelocity", "dampen", "drag"};
    EXPECT_EQ(names, expected);

    // Bytes: after the four limit curves, separateAxis then inWorldSpace.
    module.separateAxis = true;
    module.inWorldSpace = false;
    ClampVelocityModule read;
    ASSERT_TRUE(FastReadModule(read, WriteModule(module)));
    EXPECT_TRUE(read.separateAxis);
    EXPECT_FALSE(read.inWorldSpace);
}

TEST(ParticleModuleRecords, OldMainModuleRecordsConvertTheirGravityAndInheritance)
{
    // Version 1 keeps the inheritance in the main module and the gravity modifier as a float;
    // version 2 the gravity alone. Fields the old records lack keep their defaults.
    for (int version : {1, 2})
    {
        StreamWriteTransfer old;
        // The stored enabled byte is 0, yet the module is expected to end enabled: the main module
        // does not take over a stored off state.
        old.Write<uint8_t>(0);
        old.Align();
        // Only version 1 has this float in front of the gravity. The tree below branches in the
        // same way, as bytes and fields must stay in step.
        if (version == 1)
            old.Write<float>(0.75f);
        old.Write<float>(0.5f);
        InitialModule module;
        // Starts as a curve, so the scalar state expected below has to come from the conversion.
        module.gravityModifier.Reset(kMMCCurve, 3.0f);
        ReadModuleWithTree(
            module, "InitialModule",
            [&](TypeTreeTransfer& build) {
                build.BeginField("m_Value", "InitialModule", nullptr, 0);
                build.SetVersion(version);
                build.TransferBasic("enabled", "bool", nullptr, 1);
                build.Align();
                if (version == 1)
                    build.TransferBasic("inheritVelocity", "float", nullptr, 4);
                build.TransferBasic("gravityModifier", "float", nullptr, 4);
                build.EndField();
            },
            BytesOf(old));
        EXPECT_TRUE(module.enabled);
        EXPECT_EQ(module.gravityModifier.GetState(), kMMCScalar);
        EXPECT_EQ(module.gravityModifier.GetScalar(), 0.5f);
        EXPECT_EQ(module.legacyInheritVelocity, version == 1 ? 0.75f : 0.0f);
        EXPECT_EQ(module.GetMaxNumParticles(), 1000);
        EXPECT_EQ(module.startLifetime.GetScalar(), 5.0f);
    }
}

namespace
{
// Reads a record holding only a layer mask field, stored as a "BitField" of the given version.
template<typename Module>
void ReadStoredLayerMask(Module& module, const char* recordType, const char* field, int bitFieldVersion, uint32_t bits)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Holder", nullptr, 0);
        build.BeginField("m_Value", recordType, nullptr, 0);
        build.BeginField(field, "BitField", nullptr, 0);
        // SetVersion applies to the field opened last, so this call must stay between the mask's
        // BeginField and its EndField. It is the version of the "BitField" that decides how the
        // bits are read, not that of the module around it.
        build.SetVersion(bitFieldVersion);
        build.TransferBasic("m_Bits", "unsigned int", nullptr, 4, 0x400001);
        build.EndField();
        build.EndField();
        build.EndField();
    }
    StreamWriteTransfer writer;
    writer.Write<uint32_t>(bits);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    transfer.BeginField("Base", "Holder", nullptr, false);
    CheckedReadFields fields(transfer);
    fields.Record("m_Value", recordType, nullptr, [&] { module.TransferFields(fields); });
    transfer.EndField();
    transfer.GetCachedReader().End();
}
} // namespace

TEST(ParticleModuleTransfer, LayerMasksOfVersionOneBitFieldsWidenBitFive)
{
    struct Case
    {
        int version;
        uint32_t stored, expected;
    };
    // In version 1 a set bit five also sets the upper sixteen bits: 0x20 becomes 0xFFFF0020, and
    // 0x21 keeps its bit zero as well. 0x8000 stays as it is, so the top bit of a 16-bit mask is
    // not extended. Version 2 masks are taken unchanged.
    for (const Case& c : {Case{1, 0x20u, 0xFFFF0020u}, Case{1, 0x8000u, 0x8000u}, Case{1, 0x21u, 0xFFFF0021u}, Case{2, 0x20u, 0x20u}})
    {
        CollisionModule collision;
        ReadStoredLayerMask(collision, "CollisionModule", "collidesWith", c.version, c.stored);
        EXPECT_EQ(collision.collidesWith, c.expected) << c.version << " " << c.stored;
        // Both modules have to convert a stored mask alike, so each case runs through the second
        // one too.
        ExternalForcesModule forces;
        ReadStoredLayerMask(forces, "ExternalForcesModule", "influenceMask", c.version, c.stored);
        EXPECT_EQ(forces.influenceMask, c.expected) << c.version << " " << c.stored;
        EXPECT_EQ(forces.multiplier, 1.0f) << "absent fields keep their values";
    }
}
