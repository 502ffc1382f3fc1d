/*
 * Checks reading the sub-emitter list in its present and older forms, choosing the usable entries,
 * and the arithmetic behind birth emission. The reading tests write bytes by hand and describe
 * them with a matching type tree, so each can pose as any stored version; the round trip uses the
 * fast path instead. The birth tests call static functions with plain numbers and need no particle
 * system, while the others use a fixture that can create real ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <algorithm>
#include <cmath>
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// Checked-reads a module whose stored tree `describe` builds from the bytes.
template<typename Describe>
void ReadSubModule(SubModule& module, Describe describe, const dynamic_array<uint8_t>& bytes)
{
    // The module is stored as field "m_Value" inside a "Holder" record, so `describe` supplies the
    // whole module record, its version included. The order and sizes it declares must match
    // `bytes`.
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
    fields.Record("m_Value", "SubModule", nullptr, [&] { module.TransferFields(fields); });
    transfer.EndField();
    // Shows that the declared fields did not run past the end of the bytes, which would happen if
    // the tree and the hand-written data disagreed.
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
}

// Writes a reference from a bare instance ID, with 0 for null, so a test can store one without a
// live system.
void WriteReference(StreamWriteTransfer& writer, int32_t instanceID)
{
    PPtr<ParticleSystem> reference(instanceID);
    reference.TransferStreamWrite(writer);
}

class SubModuleTest : public ParticleSystemComponentTest
{
};
} // namespace

TEST_F(SubModuleTest, TheOldFormReadsAsElements)
{
    ParticleSystem* death = MakeSystem("death");
    // Six references, only the death one set.
    StreamWriteTransfer writer;
    writer.Write<uint8_t>(1);
    writer.Align();
    // Slot 4 is the first of the two death references, and 4 / 2 = 2 is the death type. The five
    // null slots must produce no elements, which leaves a list of one.
    for (int k = 0; k < 6; ++k)
        WriteReference(writer, k == 4 ? death->GetInstanceID() : 0);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    auto describe = [](TypeTreeTransfer& build) {
        build.BeginField("m_Value", "SubModule", nullptr, 0);
        build.SetVersion(1);
        build.TransferBasic("enabled", "bool", nullptr, 1);
        build.Align();
        // Same order as the bytes written above: the stored tree has no "subEmitters" array, only
        // the six references.
        for (const char* name : {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision", "subEmitterCollision1", "subEmitterDeath",
                                 "subEmitterDeath1"})
            PPtr<ParticleSystem>().TransferTypeTree(build, name);
        build.EndField();
    };
    SubModule module;
    ReadSubModule(module, describe, bytes);
    ASSERT_EQ(module.subEmitters.size(), 1u);
    EXPECT_EQ(module.subEmitters[0].emitter.GetInstanceID(), death->GetInstanceID());
    EXPECT_EQ(module.subEmitters[0].type, SubEmitterEntry::kDeath);
    // The old form stores neither properties nor a probability, so the element has the defaults of
    // a new entry.
    EXPECT_EQ(module.subEmitters[0].properties, 0);
    EXPECT_EQ(module.subEmitters[0].emitProbability, 1.0f);

    // All six null: one null element, which nothing uses.
    StreamWriteTransfer empty;
    empty.Write<uint8_t>(1);
    empty.Align();
    for (int k = 0; k < 6; ++k)
        WriteReference(empty, 0);
    SubModule none;
    ReadSubModule(none, describe, dynamic_array<uint8_t>(empty.GetData().begin(), empty.GetData().end()));
    ASSERT_EQ(none.subEmitters.size(), 1u);
    EXPECT_TRUE(none.subEmitters[0].emitter.IsNull());
    dynamic_array<const SubEmitterEntry*> usable(kMemTempAlloc);
    // The module was stored as enabled, so the count of 0 comes from the null emitter and not from
    // the disabled shortcut.
    EXPECT_EQ(none.GetUsableSubEmitters(usable), 0u);
}

TEST_F(SubModuleTest, OlderElementsLoseTheFlagsTheyDidNotKnow)
{
    struct Case
    {
        int version;
        int32_t expected;
    };
    // All three start from properties 31, the five lowest bits. Version 1 loses 8 and 16 and gives
    // 7, version 2 loses 16 and gives 15, and version 3 keeps 31.
    for (const Case& c : {Case{1, 7}, Case{2, 15}, Case{3, 31}})
    {
        StreamWriteTransfer writer;
        writer.Write<uint8_t>(1);
        writer.Align();
        // The element count, which the array stores ahead of its elements.
        writer.Write<int32_t>(1);
        WriteReference(writer, 0);
        writer.Write<int32_t>(9); // type: clamped to 4
        writer.Write<int32_t>(31);
        // Above 1 on purpose: the probability is limited to the range 0 to 1 and must come back as
        // 1.
        writer.Write<float>(1.5f);
        SubModule module;
        ReadSubModule(
            module,
            [&](TypeTreeTransfer& build) {
                build.BeginField("m_Value", "SubModule", nullptr, 0);
                // The module stays at version 2, so the array form is read and not the six
                // references. Only the element's own version changes from case to case.
                build.SetVersion(2);
                build.TransferBasic("enabled", "bool", nullptr, 1);
                build.Align();
                build.BeginField("subEmitters", "vector", nullptr, 0);
                build.BeginArray("Array", "Array", nullptr, 0);
                build.BeginField("data", "SubEmitterData", nullptr, 0);
                build.SetVersion(c.version);
                PPtr<ParticleSystem>().TransferTypeTree(build, "emitter");
                build.TransferBasic("type", "int", nullptr, 4);
                build.TransferBasic("properties", "int", nullptr, 4);
                build.TransferBasic("emitProbability", "float", nullptr, 4);
                build.EndField();
                build.EndArray();
                build.EndField();
                build.EndField();
            },
            dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end()));
        ASSERT_EQ(module.subEmitters.size(), 1u);
        EXPECT_EQ(module.subEmitters[0].properties, c.expected) << c.version;
        EXPECT_EQ(module.subEmitters[0].type, SubEmitterEntry::kManual);
        EXPECT_EQ(module.subEmitters[0].emitProbability, 1.0f);
    }
}

TEST_F(SubModuleTest, TheRecordRoundTripsAndAStoredCountBeyondTheBytesFails)
{
    SubModule source;
    source.enabled = true;
    source.subEmitters.resize(2);
    source.subEmitters[1].type = SubEmitterEntry::kCollision;
    source.subEmitters[1].properties = 5;
    source.subEmitters[1].emitProbability = 0.25f;
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    source.TransferFields(out);
    // A copy that can be changed: the same bytes serve the good read first and are then damaged
    // for the failing one.
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    SubModule read;
    {
        StreamReadTransfer reader(bytes.data(), bytes.size());
        StreamReadFields in(reader);
        read.TransferFields(in);
        EXPECT_FALSE(reader.HasFailed());
    }
    ASSERT_EQ(read.subEmitters.size(), 2u);
    EXPECT_EQ(read.subEmitters[1].type, SubEmitterEntry::kCollision);
    EXPECT_EQ(read.subEmitters[1].properties, 5);
    EXPECT_EQ(read.subEmitters[1].emitProbability, 0.25f);
    // A count of a billion elements in a few bytes: the read fails without allocating them.
    const int32_t huge = 1000000000;
    // The enabled byte and its padding fill the first four bytes, so the array's count sits at
    // offset 4. Only the count changes; the data behind it still holds two elements.
    std::memcpy(bytes.data() + 4, &huge, 4);
    SubModule crafted;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    crafted.TransferFields(in);
    EXPECT_TRUE(reader.HasFailed());
    // A failed read may leave some elements behind, but no more than the two the bytes really
    // hold.
    EXPECT_LE(crafted.subEmitters.size(), 2u);
}

TEST_F(SubModuleTest, UsableSubEmittersAreLiveActiveAndDistinctPerType)
{
    ParticleSystem* a = MakeSystem("a");
    ParticleSystem* b = MakeSystem("b");
    SubModule module;
    module.enabled = true;
    auto add = [&](ParticleSystem* system, int32_t type) {
        SubEmitterEntry entry;
        entry.emitter = PPtr<ParticleSystem>(system);
        entry.type = type;
        module.subEmitters.push_back(entry);
    };
    // The entries are added out of order, with one duplicate and one null. Of the five, three
    // remain: the birth of a, and the deaths of a and b. The same system may appear under two
    // types.
    add(b, SubEmitterEntry::kDeath);
    add(a, SubEmitterEntry::kBirth);
    add(a, SubEmitterEntry::kBirth);
    add(a, SubEmitterEntry::kDeath);
    add(nullptr, SubEmitterEntry::kBirth);
    dynamic_array<const SubEmitterEntry*> usable(kMemTempAlloc);
    ASSERT_EQ(module.GetUsableSubEmitters(usable), 3u);
    EXPECT_EQ(usable[0]->type, SubEmitterEntry::kBirth);
    EXPECT_EQ(usable[1]->type, SubEmitterEntry::kDeath);
    EXPECT_EQ(usable[2]->type, SubEmitterEntry::kDeath);
    // Within one type the order follows the instance ID and not the order of adding, where b's
    // death came before a's.
    EXPECT_LT(usable[1]->emitter.GetInstanceID(), usable[2]->emitter.GetInstanceID());
    // An inactive emitter is left out; a disabled module gives none.
    b->GetGameObject()->Deactivate(0);
    // b was listed for death only, so dropping it leaves the two entries of a. The call empties
    // `usable` first, so the vector can be passed again.
    EXPECT_EQ(module.GetUsableSubEmitters(usable), 2u);
    module.enabled = false;
    EXPECT_EQ(module.GetUsableSubEmitters(usable), 0u);
}

TEST(SubModuleBirth, TheWindowAfterTheStartDelayWithinTheDuration)
{
    // A parent living 5 s; the sub-emitter starts 2 s into it and lasts 1 s unless it loops.
    struct Case
    {
        float ageSeconds, limit;
        bool active;
    };
    // A limit so large that no time in the table reaches it, as for a looping sub-emitter.
    const float kForever = 3.4028235e38f;
    // Without looping the window runs from 2 s to 3 s of the parent's age, so 2.99 is active and
    // 3.01 is not. With the endless limit it stays open up to the last case, just before the
    // parent's 5 s are over.
    const Case cases[] = {
        {1.5f, 1.0f, false}, {2.01f, 1.0f, true}, {2.5f, 1.0f, true}, {2.99f, 1.0f, true},
        {3.01f, 1.0f, false}, {4.0f, 1.0f, false}, {4.0f, kForever, true}, {4.99f, kForever, true},
    };
    for (const Case& c : cases)
    {
        // The function wants percent: an age of 2.5 s out of 5 s is 50. The 0.2 passed below is
        // the inverse of the same 5 s.
        const float agePercent = c.ageSeconds / 5.0f * 100.0f;
        const SubModule::BirthInterval interval = SubModule::ComputeBirthInterval(agePercent, 0.2f, 2.0f, 0.02f, c.limit);
        EXPECT_EQ(interval.active, c.active) << c.ageSeconds << " " << c.limit;
        // The time counts from the delay, so it is negative for the first case: 1.5 - 2 = -0.5.
        // The values are checked for inactive cases too, and with a tolerance, as they pass
        // through percent and back.
        EXPECT_NEAR(interval.nowSeconds, c.ageSeconds - 2.0f, 1e-4f);
        EXPECT_NEAR(interval.nowSeconds - interval.previousSeconds, 0.02f, 1e-4f);
    }
    // A lifetime of nothing never emits.
    EXPECT_FALSE(SubModule::ComputeBirthInterval(50.0f, 0.0f, 0.0f, 0.02f, kForever).active);
}

TEST(SubModuleBirth, CountsCarryTheFractionInTheParentsTime)
{
    struct Case
    {
        float rate, previous, now;
        uint32_t count;
    };
    // Traced at 10 a second: from 0.45 to 0.55 the carried 0.5 plus 1.0 gives 1 whole particle.
    // From 0.41 to 0.49, 0.1 plus 0.8 stays below 1 and gives 0. From -0.5 to 0.25 only the time
    // after 0 counts, so 2.5 gives 2.
    const Case cases[] = {
        {10.0f, 0.45f, 0.55f, 1}, {10.0f, 0.41f, 0.49f, 0}, {10.0f, -0.5f, 0.25f, 2}, {0.0f, 0.0f, 5.0f, 0}, {100.0f, 0.0f, 1.0f, 100},
    };
    // A constant rate carries from the fraction its count left at the previous time: the
    // whole particles reached between the two times.
    for (const Case& c : cases)
    {
        ParticleSystemEmissionData emission;
        emission.rateOverTime.Reset(kMMCScalar, c.rate);
        ParticleSystemEmissionState state;
        const float reached = std::max(c.previous, 0.0f) * c.rate;
        state.carriedFraction = reached - std::floor(reached);
        // The normalised times stay 0 because a constant rate doesn't depend on them; only the
        // times in seconds set the length of the step.
        SubModule::BirthInterval interval{true, 0.0f, 0.0f, c.previous, c.now};
        // A parent speed of 0 takes the rate over distance out of the result, so the count comes
        // from time alone.
        const SubModule::BirthCounts counts = SubModule::CountBirth(state, emission, 0.0f, interval);
        EXPECT_EQ(counts.overTime, c.count) << c.rate << " " << c.previous << " " << c.now;
        EXPECT_EQ(counts.overDistance, 0u);
    }
    ParticleSystemEmissionData emission;
    ParticleSystemEmissionState state;
    // The NaN end time makes the step's length NaN. That fails the "greater than 0" test, so the
    // counts stay 0 although the interval is marked active.
    SubModule::BirthInterval broken{true, 0.0f, 0.0f, 0.0f, NAN};
    EXPECT_EQ(SubModule::CountBirth(state, emission, 0.0f, broken).overTime, 0u);
}
