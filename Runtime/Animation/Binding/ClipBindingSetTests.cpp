/*
 * Builds small clips in memory, makes a binding set from them and checks the slots, per-clip maps,
 * defaults and used value counts that come out, as well as binding identity and the reading of
 * values through the maps. The fixture keeps one set at a time in m_Set, built with its own
 * allocator, while the clips' data comes from each clip's allocator. Teardown destroys the set and
 * then expects that nothing from the fixture's allocator is left. The expected numbers follow from
 * the order in which each test lists its curves, since a curve's first value lies just after the
 * values of the curves before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Evaluation/Clip.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/TestPersistentManager.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kolvex;

namespace
{
constexpr int32_t kTransformID = 4;
constexpr int32_t kScriptID = 114;

// The tests use attribute 1 for a position, 2 for a quaternion, 3 for a scale and 4 for Euler
// angles. The order goes into customType, and for an Euler curve it comes back in eulerOrderMap.
GenericBinding TransformCurve(uint32_t path, uint32_t attribute, uint8_t order = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.typeID = kTransformID;
    binding.customType = order;
    return binding;
}

// The path is fixed at 9, so two of these curves differ only by type, attribute, script or the two
// kind flags.
GenericBinding PropertyCurve(int32_t typeID, uint32_t attribute, int32_t script = 0, bool objectReference = false, bool integer = false)
{
    GenericBinding binding;
    binding.path = 9;
    binding.attribute = attribute;
    binding.typeID = typeID;
    binding.script = script;
    binding.isPPtrCurve = objectReference ? 1 : 0;
    binding.isIntCurve = integer ? 1 : 0;
    return binding;
}

// The two statics matter only for their addresses, which are distinct even though both hold 0.
// Scripts 10 and 11 give one class, 12 another, and any other ID gives null.
const void* ScriptClassForTests(int32_t script)
{
    static const int classA = 0, classB = 0;
    return script == 10 || script == 11 ? &classA : script == 12 ? &classB : nullptr;
}

class ClipBindingSetTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterAnimationClipClasses(); }
    void TearDown() override
    {
        DestroyClipBindingSet(m_Set, m_Allocator);
        m_Set = nullptr;
        // The resolver is set outside the fixture, so it is cleared here. Otherwise a later test
        // would match scripts by class where it expects only equal IDs to match.
        SetClipBindingScriptResolver(nullptr);
        ObjectModelTest::TearDown();
        EXPECT_EQ(0, m_Allocator.m_Live);
    }

    // A compiled clip whose bindings' first `animatedValues` values come from streamed
    // curves and the rest from its constant curves with the given values.
    AnimationClip& NewClip(std::vector<GenericBinding> bindings, uint32_t animatedValues, std::vector<float> constants = {})
    {
        return Compile(*NewObject<AnimationClip>(), std::move(bindings), animatedValues, std::move(constants));
    }
    // Takes the clip from the caller so that a test can also compile one it produced in another
    // way, as the test for clips still being loaded does.
    AnimationClip& Compile(AnimationClip& clipObject, std::vector<GenericBinding> bindings, uint32_t animatedValues, std::vector<float> constants = {})
    {
        AnimationClip* clip = &clipObject;
        // The constant, the clip data and the constant values all come from the clip's own
        // allocator. The live count checked at teardown therefore covers the binding set alone.
        ClipMuscleConstant* constant = CreateClipMuscleConstant(clip->GetMuscleClipAllocator());
        Clip* data = NewRecord<Clip>(clip->GetMuscleClipAllocator());
        // Only the curve count is set and no keys are written. The tests that read values pass
        // them in as a plain array instead of sampling the clip.
        data->m_StreamedClip.curveCount = animatedValues;
        AllocateCountedArray(data->m_ConstantClip.data, uint32_t(constants.size()), clip->GetMuscleClipAllocator());
        for (size_t i = 0; i < constants.size(); ++i)
            data->m_ConstantClip.data[i] = constants[i];
        constant->m_Clip.Set(data);
        clip->SetMuscleClip(constant, 0);
        for (const GenericBinding& binding : bindings)
            clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        return *clip;
    }
    // Replaces m_Set without destroying the former set, so a test that builds twice must destroy
    // the first one itself.
    ClipBindingSet& Build(std::vector<const AnimationClip*> clips)
    {
        m_Set = CreateClipBindingSet(clips.data(), uint32_t(clips.size()), m_Allocator);
        return *m_Set;
    }

    test_support::FailingAllocator m_Allocator{1 << 30};
    ClipBindingSet* m_Set = nullptr;
};
} // namespace

TEST(ClipBindingIdentity, ValueCountsAndIdentityHash)
{
    // The hash is the path xor the attribute times 65537 (0x10001), so attribute 2 gives 0x20002.
    // Transform attribute 4 is hashed as 2, because an Euler and a quaternion curve on one path
    // are the same value and equal values need equal hashes.
    struct Case
    {
        GenericBinding binding;
        int values;
        uint32_t hash;
    } cases[] = {
        {TransformCurve(0x100, 1), 3, 0x100u ^ 65537u},
        {TransformCurve(0x100, 2), 4, 0x100u ^ 0x20002u},
        {TransformCurve(0x100, 3), 3, 0x100u ^ (3u * 65537u)},
        {TransformCurve(0x100, 4), 3, 0x100u ^ 0x20002u},
        {PropertyCurve(kScriptID, 2), 1, 9u ^ 0x20002u},
        {PropertyCurve(kScriptID, 0xABCD), 1, 9u ^ (0xABCDu * 65537u)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.values, GetBindingValueCount(c.binding)) << c.binding.attribute;
        EXPECT_EQ(c.hash, BindingIdentityHash(c.binding)) << c.binding.attribute;
    }
    // A quaternion and an Euler rotation are one value whatever the rotation order.
    EXPECT_TRUE(BindingsDenoteTheSameValue(TransformCurve(7, 2), TransformCurve(7, 4, 3)));
    EXPECT_FALSE(BindingsDenoteTheSameValue(TransformCurve(7, 1), TransformCurve(7, 3)));
    // No resolver is installed in this test, so scripts 0 and 10 remain two different values.
    EXPECT_FALSE(BindingsDenoteTheSameValue(PropertyCurve(kScriptID, 5, 0), PropertyCurve(kScriptID, 5, 10)));
}

TEST_F(ClipBindingSetTest, AQuaternionAndAnEulerCurveOnOnePathShareARotationSlot)
{
    AnimationClip& quaternion = NewClip({TransformCurve(7, 2)}, 4);
    AnimationClip& euler = NewClip({TransformCurve(7, 4, 2)}, 3);
    ClipBindingSet& set = Build({&quaternion, &euler});

    ASSERT_EQ(1u, set.transformBindingCount);
    EXPECT_EQ(1u, set.clipSet->slotCounts.count[kValueRotation]);
    const ClipSetEntry& first = set.clipSet->entries[0];
    const ClipSetEntry& second = set.clipSet->entries[1];
    // For a given clip at most one of the two rotation maps holds a position and the other holds
    // -1, which tells how the shared slot is to be read. Both curves are the first of their clip,
    // hence position 0.
    EXPECT_EQ(0, first.quaternionMap[0]);
    EXPECT_EQ(-1, first.eulerMap[0]);
    EXPECT_EQ(-1, second.quaternionMap[0]);
    EXPECT_EQ(0, second.eulerMap[0]);
    EXPECT_EQ(2, second.eulerOrderMap[0]);
}

TEST_F(ClipBindingSetTest, TransformValuesConstantInEveryClipBecomeDefaults)
{
    // Path 1: the same constant in both clips. Path 2: constant, but 2e-6 apart. Path 3:
    // constant in one clip, streamed in the other.
    AnimationClip& a = NewClip({TransformCurve(1, 1), TransformCurve(2, 1), TransformCurve(3, 1)}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Here path 3 takes values 0 to 2, path 1 values 3 to 5 and path 2 values 6 to 8. Path 1
    // differs from the other clip by about 5e-7, within the 1e-6 limit, while path 2 is about 2e-6
    // off in its last component.
    AnimationClip& b = NewClip({TransformCurve(3, 1), TransformCurve(1, 1), TransformCurve(2, 1)}, 3, {1.0000005f, 2, 3, 4, 5, 6.000002f});
    ClipBindingSet& set = Build({&a, &b});

    ASSERT_EQ(3u, set.transformBindingCount);
    EXPECT_EQ(2u, set.varyingTransformCount);
    // The varying paths 2 and 3 come first and the constant path 1 last, so varyingTransformCount
    // is also the index of the first constant slot.
    EXPECT_EQ(2u, set.transformBindings[0].path);
    EXPECT_EQ(3u, set.transformBindings[1].path);
    EXPECT_EQ(1u, set.transformBindings[2].path);
    // This counts floats, not slots: the one constant position takes three.
    ASSERT_EQ(3u, set.constantValueCount);
    // The comparison is exact, so the kept default must be the first clip's 1 and not the second
    // clip's 1.0000005.
    EXPECT_EQ((std::vector<float>{1, 2, 3}), std::vector<float>(set.constantValues, set.constantValues + 3));
    // The clips' maps follow the slots: a's path 2 starts at its value 3, b's at value 6.
    EXPECT_EQ(3, set.clipSet->entries[0].positionMap[0]);
    EXPECT_EQ(6, set.clipSet->entries[1].positionMap[0]);
    EXPECT_EQ(0, set.clipSet->entries[1].positionMap[1]);
    // Evaluation stops after the last varying value of each clip.
    EXPECT_EQ(9, set.clipSet->entries[0].usedValueCount);
    // The last varying value of this clip is path 2 at 6 to 8. It is a constant curve here, but
    // its slot varies across the set, so it still has to be evaluated.
    EXPECT_EQ(9, set.clipSet->entries[1].usedValueCount);
}

TEST_F(ClipBindingSetTest, ScriptsOfOneClassShareASlotAndObjectReferencesFollowTheIntegers)
{
    SetClipBindingScriptResolver(&ScriptClassForTests);
    const uint32_t gravity = CRC32::ComputeText("GravityWeight");
    AnimationClip& clip = NewClip(
        {
            PropertyCurve(kScriptID, 5, 10),
            PropertyCurve(50, 6, 0, true),           // sorts first by class, numbered after the integers
            PropertyCurve(kScriptID, 7, 0, false, true),
            PropertyCurve(95, gravity),
        },
        4);
    AnimationClip& other = NewClip({PropertyCurve(kScriptID, 5, 11), PropertyCurve(kScriptID, 5, 12)}, 2);
    clip.m_ClipBindingConstant.pptrCurveMapping.push_back(77);
    ClipBindingSet& set = Build({&clip, &other});

    EXPECT_EQ(3u, set.floatBindingCount) << "scripts 10 and 11 share a class, 12 does not";
    ASSERT_EQ(1u, set.integerBindingCount);
    ASSERT_EQ(1u, set.objectBindingCount);
    const ClipSetEntry& entry = set.clipSet->entries[0];
    // Object references share the integer part of the layout, so one integer and one object curve
    // make two slots.
    EXPECT_EQ(2u, set.clipSet->slotCounts.count[kValueInteger]);
    // The integer curve is the clip's third and starts at value 2, while the object curve is its
    // second and starts at value 1. Slot order and value order differ, and the map joins them.
    EXPECT_EQ(2, entry.integerMap[0]);
    EXPECT_EQ(1, entry.integerMap[1]);
    EXPECT_EQ(0, entry.objectFlagMap[0]);
    EXPECT_EQ(1, entry.objectFlagMap[1]);
    // The order of the float slots is not fixed here. The index picks the slot that the first clip
    // reads from its value 0, which is script 10's, and the other clip must read its own value 0
    // through that same slot.
    EXPECT_EQ(set.clipSet->entries[1].floatMap[entry.floatMap[1] == 0 ? 1 : 0], 0) << "the other clip's script 11 curve lands in script 10's slot";

    const CountedArray<animation::ValueConstant>& layout = set.clipSet->valueConstant->m_ValueArray;
    ASSERT_EQ(5u, layout.size());
    std::vector<uint32_t> types;
    for (const animation::ValueConstant& value : layout)
        types.push_back(value.m_Type);
    // The layout lists three float slots as type 1, then the integer and the object slot, both as
    // type 3.
    EXPECT_EQ((std::vector<uint32_t>{1, 1, 1, 3, 3}), types);
    EXPECT_EQ(6u, layout[4].m_ID);
    // m_Index counts within the kind, not within the whole layout: entry 4 is the second integer
    // slot, so it holds 1.
    EXPECT_EQ(1u, layout[4].m_Index);
    EXPECT_EQ(int32_t(layout[0].m_ID == gravity ? 0 : layout[1].m_ID == gravity ? 1 : 2), set.clipSet->gravityWeightIndex);
}

TEST_F(ClipBindingSetTest, NoClipsAndClipsThatTakeNoPart)
{
    ClipBindingSet& empty = Build({});
    EXPECT_EQ(0u, empty.floatBindingCount + empty.integerBindingCount + empty.objectBindingCount + empty.transformBindingCount);
    EXPECT_EQ(nullptr, empty.floatBindings);
    EXPECT_EQ(0u, empty.clipSet->valueConstant->m_ValueArray.size());
    EXPECT_EQ(-1, empty.clipSet->gravityWeightIndex);
    // The first set is destroyed by hand because the next Build overwrites m_Set. Clearing the
    // pointer keeps teardown from destroying the set again if the test ends before that.
    DestroyClipBindingSet(m_Set, m_Allocator);
    m_Set = nullptr;
    EXPECT_EQ(0, m_Allocator.m_Live);

    // A missing clip and a clip without its compiled constant: null maps. A clip whose
    // values pass the 16-bit maps' reach is refused with an error instead of wrapping.
    AnimationClip* uncompiled = NewObject<AnimationClip>();
    std::vector<GenericBinding> many(8193, TransformCurve(5, 2)); // the last starts at value 32768
    // Each curve gets its own path, so no two of them denote the same value.
    for (size_t i = 0; i < many.size(); ++i)
        many[i].path = uint32_t(i + 1);
    AnimationClip& huge = NewClip(many, 8193 * 4);
    AnimationClip& fits = NewClip({TransformCurve(1, 3)}, 3);
    LogCapture log;
    ClipBindingSet& set = Build({nullptr, uncompiled, &huge, &fits});
    EXPECT_TRUE(log.Contains("more than an animator can bind"));
    // The one slot is the scale of the last clip. The refused clip adds none of its 8193
    // rotations, not even those within reach of the maps.
    EXPECT_EQ(1u, set.transformBindingCount);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nullptr, set.clipSet->entries[i].scaleMap) << i;
    EXPECT_EQ(0, set.clipSet->entries[3].scaleMap[0]);
}

// A controller woken in a load before the clips it plays finds them among the objects
// being loaded; without them its set binds nothing for them and their events never fire.
TEST_F(ClipBindingSetTest, FromIDsFindsRegisteredClipsAndClipsStillBeingLoaded)
{
    TestPersistentManager files;
    SetPersistentManager(&files);
    AnimationClip& registered = NewClip({TransformCurve(1, 3)}, 3);
    // The creation flag leaves the object out of the ID table, as the check on IDToPointer below
    // confirms. It can then be found only through the read added to the persistent manager.
    Object* produced = Object::Produce(AnimationClip::GetTypeStatic(), AnimationClip::GetTypeStatic(), 1000, kMemAnimation, kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, produced);
    AnimationClip& loading = Compile(*static_cast<AnimationClip*>(produced), {TransformCurve(2, 1)}, 3);
    ASSERT_EQ(nullptr, Object::IDToPointer(loading.GetInstanceID()));
    files.AddRead(loading.GetInstanceID(), &loading);

    // The last two IDs, 0 and 4242, belong to no clip. They must still take up entries 2 and 3, so
    // that entry i always answers to ID i.
    const int32_t ids[] = {registered.GetInstanceID(), loading.GetInstanceID(), 0, 4242};
    m_Set = CreateClipBindingSetFromIDs(ids, 4, m_Allocator);
    ASSERT_NE(nullptr, m_Set);
    const AnimationClip* expected[] = {&registered, &loading, nullptr, nullptr};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], m_Set->clipSet->entries[i].clip) << i;
    EXPECT_EQ(2u, m_Set->transformBindingCount);
    // Its load ends: registered, it is freed with the others.
    loading.RegisterLocked();
}

TEST_F(ClipBindingSetTest, UsedValueCountCoversTheHumanoidIndexArray)
{
    AnimationClip& clip = NewClip({TransformCurve(1, 1), PropertyCurve(kScriptID, 3)}, 3, {0});
    // The clip's own curves cover values 0 to 3. An index of 11 means value 11 is read too, so
    // evaluation has to produce 12 values.
    clip.GetMuscleClip()->m_IndexArray[20] = 11;
    ClipBindingSet& set = Build({&clip});
    EXPECT_EQ(12, set.clipSet->entries[0].usedValueCount);
}

TEST_F(ClipBindingSetTest, ValuesFromClipReadsMapsDefaultsAndMasks)
{
    AnimationClip& clip = NewClip(
        {
            TransformCurve(1, 1),
            TransformCurve(1, 2),
            TransformCurve(2, 4, 0),
            PropertyCurve(kScriptID, 5),
            PropertyCurve(kScriptID, 6, 0, false, true),
            PropertyCurve(50, 7, 0, true),
            PropertyCurve(51, 8, 0, true),
        },
        17);
    clip.m_ClipBindingConstant.pptrCurveMapping.push_back(41);
    clip.m_ClipBindingConstant.pptrCurveMapping.push_back(42);
    // This clip is here for its scale curve, which gives the set a scale slot that the first clip
    // does not animate.
    AnimationClip& other = NewClip({TransformCurve(3, 3)}, 3);
    ClipBindingSet& set = Build({&clip, &other});
    const ClipSet& clipSet = *set.clipSet;
    ASSERT_EQ(1u, clipSet.slotCounts.count[kValuePosition]);
    ASSERT_EQ(2u, clipSet.slotCounts.count[kValueRotation]);
    ASSERT_EQ(1u, clipSet.slotCounts.count[kValueScale]);
    ASSERT_EQ(3u, clipSet.slotCounts.count[kValueInteger]);

    // The defaults are chosen to differ from the expected results, so that a slot wrongly filled
    // from its default shows up.
    float4 positions[1], rotations[2], scales[1], defaultVectors[2] = {{9, 9, 9, 9}, {0, 0, 0, 1}};
    float floats[1], defaultFloat = -1;
    int32_t integers[3], defaultIntegers[3] = {-5, -6, -7};
    ValueArray output;
    output.counts.count[kValuePosition] = 1;
    output.counts.count[kValueRotation] = 2;
    output.counts.count[kValueScale] = 1;
    output.counts.count[kValueFloat] = 1;
    output.counts.count[kValueInteger] = 3;
    output.positions = positions, output.rotations = rotations, output.scales = scales, output.floats = floats, output.integers = integers;
    // The copy takes over the counts, but also the pointers to the output arrays. Each pointer is
    // then replaced, or the defaults would be the very memory being written.
    ValueArray defaults = output;
    defaults.positions = defaultVectors, defaults.rotations = defaultVectors, defaults.scales = defaultVectors, defaults.floats = &defaultFloat;
    defaults.integers = defaultIntegers;
    bool mask[5][3] = {};
    ValueArrayMask outputMask;
    for (int kind = 0; kind < kValueKindCount; ++kind)
        outputMask.kinds[kind] = mask[kind];

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // position 1,2,3; quaternion 0,0,0,2; euler 0,0,0; float 0.5; integer NaN;
    // object index 1; object index 7 (outside the table).
    const float values[] = {1, 2, 3, 0, 0, 0, 2, 0, 0, 0, 0.5f, nan, 1, 7};
    // In value order the curves start at 0, 3, 7, 10, 11, 12 and 13. The object table holds 41 and
    // 42, so index 1 gives 42, while index 7 lies past its end and gives 0 rather than the default
    // -7.
    ValuesFromClip(defaults, values, clipSet, clipSet.entries[0], output, outputMask, false);
    EXPECT_EQ(1, positions[0].x);
    EXPECT_EQ(3, positions[0].z);
    EXPECT_EQ(1, rotations[0].w) << "the quaternion is normalised";
    EXPECT_NEAR(1, rotations[1].w, 1e-6) << "zero Euler angles are the identity";
    EXPECT_EQ(9, scales[0].x) << "the other clip's scale takes the default";
    EXPECT_FALSE(mask[kValueScale][0]);
    EXPECT_TRUE(mask[kValuePosition][0]);
    EXPECT_EQ(0.5f, floats[0]);
    EXPECT_EQ(0, integers[0]) << "a value that is not a number is no integer";
    EXPECT_EQ(42, integers[1]);
    EXPECT_EQ(0, integers[2]) << "an index outside the object table gives no object";

    // A slot cleared in the input mask keeps its value; integers are written regardless.
    bool inputFloats[1] = {false}, inputIntegers[3] = {false, false, false};
    ValueArrayMask input;
    input.kinds[kValueFloat] = inputFloats;
    input.kinds[kValueInteger] = inputIntegers;
    // Both slots are given values that the clip would not produce, so the checks can tell a slot
    // left alone from one written again.
    floats[0] = 8, integers[1] = 0;
    ValuesFromClip(defaults, values, clipSet, clipSet.entries[0], output, outputMask, false, &input);
    EXPECT_EQ(8.0f, floats[0]);
    EXPECT_EQ(42, integers[1]);
    inputFloats[0] = true;
    FloatValuesFromClip(defaults, values, clipSet, clipSet.entries[1], output, outputMask, true, &input);
    EXPECT_EQ(-1.0f, floats[0]) << "the other clip has no float curve: the default";
    EXPECT_TRUE(mask[kValueFloat][0]) << "with the default mask value";
}
