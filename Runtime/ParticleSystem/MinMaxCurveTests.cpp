/*
 * Checks MinMaxCurve from construction through Reset, evaluation, clamping and copying, with most
 * weight on when a keyed curve can be replaced by a polynomial form. The usual path is Reset for
 * the state and scalar, SetKeys to replace keys, BuildOptimizedCurves to refit the polynomials,
 * then Evaluate against a hand-worked value or the keyed curve. Changing keys and refitting are
 * separate steps, so tests that edit keys rebuild before they evaluate. Expectations use exact
 * equality where both sides run the same arithmetic, and a tolerance where they do not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/ParticleSystem/MinMaxCurve.h"

namespace
{
// Replaces the whole key list and nothing else; the polynomial forms still describe the old keys
// until the caller runs BuildOptimizedCurves.
void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.AssignKeys(keys.begin(), keys.end());
}

// Horner's rule in the order the form uses.
float Horner(const float* s, float u)
{
    // Coefficients run from the cubic one in s[0] to the constant in s[3]. Results are compared
    // with EXPECT_EQ, so regrouping these steps could change the last bit and fail the test.
    float p = s[0] * u;
    p = s[1] + p;
    p = u * p;
    p = s[2] + p;
    p = u * p;
    return s[3] + p;
}

// A key with both tangents weighted, which is enough to keep a two-key curve out of the polynomial
// form.
Keyframe WeightedKey(float time, float value)
{
    Keyframe key(time, value);
    key.weightedMode = Keyframe::kBothWeighted;
    return key;
}
}

TEST(MinMaxCurve, ConstructionIsTheConstantOneWithoutCurveBlocks)
{
    MinMaxCurve curve(kMemParticles);
    EXPECT_EQ(curve.GetState(), kMMCScalar);
    EXPECT_EQ(curve.GetScalar(), 1.0f);
    EXPECT_EQ(curve.GetMinScalar(), 1.0f);
    EXPECT_FALSE(curve.IsOptimized());
    EXPECT_EQ(curve.GetMaxBlock(), nullptr);
    EXPECT_EQ(curve.GetMinBlock(), nullptr);
    EXPECT_EQ(curve.Evaluate(0.3f, 0.7f), 1.0f);
}

TEST(MinMaxCurve, ResetToCurveIsTheOptimizedRampTimesTheValue)
{
    MinMaxCurve curve;
    EXPECT_TRUE(curve.Reset(kMMCCurve, 5.0f));
    EXPECT_TRUE(curve.IsOptimized());
    const AnimationCurve& keys = curve.GetMaxBlock()->curve;
    ASSERT_EQ(keys.GetKeyCount(), 2);
    EXPECT_EQ(keys.GetKey(0).outSlope, 1.0f);
    EXPECT_EQ(keys.GetKey(1).inSlope, 1.0f);
    EXPECT_EQ(keys.m_PreInfinity, kWrapClamp);
    EXPECT_EQ(keys.m_PostInfinity, kWrapClamp);
    EXPECT_EQ(keys.m_RotationOrder, 4);
    // With only two keys the split sits at the end of the range, so times up to 1 all use segment
    // 0.
    EXPECT_EQ(curve.GetMaxPolynomial().timeValue, 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f, 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f, 0.0f), 5.0f);
}

TEST(MinMaxCurve, ResetToAConstantSetsExistingCurvesFlat)
{
    MinMaxCurve curve;
    curve.Reset(kMMCTwoCurves, 2.0f);
    // The blocks made for the two-curve state survive the change to a constant; their keys are
    // rewritten flat instead.
    curve.Reset(kMMCScalar, 0.0f);
    ASSERT_NE(curve.GetMaxBlock(), nullptr);
    const AnimationCurve& flat = curve.GetMaxBlock()->curve;
    ASSERT_EQ(flat.GetKeyCount(), 2);
    EXPECT_EQ(flat.GetKey(0).value, 0.0f); // |scalar| <= 1e-6 gives the flat 0
    // The threshold looks at the magnitude, so -3 counts as non-zero and gives a flat 1, not -3.
    curve.Reset(kMMCScalar, -3.0f);
    EXPECT_EQ(curve.GetMaxBlock()->curve.GetKey(1).value, 1.0f);
    EXPECT_FALSE(curve.IsOptimized());
}

TEST(MinMaxCurve, ThreeKeysSplitAtTheMiddleKeyAndItsTimeUsesSegmentZero)
{
    MinMaxCurve curve;
    curve.Reset(kMMCCurve, 2.0f);
    SetKeys(curve.GetOrCreateMaxCurve(), {Keyframe(0.0f, 0.0f), Keyframe(0.3f, 1.0f), Keyframe(1.0f, 0.0f)});
    ASSERT_TRUE(curve.BuildOptimizedCurves());
    const OptimizedPolynomialCurve& form = curve.GetMaxPolynomial();
    EXPECT_EQ(form.timeValue, 0.3f);
    // The next float after 0.3 pins the comparison as t <= timeValue: 0.3 itself belongs to
    // segment 0, and segment 1 takes over right after it with time measured from the split.
    const float above = std::nextafter(0.3f, 1.0f);
    EXPECT_EQ(form.Evaluate(0.3f), Horner(form.segments[0], 0.3f));
    EXPECT_EQ(form.Evaluate(above), Horner(form.segments[1], above - 0.3f));
    EXPECT_NEAR(curve.Evaluate(0.3f, 0.0f), 2.0f, 1e-5f);
    // The polynomial agrees with the keyed curve times the multiplier.
    for (float t : {0.1f, 0.5f, 0.9f})
        EXPECT_NEAR(curve.Evaluate(t, 0.0f), curve.GetMaxBlock()->curve.Evaluate(t) * 2.0f, 1e-5f) << t;
}

TEST(MinMaxCurve, CurvesThatCannotBeOptimizedTakeTheKeyedPath)
{
    struct Case
    {
        const char* name;
        std::initializer_list<Keyframe> keys;
    };
    // Each row breaks one condition: too many keys for two segments, a weighted tangent, or a last
    // key that is not at time 1.
    const Case cases[] = {
        {"four keys", {Keyframe(0, 0), Keyframe(0.25f, 1), Keyframe(0.5f, 0), Keyframe(1, 1)}},
        {"weighted key", {Keyframe(0, 0), WeightedKey(1, 1)}},
        {"last key at 0.9", {Keyframe(0, 0), Keyframe(0.9f, 1)}},
    };
    for (const Case& c : cases)
    {
        MinMaxCurve curve;
        curve.Reset(kMMCCurve, 3.0f);
        SetKeys(curve.GetOrCreateMaxCurve(), c.keys);
        EXPECT_FALSE(curve.BuildOptimizedCurves()) << c.name;
        EXPECT_FALSE(curve.IsOptimized()) << c.name;
        // 0.95 lies past the last key of the third case, so its behaviour beyond the keys is
        // compared too.
        for (float t : {0.2f, 0.6f, 0.95f})
            EXPECT_EQ(curve.Evaluate(t, 0.0f), curve.GetMaxBlock()->curve.Evaluate(t) * 3.0f) << c.name << " " << t;
    }
}

TEST(MinMaxCurve, TwoCurvesFailWithoutBuildingTheMinFormWhenTheMaxCannotBeOptimized)
{
    MinMaxCurve curve;
    curve.Reset(kMMCCurve, 1.0f);
    SetKeys(curve.GetOrCreateMaxCurve(), {Keyframe(0, 0), Keyframe(0.25f, 1), Keyframe(0.5f, 0), Keyframe(1, 1)});
    // The state is written directly so that the four keys set above stay in place.
    curve.minMaxState = kMMCTwoCurves;
    EXPECT_FALSE(curve.BuildOptimizedCurves());
    ASSERT_NE(curve.GetMinBlock(), nullptr);
    // The min form keeps its fresh state: all zero, split at 1.
    EXPECT_EQ(curve.GetMinPolynomial().timeValue, 1.0f);
    EXPECT_EQ(curve.GetMinPolynomial().segments[0][3], 0.0f);
}

TEST(MinMaxCurve, SingleAndEmptyCurvesOptimizeToConstants)
{
    MinMaxCurve curve;
    curve.Reset(kMMCCurve, 4.0f);
    // One key makes a constant whatever its time: 0.5 x 4 = 2 before, after and at the end of the
    // range.
    SetKeys(curve.GetOrCreateMaxCurve(), {Keyframe(0.4f, 0.5f)});
    ASSERT_TRUE(curve.BuildOptimizedCurves());
    for (float t : {0.0f, 0.7f, 1.0f})
        EXPECT_EQ(curve.Evaluate(t, 0.0f), 2.0f);
    SetKeys(curve.GetOrCreateMaxCurve(), {});
    ASSERT_TRUE(curve.BuildOptimizedCurves());
    EXPECT_EQ(curve.Evaluate(0.5f, 0.0f), 0.0f);
}

TEST(MinMaxCurve, TwoConstantsAreNotReordered)
{
    MinMaxCurve curve;
    curve.Reset(kMMCTwoConstants, 1.0f);
    // The min scalar is deliberately above the max. Evaluation is min + (max - min) * r, so r =
    // 0.25 gives 3 - 2 * 0.25 = 2.5.
    curve.SetMinScalar(3.0f);
    EXPECT_EQ(curve.Evaluate(0.5f, 0.0f), 3.0f);
    EXPECT_EQ(curve.Evaluate(0.5f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f, 0.25f), 2.5f);
    EXPECT_FALSE(curve.IsOptimized());
}

TEST(MinMaxCurve, TwoCurvesBlendByTheRandomValue)
{
    MinMaxCurve curve;
    curve.Reset(kMMCTwoCurves, 2.0f);
    SetKeys(curve.GetOrCreateMinCurve(), {Keyframe(0, 0.0f), Keyframe(1, 0.0f)});
    SetKeys(curve.GetOrCreateMaxCurve(), {Keyframe(0, 1.0f), Keyframe(1, 1.0f)});
    ASSERT_TRUE(curve.BuildOptimizedCurves());
    EXPECT_EQ(curve.Evaluate(0.3f, 0.0f), 0.0f);
    // The multiplier applies to both curves: halfway between 0 and 1, times 2, is 1.
    EXPECT_EQ(curve.Evaluate(0.3f, 0.5f), 1.0f);
    EXPECT_EQ(curve.Evaluate(0.3f, 1.0f), 2.0f);
}

TEST(MinMaxCurve, ClampNonNegativeLimitsBothScalars)
{
    struct Case
    {
        float minScalar, scalar, expectedMin, expectedMax;
    };
    // Each scalar is limited to [0, 1e7] on its own. The last row ends with min 1e7 above max 4,
    // so the order of the two is not restored.
    const Case cases[] = {{-1.0f, -2.0f, 0.0f, 0.0f}, {3.0f, 2e7f, 3.0f, 1e7f}, {5e7f, 4.0f, 1e7f, 4.0f}};
    for (const Case& c : cases)
    {
        MinMaxCurve curve;
        curve.Reset(kMMCTwoConstants, 0.0f);
        curve.minScalar = c.minScalar;
        curve.scalar = c.scalar;
        curve.ClampNonNegative();
        EXPECT_EQ(curve.GetMinScalar(), c.expectedMin);
        EXPECT_EQ(curve.GetScalar(), c.expectedMax);
    }
}

TEST(MinMaxCurve, CopiesOwnTheirCurveBlocks)
{
    MinMaxCurve original;
    original.Reset(kMMCTwoCurves, 3.0f);
    MinMaxCurve copy(original);
    ASSERT_NE(copy.GetMaxBlock(), original.GetMaxBlock());
    EXPECT_EQ(copy.GetMaxBlock()->curve, original.GetMaxBlock()->curve);
    EXPECT_TRUE(copy.IsOptimized());
    SetKeys(original.GetOrCreateMaxCurve(), {Keyframe(0, 9.0f)});
    original.BuildOptimizedCurves();
    // The copy still has the ramp, 1 x 3 at its end, although the original now holds a constant 9.
    EXPECT_FLOAT_EQ(copy.Evaluate(1.0f, 1.0f), 3.0f);

    MinMaxCurve assigned;
    assigned = original;
    // The single key 9 times the multiplier 3.
    EXPECT_EQ(assigned.Evaluate(0.5f, 1.0f), 27.0f);
    const MinMaxCurve& same = assigned;
    // Self-assignment must keep the value, so the operator may not release its blocks before
    // reading from them.
    assigned = same;
    EXPECT_EQ(assigned.Evaluate(0.5f, 1.0f), 27.0f);
}
