/*
 * Checks how a clip's curves are sorted into storage forms, and what the built clip then looks
 * like. The first test calls the classify functions directly and compares the chosen group. The
 * second drives a builder through its whole order of calls, from Begin through the Add calls to
 * CreateMuscleClip, then samples the result, so that group counts, binding order, value columns
 * and object keys are checked against each other. The last covers a float curve that is refused
 * and must leave the builder empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/Binding/ClipCurveGroups.h"
#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Evaluation/Clip.h"
#include "Runtime/Animation/Evaluation/ClipSampling.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryLabels.h"

using namespace kolvex;

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// Keys `count` at `spacing` apart with rising values and slopes, so no curve is constant.
AnimationCurveVec3 RisingVectorCurve(int count, float spacing)
{
    AnimationCurveVec3 curve;
    for (int i = 0; i < count; ++i)
    {
        KeyframeTpl<Vector3f> key(float(i) * spacing, Vector3f(float(i), 0, 0));
        // The slope matters for a single key: with no second value to differ from, it alone keeps
        // the curve from counting as constant, hence the dense result for "one key".
        key.inSlope = key.outSlope = Vector3f(1, 0, 0);
        curve.AppendKey(key);
    }
    return curve;
}

AnimationCurve FloatCurveOf(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (const auto& [time, value] : keys)
        curve.AppendKey(Keyframe(time, value));
    return curve;
}

GenericBinding BindingOfClass(int32_t typeID, uint32_t attribute, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.typeID = typeID;
    binding.attribute = attribute;
    binding.customType = customType;
    return binding;
}
} // namespace

TEST(ClipCurveGroups, EachCurveGoesToTheSmallestForm)
{
    const float period = 1.0f / 30.0f;
    // The two stepped curves have their infinite slope on different sides and components, the
    // first key's outgoing x and the sixth key's incoming y, so a test of only one side or of x
    // alone would fail.
    AnimationCurveVec3 stepped = RisingVectorCurve(10, period);
    stepped.GetKey(0).outSlope = Vector3f(kInf, 0, 0);
    AnimationCurveVec3 late = RisingVectorCurve(10, period);
    late.GetKey(5).inSlope = Vector3f(0, kInf, 0);
    AnimationCurveVec3 notFinite = RisingVectorCurve(2, 1.0f);
    notFinite.GetKey(1).time = std::numeric_limits<float>::quiet_NaN();
    AnimationCurveVec3 still;
    still.AppendKey(KeyframeTpl<Vector3f>(0, Vector3f(1, 2, 3)));
    still.AppendKey(KeyframeTpl<Vector3f>(2, Vector3f(1, 2, 3)));

    // At 30 samples a second, ten keys one period apart span 9 frames: 10 × 60 = 600 bytes
    // streamed against 9 × 12 = 108 dense, so dense wins. Two keys 10 s apart cost 120 against 300
    // × 12 = 3600, so streamed wins. The 0.001 s case is streamed although dense is smaller,
    // because its spacing is below the period; 0.0004 s is still within the tolerance.
    struct Case
    {
        const char* name;
        // Brace initialization of the array extends the life of the temporaries bound here to that
        // of the array, so the loop below may read them.
        const AnimationCurveVec3& curve;
        bool forced;
        ClipCurveGroup group;
    } cases[] = {
        {"keys at the sample period", RisingVectorCurve(10, period), false, kCurveDense},
        {"keys 0.001 s closer", RisingVectorCurve(10, period - 0.001f), false, kCurveStreamed},
        {"keys 0.0004 s closer", RisingVectorCurve(10, period - 0.0004f), false, kCurveDense},
        {"sparse keys", RisingVectorCurve(2, 10.0f), false, kCurveStreamed},
        {"forced", RisingVectorCurve(10, period), true, kCurveStreamed},
        {"stepped first key", stepped, false, kCurveStreamed},
        {"stepped later key", late, false, kCurveStreamed},
        {"one key", RisingVectorCurve(1, period), false, kCurveDense},
        {"still", still, true, kCurveConstant},
        {"no keys", AnimationCurveVec3(), false, kCurveDropped},
        {"time not a number", notFinite, false, kCurveDropped},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.group, ClassifyVectorCurve(c.curve, 30.0f, c.forced)) << c.name;

    // Floats: constant within 1e-6, the size test at 28 bytes a key against 4 a frame.
    EXPECT_EQ(kCurveConstant, ClassifyFloatCurve(FloatCurveOf({{0, 5}}), 30, false));
    // The nearest float to this value is one step above 5, about 4.8e-7 away, and so inside the
    // tolerance.
    EXPECT_EQ(kCurveConstant, ClassifyFloatCurve(FloatCurveOf({{0, 5}, {1, 5.0000005f}}), 30, false));
    // 3 × 28 = 84 bytes streamed against 2 frames × 4 = 8 dense.
    EXPECT_EQ(kCurveDense, ClassifyFloatCurve(FloatCurveOf({{0, 5}, {period, 6}, {2 * period, 7}}), 30, false));
    EXPECT_EQ(kCurveStreamed, ClassifyFloatCurve(FloatCurveOf({{0, 5}, {1, 6}}), 30, false)) << "2 × 28 < 1 × 30 × 4";
    EXPECT_EQ(kCurveDense, ClassifyFloatCurve(FloatCurveOf({{0, 5}, {0.1f, 6}}), 30, false)) << "2 × 28 ≥ 0.1 × 30 × 4";

    // A rotation alternating between q and -q without slopes is one turn held still.
    AnimationCurveQuat flipping;
    for (int i = 0; i < 4; ++i)
    {
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        flipping.AppendKey(KeyframeTpl<Quaternionf>(float(i), Quaternionf(0.6f * sign, 0, 0, 0.8f * sign)));
    }
    EXPECT_EQ(kCurveConstant, ClassifyQuaternionCurve(flipping, 30, false));
    // Changing one component of a key whose sign matches the first leaves neither q nor -q, so the
    // curve stops being constant and the size test decides.
    flipping.GetKey(2).value.w = 0.7f;
    EXPECT_EQ(kCurveStreamed, ClassifyQuaternionCurve(flipping, 30, false)) << "4 × 76 < 3 × 30 × 16";
}

TEST(ClipCurveGroups, TheClipLaysOutStreamedThenDenseThenConstantValues)
{
    const float period = 1.0f / 30.0f;
    CurveGroupingClipBuilder builder;
    builder.Begin(0, 9 * period, false, 30);
    AnimationCurveVec3 still;
    still.AppendKey(KeyframeTpl<Vector3f>(0, Vector3f(1, 2, 3)));
    // Added first but expected last in the clip: the layout follows the groups, not the order of
    // the Add calls.
    builder.AddPositionCurve(still, core::string("constant"), false);
    builder.AddPositionCurve(RisingVectorCurve(2, 10.0f), core::string("streamed"), false);
    builder.AddScaleCurve(RisingVectorCurve(10, period), core::string("dense"), false);
    GenericBinding muscle;
    // A request with a null type comes back with type ID -1; the binding is only inspected and
    // never added to a curve.
    builder.CreateGenericBinding(core::string(), nullptr, 0, core::string("x"), false, muscle);
    EXPECT_EQ(-1, muscle.typeID);
    builder.AddFloatCurve(FloatCurveOf({{0, 1}, {period, 2}, {2 * period, 3}}), BindingOfClass(95, 17, 8), false);
    dynamic_array<PPtrKeyframe> sprite;
    for (float time : {0.0f, 0.5f, 1.0f})
        sprite.push_back({time, 4242});
    builder.AddPPtrCurve(sprite, BindingOfClass(212, 99));

    ASSERT_TRUE(builder.HasCurves());
    EXPECT_EQ(4u, builder.GetGroup(kCurveStreamed).valueCount) << "a position and an object reference";
    EXPECT_EQ(4u, builder.GetGroup(kCurveDense).valueCount);
    EXPECT_EQ(3u, builder.GetGroup(kCurveConstant).valueCount);
    EXPECT_EQ(7, builder.GetHumanIndexArray()[17]) << "after the four streamed and the dense scale's three";

    memory::ChainedAllocator allocator;
    AnimationClipBindingConstant bindings;
    ClipMuscleConstant* constant = builder.CreateMuscleClip(AnimationClipSettings(), false, bindings, allocator);
    ASSERT_NE(nullptr, constant);
    std::vector<uint32_t> attributes;
    for (const GenericBinding& binding : bindings.genericBindings)
        attributes.push_back(binding.attribute);
    // In order: streamed position, object reference, dense scale, float, constant position. The
    // float's attribute 17 is also the index under which the human index array holds its column, 4
    // + 3 = 7.
    EXPECT_EQ((std::vector<uint32_t>{1, 99, 3, 17, 1}), attributes);
    EXPECT_EQ(7, constant->m_IndexArray[17]);
    const Clip& clip = *constant->m_Clip;
    EXPECT_EQ(4u, clip.m_StreamedClip.curveCount);
    EXPECT_EQ(4u, clip.m_DenseClip.m_CurveCount);
    // Asserted rather than expected, since the next check reads element 2, the z of the still
    // position.
    ASSERT_EQ(3u, clip.m_ConstantClip.data.size());
    EXPECT_EQ(3.0f, clip.m_ConstantClip.data[2]);

    // Three keys of one object: the table holds it three times and the keys step 0, 1, 2.
    EXPECT_EQ((std::vector<int32_t>{4242, 4242, 4242}), std::vector<int32_t>(bindings.pptrCurveMapping.begin(), bindings.pptrCurveMapping.end()));
    ClipMemory* memory = CreateClipMemory(clip, allocator);
    ClipOutput* output = CreateClipOutput(clip, allocator);
    // Column 3 follows the streamed position's three values. It holds an index into the object
    // table as a float, and keeps the last key's index until the next key: 0.25 lies between the
    // keys at 0 and 0.5 and gives 0.
    for (const auto& [time, index] : {std::pair{0.25f, 0.0f}, {0.75f, 1.0f}, {1.0f, 2.0f}})
    {
        SampleClipCurves(clip, time, *memory, *output);
        EXPECT_EQ(index, output->m_Values[3]) << time;
    }
    DestroyClipOutput(output, allocator);
    DestroyClipMemory(memory, allocator);
}

TEST(ClipCurveGroups, AFloatCurveOnTheTransformIsRefusedWithAWarning)
{
    CurveGroupingClipBuilder builder;
    // The false for events is needed by the last check, as a clip with events reports curves even
    // when none were added.
    builder.Begin(0, 1, false, 30);
    // Must exist before the curve is added, or the warning would go uncaptured.
    LogCapture log;
    builder.AddFloatCurve(FloatCurveOf({{0, 1}, {1, 2}}), BindingOfClass(4, 1234), false);
    EXPECT_TRUE(log.Contains("Cannot bind generic curve on Transform component, only position, rotation and scale curve are supported."));
    EXPECT_FALSE(builder.HasCurves());
}
