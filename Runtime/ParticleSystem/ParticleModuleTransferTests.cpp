#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
template<typename Module>
void DescribeModule(TypeTreeTransfer& build, Module& module, const char* typeName)
{
    TypeTreeFields fields(build);
    fields.Record("m_Value", typeName, &module, [&] { module.TransferFields(fields); });
}

template<typename Module>
dynamic_array<uint8_t> WriteModule(Module& module)
{
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    module.TransferFields(fields);
    writer.Write<int32_t>(0x5EA1);
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// Fast-reads a module and the marker written after it; false when the stream failed or
// the module did not end where the marker starts.
template<typename Module>
bool FastReadModule(Module& module, const dynamic_array<uint8_t>& bytes)
{
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields fields(reader);
    module.TransferFields(fields);
    return reader.Read<int32_t>() == 0x5EA1 && !reader.HasFailed();
}

// Checked-reads "m_Value" of a holder whose stored tree `describe` builds.
template<typename Module, typename Describe>
void ReadModuleWithTree(Module& module, const char* typeName, Describe describe, const dynamic_array<uint8_t>& bytes)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Holder", nullptr, 0);
        describe(build);
        build.EndField();
    }
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    transfer.BeginField("Base", "Holder", nullptr, false);
    CheckedReadFields fields(transfer);
    fields.Record("m_Value", typeName, nullptr, [&] { module.TransferFields(fields); });
    transfer.EndField();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
}

void SetCurveBurst(ParticleSystemEmissionBurst& burst)
{
    burst.countCurve.Reset(kMMCCurve, 5.0f);
}

dynamic_array<uint8_t> BytesOf(StreamWriteTransfer& writer)
{
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}
} // namespace

TEST(ParticleModuleTransfer, EmissionRoundTripsAndEmptiesTheUnusedSlots)
{
    EmissionModule module;
    ParticleSystemEmissionData& data = module.GetData();
    data.rateOverTime.Reset(kMMCTwoConstants, 12.0f);
    data.rateOverTime.SetMinScalar(3.0f);
    data.burstCount = 2;
    data.bursts[0].time = 1.5f;
    data.bursts[0].cycleCount = 3;
    SetCurveBurst(data.bursts[1]);
    data.bursts[5].time = 4.0f; // a slot beyond the count
    const dynamic_array<uint8_t> bytes = WriteModule(module);
    EXPECT_EQ(data.bursts[5].probability, 0.0f);
    EXPECT_EQ(data.bursts[5].time, 0.0f);
    EXPECT_EQ(data.bursts[5].countCurve.GetScalar(), 1.0f);

    EmissionModule fast;
    ASSERT_TRUE(FastReadModule(fast, bytes));
    EmissionModule checked;
    ReadModuleWithTree(checked, "EmissionModule", [&](TypeTreeTransfer& build) { DescribeModule(build, module, "EmissionModule"); }, bytes);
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
    writer.Write<uint8_t>(1);
    writer.Align();
    MinMaxCurve rate;
    rate.Reset(kMMCScalar, 10.0f);
    rate.TransferWrite(writer);
    rate.Reset(kMMCScalar, 0.0f);
    rate.TransferWrite(writer);
    writer.Write<int32_t>(12);
    writer.WriteCount(10);
    StreamWriteFields writeFields(writer);
    for (int i = 0; i < 10; ++i)
    {
        ParticleSystemEmissionBurst burst;
        burst.time = static_cast<float>(i);
        burst.TransferFields(writeFields);
    }
    writer.Write<int32_t>(0x5EA1);
    EmissionModule many;
    ASSERT_TRUE(FastReadModule(many, BytesOf(writer)));
    EXPECT_EQ(many.GetData().burstCount, 8);
    EXPECT_EQ(many.GetData().bursts[7].time, 7.0f);

    // A count above the bursts stored uses only those; the slots beyond lose their keys.
    EmissionModule source;
    source.GetData().burstCount = 2;
    dynamic_array<uint8_t> bytes = WriteModule(source);
    const size_t countAt = 4 + 2 * 44;
    bytes[countAt] = 5;
    EmissionModule target;
    SetCurveBurst(target.GetData().bursts[3]);
    target.GetData().bursts[3].countCurve.GetOrCreateMaxCurve().AddKey(Keyframe(0.5f, 9.0f));
    target.GetData().bursts[3].time = 2.0f;
    ASSERT_TRUE(FastReadModule(target, bytes));
    EXPECT_EQ(target.GetData().burstCount, 2);
    const MinMaxCurve& dropped = target.GetData().bursts[3].countCurve;
    EXPECT_EQ(dropped.GetMaxBlock()->curve.GetKeyCount(), 2);
    EXPECT_EQ(target.GetData().bursts[3].time, 2.0f);

    // A vector count beyond the bytes fails the read without using a burst.
    bytes[countAt + 4] = 0xFF;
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
    const Case cases[] = {
        {-1.0f, -3.0f, -2.0f, -2, 0.0f, 1.5f, 0.0f, 0.0f, 0.0f, 0, 1e-4f, 1.0f},
        {2.0f, 4.0f, 1.0f, 5, 0.5f, -0.5f, 2.0f, 4.0f, 1.0f, 5, 0.5f, 0.0f},
        {0.0f, 0.0f, 0.0f, 0, 5e-5f, 0.25f, 0.0f, 0.0f, 0.0f, 0, 1e-4f, 0.25f},
    };
    for (const Case& c : cases)
    {
        StreamWriteTransfer writer;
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
    distance.GetData().burstCount = 3;
    ReadModuleWithTree(
        distance, "EmissionModule",
        [&](TypeTreeTransfer& build) {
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
    EXPECT_EQ(distance.GetData().rateOverTime.GetScalar(), 0.0f);
    EXPECT_EQ(distance.GetData().burstCount, 0);

    // Version 3: counts and times of the first four bursts in separate fields; a burst
    // whose fields are absent counts 0.
    StreamWriteTransfer v3;
    v3.Write<uint8_t>(1);
    v3.Align();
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
            for (const char* name : {"cnt0", "cnt1", "cntmax0", "cntmax1", "time0", "time1"})
                build.TransferBasic(name, name[0] == 't' ? "float" : "int", nullptr, 4);
            build.EndField();
        },
        BytesOf(v3));
    const ParticleSystemEmissionData& data = counted.GetData();
    EXPECT_EQ(data.rateOverTime.GetScalar(), 10.0f); // the current field, absent, keeps its value
    EXPECT_EQ(data.burstCount, 2);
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
    const size_t rangeEnd = rotationBytes.size() - 4;
    rotationBytes[rangeEnd - 1] = 0xC0; // y = -2
    rotationBytes[rangeEnd - 2] = 0;
    RotationBySpeedModule rotationBack;
    ASSERT_TRUE(FastReadModule(rotationBack, rotationBytes));
    EXPECT_EQ(rotationBack.range, Vector2f(2.0f, 0.0f));
    EXPECT_TRUE(rotationBack.separateAxes);

    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        DescribeModule(build, rotation, "RotationBySpeedModule");
    }
    const TypeTreeIterator range = tree.Root().FindChildByPath("range");
    ASSERT_FALSE(range.IsNull());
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
    EXPECT_FLOAT_EQ(back.x.Evaluate(0.5f, 0.0f), 2.0f);
}
