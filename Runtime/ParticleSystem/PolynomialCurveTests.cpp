/*
 * Checks curve ranges, integrals, integrability and the cubic solver against values that can be
 * worked out by hand. Where the optimized form is wanted it is built after the keys are assigned,
 * since it is made from them. The same curve can be asked through that two-segment form or, with
 * its flags cleared, through the piecewise cubic, and the answers must agree. Integrating
 * overwrites the coefficients, so an object holds the single or the double integral, not both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/ParticleSystem/PolynomialCurve.h"

namespace
{
void AssignCurveKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.AssignKeys(keys.begin(), keys.end());
}

MinMaxCurve ConstantCurve(MinMaxCurveState state, float minScalar, float scalar)
{
    MinMaxCurve curve;
    curve.Reset(state, scalar);
    curve.SetMinScalar(minScalar);
    return curve;
}
}

TEST(CurveRanges, ConstantsAndTwoConstants)
{
    struct Case
    {
        MinMaxCurveState state;
        float minScalar, scalar;
        CurveRange value, integral, doubleIntegral;
    };
    // A constant c integrates to c t and c t^2 / 2, so 4 reaches 4 and 2 at time 1. The last row
    // passes the larger number as the minimum: its range must still come out ordered, 1 to 3, and
    // without 0.
    const Case cases[] = {
        {kMMCScalar, -2.0f, -2.0f, {-2, 0}, {-2, 0}, {-1, 0}},
        {kMMCScalar, 4.0f, 4.0f, {0, 4}, {0, 4}, {0, 2}},
        {kMMCTwoConstants, 3.0f, 1.0f, {1, 3}, {1, 3}, {0.5f, 1.5f}},
    };
    for (const Case& c : cases)
    {
        MinMaxCurve curve = ConstantCurve(c.state, c.minScalar, c.scalar);
        CurveRange value = GetValueRange(curve), integral = GetIntegralRange(curve), twice = GetDoubleIntegralRange(curve);
        EXPECT_EQ(value.min, c.value.min);
        EXPECT_EQ(value.max, c.value.max);
        EXPECT_EQ(integral.min, c.integral.min);
        EXPECT_EQ(integral.max, c.integral.max);
        EXPECT_EQ(twice.min, c.doubleIntegral.min);
        EXPECT_EQ(twice.max, c.doubleIntegral.max);
    }
}

TEST(CurveRanges, CurveRangesFindInteriorExtremes)
{
    // A hump from 0 up to its peak and back: value 1 at t = 0.5 with flat slopes.
    MinMaxCurve curve;
    curve.Reset(kMMCCurve, 2.0f);
    AssignCurveKeys(curve.GetOrCreateMaxCurve(), {Keyframe(0, 0), Keyframe(0.5f, 1), Keyframe(1, 0)});
    curve.BuildOptimizedCurves();
    CurveRange value = GetValueRange(curve);
    EXPECT_FLOAT_EQ(value.min, 0.0f);
    // Both ends of the curve are 0, so the ends alone would give 0 to 0; the 2 is the peak times
    // the multiplier.
    EXPECT_FLOAT_EQ(value.max, 2.0f);
    // The smoothstep hump has area 1/2, times the multiplier 2.
    CurveRange integral = GetIntegralRange(curve);
    EXPECT_FLOAT_EQ(integral.min, 0.0f);
    EXPECT_NEAR(integral.max, 1.0f, 1e-5f);

    // A negative multiplier mirrors the range, which stays ordered.
    curve.SetScalar(-2.0f);
    // No rebuild follows SetScalar, so the ranges have to take up the new multiplier without one.
    value = GetValueRange(curve);
    EXPECT_FLOAT_EQ(value.min, -2.0f);
    EXPECT_FLOAT_EQ(value.max, 0.0f);
    integral = GetIntegralRange(curve);
    EXPECT_NEAR(integral.min, -1.0f, 1e-5f);
    EXPECT_EQ(integral.max, 0.0f);
}

TEST(CurveRanges, OptimizedAndPiecewiseFormsAgree)
{
    MinMaxCurve curve;
    curve.Reset(kMMCTwoCurves, 1.5f);
    Keyframe rising(0, -1);
    rising.outSlope = 3.0f;
    AssignCurveKeys(curve.GetOrCreateMaxCurve(), {rising, Keyframe(0.4f, 1), Keyframe(1, 0.5f)});
    AssignCurveKeys(curve.GetOrCreateMinCurve(), {Keyframe(0, 0.2f), Keyframe(1, -0.7f)});
    ASSERT_TRUE(curve.BuildOptimizedCurves());
    CurveRange fastIntegral = GetIntegralRange(curve);
    CurveRange fastDouble = GetDoubleIntegralRange(curve);
    curve.flags = 0; // the keyed path: PolynomialCurve
    CurveRange slowIntegral = GetIntegralRange(curve);
    CurveRange slowDouble = GetDoubleIntegralRange(curve);
    // The piecewise form's last segment runs on to 1.01, so its ranges contain the
    // optimized ones and exceed them by at most that last hundredth.
    EXPECT_LE(slowIntegral.min, fastIntegral.min + 1e-6f);
    EXPECT_GE(slowIntegral.max, fastIntegral.max - 1e-6f);
    EXPECT_NEAR(fastIntegral.min, slowIntegral.min, 0.02f);
    EXPECT_NEAR(fastIntegral.max, slowIntegral.max, 0.02f);
    // Held to 1e-5 rather than 0.02: the stretch from 1 to 1.01 must not enter the double
    // integral's range.
    EXPECT_NEAR(fastDouble.min, slowDouble.min, 1e-5f);
    EXPECT_NEAR(fastDouble.max, slowDouble.max, 1e-5f);
    // The lower curve averages (0.2 - 0.7) / 2 = -0.25, so its integral ends below 0.
    EXPECT_LT(fastIntegral.min, 0.0f);
}

TEST(PolynomialCurve, EndsAt101AndIntegratesInClosedForm)
{
    AnimationCurve curve;
    AssignCurveKeys(curve, {Keyframe(0.25f, 2.0f), Keyframe(0.75f, 2.0f)});
    PolynomialCurve polynomial;
    polynomial.BuildFromCurve(curve, 3.0f);
    ASSERT_EQ(polynomial.segmentCount, 3); // leading constant, key segment, trailing constant
    EXPECT_EQ(polynomial.segmentEnds[0], 0.25f);
    EXPECT_EQ(polynomial.segmentEnds[1], 0.75f);
    EXPECT_EQ(polynomial.segmentEnds[2], 1.01f);

    // Copied before Integrate, which overwrites the coefficients; DoubleIntegrate has to start
    // from those of the curve itself.
    PolynomialCurve twice = polynomial;
    polynomial.Integrate();
    twice.DoubleIntegrate();
    // The constant 6: integral 6 t, double integral 3 t^2.
    for (float t : {0.1f, 0.5f, 1.0f})
    {
        // The three times fall one in each segment, so what is carried over from earlier segments
        // is tested too.
        EXPECT_NEAR(polynomial.EvaluateIntegral(t), 6.0f * t, 1e-5f) << t;
        EXPECT_NEAR(twice.EvaluateDoubleIntegral(t), 3.0f * t * t, 1e-5f) << t;
    }
}

TEST(PolynomialCurve, AnEmptyCurveIsZeroAsInTheOptimizedForm)
{
    MinMaxCurve curve;
    curve.Reset(kMMCCurve, 2.0f);
    curve.GetOrCreateMaxCurve().AssignKeys(nullptr, nullptr);
    ASSERT_TRUE(curve.BuildOptimizedCurves());
    EXPECT_EQ(curve.Evaluate(0.5f, 0.0f), 0.0f);
    PolynomialCurve polynomial;
    polynomial.BuildFromCurve(curve.GetMaxBlock()->curve, curve.scalar);
    polynomial.Integrate();
    EXPECT_EQ(polynomial.EvaluateIntegral(1.0f), 0.0f);
}

TEST(PolynomialCurve, OptimizedFormIntegrals)
{
    // Constant 2 as an optimized curve: integral 2 t, double integral t^2, across the split.
    MinMaxCurve curve;
    curve.Reset(kMMCCurve, 2.0f);
    AssignCurveKeys(curve.GetOrCreateMaxCurve(), {Keyframe(0, 1), Keyframe(0.3f, 1), Keyframe(1, 1)});
    ASSERT_TRUE(curve.BuildOptimizedCurves());
    IntegratedPolynomialCurve once, twice;
    // No scale is passed: the polynomial already holds the multiplier 2, which is why keys of
    // value 1 give 2 t.
    once.Integrate(curve.GetMaxPolynomial());
    twice.DoubleIntegrate(curve.GetMaxPolynomial());
    for (float t : {0.2f, 0.3f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(once.EvaluateIntegral(t), 2.0f * t, 1e-6f) << t;
        // Past the split at 0.3 the earlier part must be carried along. At 0.5 the double integral
        // is 0.09 from segment 0, plus its integral 0.6 times the 0.2 since, plus 0.2^2 = 0.04, in
        // all 0.25.
        EXPECT_NEAR(twice.EvaluateDoubleIntegral(t), t * t, 1e-6f) << t;
    }
}

TEST(CurveIntegrability, SegmentCountsAndWrapModes)
{
    struct Case
    {
        const char* name;
        float first, last;
        int keyCount;
        int32_t preWrap, postWrap;
        int expected;
    };
    // Eight keys make seven segments; a gap at each end adds a constant one, nine in all and over
    // the limit, while seven keys make 6 + 2 = 8 and just fit. A gap rules out integration by
    // itself only when that end repeats or ping-pongs.
    const Case cases[] = {
        {"eight keys over [0, 1]", 0.0f, 1.0f, 8, kWrapClamp, kWrapClamp, 0},
        {"eight keys over [0.1, 0.9]", 0.1f, 0.9f, 8, kWrapClamp, kWrapClamp, 3},
        {"late first key, looping start", 0.2f, 1.0f, 3, kWrapRepeat, kWrapClamp, 1},
        {"early last key, ping-pong end", 0.0f, 0.8f, 3, kWrapClamp, kWrapPingPong, 2},
        {"seven keys over [0.1, 0.9]", 0.1f, 0.9f, 7, kWrapClamp, kWrapClamp, 0},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        for (int i = 0; i < c.keyCount; ++i)
            curve.AppendKey(Keyframe(c.first + (c.last - c.first) * float(i) / float(c.keyCount - 1), 1.0f));
        curve.m_PreInfinity = c.preWrap;
        curve.m_PostInfinity = c.postWrap;
        EXPECT_EQ(CheckCurveIntegrable(curve), c.expected) << c.name;
    }
    EXPECT_EQ(CheckCurveIntegrable(AnimationCurve()), 0);
}

TEST(CurveIntegrability, MinMaxCurveAsksEveryCurveItUses)
{
    MinMaxCurve curve;
    curve.Reset(kMMCTwoCurves, 1.0f);
    EXPECT_TRUE(IsIntegrable(curve));
    AnimationCurve& lo = curve.GetOrCreateMinCurve();
    lo.m_PreInfinity = kWrapRepeat;
    AssignCurveKeys(lo, {Keyframe(0.5f, 0), Keyframe(1, 1)});
    EXPECT_FALSE(IsIntegrable(curve));
    // The unfit lower curve stays in place, but this state does not use it, so it no longer
    // counts.
    curve.minMaxState = kMMCCurve;
    EXPECT_TRUE(IsIntegrable(curve));
    curve.minMaxState = kMMCTwoConstants;
    EXPECT_TRUE(IsIntegrable(curve));
}

TEST(SolveCubic, RootsTable)
{
    struct Case
    {
        float a, b, c, d;
        int count;
        float roots[3];
    };
    // Roots are compared by position, so the solver must return them in descending order, and a
    // triple root counts three times.
    const Case cases[] = {
        {1, -6, 11, -6, 3, {3, 2, 1}},     // (u - 1)(u - 2)(u - 3)
        {1, 0, 0, -8, 1, {2, 0, 0}},       // one real root
        {0, 1, -3, 2, 2, {2, 1, 0}},       // a quadratic
        {0, 0, 2, -1, 1, {0.5f, 0, 0}},    // a line
        {0, 0, 0, 1, 0, {0, 0, 0}},        // a constant has no root
        {0, 1, 0, 1, 0, {0, 0, 0}},        // u^2 + 1
        {1, -3, 3, -1, 3, {1, 1, 1}},      // a triple root
    };
    for (const Case& c : cases)
    {
        float roots[3] = {-99, -99, -99};
        int count = SolveCubic(c.a, c.b, c.c, c.d, roots);
        ASSERT_EQ(count, c.count) << c.a << " " << c.b << " " << c.c << " " << c.d;
        // A triple root is touchy: an error of 1e-9 in the cubic's value shifts it by 1e-3, the
        // cube root.
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 2e-3f) << i;
    }
}
