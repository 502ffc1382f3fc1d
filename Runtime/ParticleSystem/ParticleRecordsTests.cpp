/*
 * Writes small records to bytes, reads them back through both the plain stream reader and the
 * reader that checks against a type tree, and expects the two to agree. WriteRecord makes the
 * bytes, and StreamReadRecord and CheckedReadRecord consume them; the callers pass generic
 * lambdas, so one field list serves writing, describing and reading. Further tests cover the shape
 * module's stepped random picks and the pointer set that collects force fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/ForceFieldSet.h"
#include "Runtime/ParticleSystem/MultiModeParameter.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"

namespace
{
// A holder record with one field list, written and read back through every form.
template<typename Body>
dynamic_array<uint8_t> WriteRecord(Body body)
{
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    body(fields);
    // The bytes are copied out because the writer's own buffer ends with this function.
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// Builds a type tree by running describe, then reads the bytes against that tree with read. The
// two bodies work on separate objects, so the pass that only describes the layout cannot touch the
// values under test. The result is false when the reader went past the end of the bytes.
template<typename Describe, typename Read>
bool CheckedReadRecord(Describe describe, Read read, const dynamic_array<uint8_t>& bytes)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Holder", nullptr, 0);
        TypeTreeFields fields(build);
        describe(fields);
        // The holder field must be closed here: the tree is complete only then, and the reader
        // below starts at its root.
        build.EndField();
    }
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    transfer.BeginField("Base", "Holder", nullptr, false);
    CheckedReadFields fields(transfer);
    read(fields);
    transfer.EndField();
    // The outcome is taken before End() is called on the reader.
    const bool fine = !transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().End();
    return fine;
}

// Reads the bytes in the order the body lists its fields, with no type tree to compare against;
// false means the reader reported a failure.
template<typename Body>
bool StreamReadRecord(Body body, const dynamic_array<uint8_t>& bytes)
{
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields fields(reader);
    body(fields);
    return !reader.HasFailed();
}

// A record stored with the given values as they are (the writer clamps only after it wrote).
MultiModeParameter Stored(MultiModeParameter::Variant variant, float value, int32_t mode, float spread)
{
    MultiModeParameter record(variant);
    record.value = value;
    record.mode = mode;
    record.spread = spread;
    return record;
}
} // namespace

TEST(MultiModeParameterTest, EveryReadClampsByTheVariantsRule)
{
    // The stored members are what goes into the bytes, the last three what must come out. Both
    // halves are filled in the order value, spread, mode.
    struct Case
    {
        MultiModeParameter::Variant variant;
        float storedValue, storedSpread;
        int32_t storedMode;
        float value, spread;
        int32_t mode;
    };
    // Angles stay within 0 to 360 and the minimum variant does not go below 0.0001. In both
    // variants mode is held to 0 to 3 and spread to 0 to 1, so mode 7 reads as 3 and spread 1.5 as
    // 1.
    const Case cases[] = {
        {MultiModeParameter::kAngle, 400.0f, 0.5f, 1, 360.0f, 0.5f, 1},
        {MultiModeParameter::kAngle, -5.0f, 0.5f, 2, 0.0f, 0.5f, 2},
        {MultiModeParameter::kMinimum, 0.0f, 0.0f, 7, 0.0001f, 0.0f, 3},
        {MultiModeParameter::kMinimum, 2.5f, 1.5f, -1, 2.5f, 1.0f, 0},
        {MultiModeParameter::kMinimum, -3.0f, -0.5f, 3, 0.0001f, 0.0f, 3},
    };
    for (const Case& c : cases)
    {
        MultiModeParameter stored = Stored(c.variant, c.storedValue, c.storedMode, c.storedSpread);
        // Writing also clamps the object itself once the bytes are out, which is why stored joins
        // the comparison below.
        const dynamic_array<uint8_t> bytes = WriteRecord([&](auto& fields) { stored.TransferFields(fields); });
        MultiModeParameter fast(c.variant);
        ASSERT_TRUE(StreamReadRecord([&](auto& fields) { fast.TransferFields(fields); }, bytes));
        MultiModeParameter checked(c.variant);
        MultiModeParameter shape(c.variant);
        ASSERT_TRUE(CheckedReadRecord([&](auto& fields) { shape.TransferFields(fields); },
                                      [&](auto& fields) { checked.TransferFields(fields); }, bytes));
        // Built again from the raw values, since the write has already clamped stored and Validate
        // would have nothing left to do.
        MultiModeParameter validated = Stored(c.variant, c.storedValue, c.storedMode, c.storedSpread);
        validated.Validate();
        for (const MultiModeParameter* read : {&fast, &checked, &validated, &stored})
        {
            EXPECT_EQ(read->value, c.value) << c.storedValue;
            EXPECT_EQ(read->mode, c.mode) << c.storedMode;
            EXPECT_EQ(read->spread, c.spread) << c.storedSpread;
        }
    }
}

TEST(MultiModeParameterTest, AWriteStoresTheValuesAsTheyWereAndAPlainRecordHasNoValue)
{
    // The three values are all out of range, so a clamp applied before the write would show in the
    // raw bytes.
    MultiModeParameter arc = Stored(MultiModeParameter::kAngle, 400.0f, 7, 1.5f);
    const dynamic_array<uint8_t> bytes = WriteRecord([&](auto& fields) { arc.TransferFields(fields); });
    StreamReadTransfer raw(bytes.data(), bytes.size());
    // Raw reads follow the stored order: value, mode, spread.
    EXPECT_EQ(raw.Read<float>(), 400.0f);
    EXPECT_EQ(raw.Read<int32_t>(), 7);
    EXPECT_EQ(raw.Read<float>(), 1.5f);

    // "m_MeshSpawn" writes mode, spread and speed only, and keeps its value in memory.
    MultiModeParameter meshSpawn = Stored(MultiModeParameter::kPlain, 12.0f, 2, 0.25f);
    const dynamic_array<uint8_t> plain = WriteRecord([&](auto& fields) { meshSpawn.TransferFields(fields); });
    // The plain variant is shorter by exactly the missing value.
    EXPECT_EQ(plain.size() + sizeof(float), bytes.size());
    StreamReadTransfer plainRaw(plain.data(), plain.size());
    EXPECT_EQ(plainRaw.Read<int32_t>(), 2);
    EXPECT_EQ(plainRaw.Read<float>(), 0.25f);
    MultiModeParameter read(MultiModeParameter::kPlain);
    // A value that appears nowhere in the bytes: finding 9 afterwards proves that the read left
    // the member alone.
    read.value = 9.0f;
    ASSERT_TRUE(StreamReadRecord([&](auto& fields) { read.TransferFields(fields); }, plain));
    EXPECT_EQ(read.value, 9.0f);
    EXPECT_EQ(read.mode, 2);
    EXPECT_EQ(read.spread, 0.25f);
}

TEST(ShapeRandomTest, ASpreadQuantisesThePicksAndALaneWithoutOneKeepsItsPlainPick)
{
    RandomGenerator4 random;
    random.SetSeed(1234);
    const float range[4] = {360.0f, 360.0f, 360.0f, 10.0f};
    // Spread is the step width in units of the range. A step of 90 in a range of 360 allows 0, 90,
    // 180 and 270; lane 1 has no step, and lane 3 moves in halves up to 9.5.
    const float spread[4] = {90.0f, 0.0f, 90.0f, 0.5f};
    std::set<float> quantised;
    bool laneOneQuantised = true;
    for (int draw = 0; draw < 500; ++draw)
    {
        float out[4];
        ShapeModule::RandomWithSpread(random, range, spread, out);
        for (int lane = 0; lane < 4; ++lane)
        {
            // Lane 1 is the one at risk, as dividing by its step of zero must not reach the
            // result.
            ASSERT_FALSE(std::isnan(out[lane])) << lane;
            EXPECT_GE(out[lane], 0.0f);
            EXPECT_LT(out[lane], range[lane]);
        }
        // Lanes 0 and 2 have the same range and step, so their picks belong to one set.
        quantised.insert(out[0]);
        quantised.insert(out[2]);
        EXPECT_EQ(std::fmod(out[3], 0.5f), 0.0f);
        laneOneQuantised = laneOneQuantised && std::fmod(out[1], 90.0f) == 0.0f;
    }
    // The comparison works both ways: a pick off the grid adds an element, and a step that is
    // never picked leaves one out. The fixed seed keeps the outcome the same from run to run.
    EXPECT_EQ(quantised, (std::set<float>{0.0f, 90.0f, 180.0f, 270.0f}));
    EXPECT_FALSE(laneOneQuantised) << "lane 1 has no spread of its own";

    // Without a spread in lane 0 every lane picks anywhere in its range.
    const float none[4] = {0.0f, 90.0f, 90.0f, 90.0f};
    std::set<float> plain;
    for (int draw = 0; draw < 50; ++draw)
    {
        float out[4];
        ShapeModule::RandomWithSpread(random, range, none, out);
        plain.insert(out[1]);
    }
    // Stepped picks could give at most four different values, so more than forty shows that lane
    // 1's step of 90 was ignored.
    EXPECT_GT(plain.size(), 40u);
}

TEST(ForceFieldSetTest, ARepeatedInsertFindsTheFirstBucket)
{
    ForceFieldSet set;
    EXPECT_EQ(set.GetCount(), 0u);
    // Only the addresses serve as keys; the integers are never read, so they need no values.
    int objects[3];
    const ForceFieldSet::InsertResult first = set.Insert(&objects[0]);
    EXPECT_TRUE(first.inserted);
    EXPECT_EQ(set.GetBucketCount(), 64u);
    const ForceFieldSet::InsertResult again = set.Insert(&objects[0]);
    EXPECT_FALSE(again.inserted);
    // A repeated insert hands back the bucket of the first one and leaves the count alone.
    EXPECT_EQ(again.bucket, first.bucket);
    EXPECT_EQ(first.bucket->tag, ForceFieldSet::HashOf(&objects[0]));
    // The low two bits of a stored tag are clear.
    EXPECT_EQ(first.bucket->tag & 3u, 0u);
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_TRUE(set.Insert(&objects[1]).inserted);
    EXPECT_TRUE(set.Contains(&objects[1]));
    EXPECT_FALSE(set.Contains(&objects[2]));
}

TEST(ForceFieldSetTest, TheFortyThirdInsertDoublesTheBuckets)
{
    ForceFieldSet set;
    // Sized once and never grown, so the addresses used as keys stay valid.
    std::vector<int> objects(200);
    for (int i = 0; i < 42; ++i)
        set.Insert(&objects[i]);
    EXPECT_EQ(set.GetBucketCount(), 64u);
    // The table may fill to two thirds: 64 * 2 / 3 = 42 in whole numbers, so 42 inserts use up the
    // budget without growing it.
    EXPECT_EQ(set.GetFreeBudget(), 0u);
    set.Insert(&objects[42]);
    EXPECT_EQ(set.GetBucketCount(), 128u);
    // 128 * 2 / 3 is 85, and with 43 entries carried over 42 are left.
    EXPECT_EQ(set.GetFreeBudget(), 128u * 2 / 3 - 43);
    // Everything survives the growth, and further ones too.
    for (int i = 43; i < 200; ++i)
        set.Insert(&objects[i]);
    EXPECT_EQ(set.GetCount(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(set.Contains(&objects[i])) << i;
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0u);
    EXPECT_FALSE(set.Contains(&objects[0]));
}

TEST(InfluenceListTest, AReadLeavesExactlyTheStoredForceFields)
{
    dynamic_array<int32_t> stored(kMemParticles);
    stored.resize_initialized(3, 0);
    const dynamic_array<uint8_t> bytes = WriteRecord([&](auto& fields) { ExternalForcesModule::TransferInfluenceList(fields, stored); });
    // Four bytes of count, then twelve per reference: a 32-bit and a 64-bit number.
    ASSERT_EQ(bytes.size(), 4u + 3u * 12u);

    // The list must shrink from five entries and grow from none. The filler 77 would give away an
    // entry that the read kept.
    for (size_t before : {size_t(5), size_t(0)})
    {
        dynamic_array<int32_t> fast(kMemParticles);
        fast.resize_initialized(before, 77);
        ASSERT_TRUE(StreamReadRecord([&](auto& fields) { ExternalForcesModule::TransferInfluenceList(fields, fast); }, bytes));
        EXPECT_EQ(fast.size(), 3u) << before;
        dynamic_array<int32_t> checked(kMemParticles);
        checked.resize_initialized(before, 77);
        dynamic_array<int32_t> shape(kMemParticles);
        ASSERT_TRUE(CheckedReadRecord([&](auto& fields) { ExternalForcesModule::TransferInfluenceList(fields, shape); },
                                      [&](auto& fields) { ExternalForcesModule::TransferInfluenceList(fields, checked); }, bytes));
        EXPECT_EQ(checked.size(), 3u) << before;
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(fast[i], 0) << "a null reference reads as no force field";
            EXPECT_EQ(checked[i], 0);
        }
    }
}

TEST(InfluenceListTest, ACountTheStoredBytesCannotHoldFailsTheRead)
{
    // Far too many, the largest count and a negative one, each followed by bytes for just three
    // entries.
    for (int32_t count : {1000000, 0x7FFFFFFF, -1})
    {
        StreamWriteTransfer writer;
        writer.Write<int32_t>(count);
        for (int i = 0; i < 3; ++i)
        {
            writer.Write<int32_t>(0);
            writer.Write<int64_t>(0);
        }
        const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        dynamic_array<int32_t> list(kMemParticles);
        EXPECT_FALSE(StreamReadRecord([&](auto& fields) { ExternalForcesModule::TransferInfluenceList(fields, list); }, bytes)) << count;
        // The count must be refused before memory is reserved for it; a million entries would need
        // far more than 1024 slots.
        EXPECT_LE(list.capacity(), 1024u) << count;

        dynamic_array<int32_t> shape(kMemParticles);
        dynamic_array<int32_t> checked(kMemParticles);
        EXPECT_FALSE(CheckedReadRecord([&](auto& fields) { ExternalForcesModule::TransferInfluenceList(fields, shape); },
                                       [&](auto& fields) { ExternalForcesModule::TransferInfluenceList(fields, checked); }, bytes))
            << count;
        // The checked reader may keep entries that really were in the bytes, but no more than
        // those three.
        EXPECT_LE(checked.size(), 3u) << count;
    }
}
