/*
 * Checks the four-lane curve kernels against scalar references, mostly bit for bit, so that even a
 * rounding difference fails. The random factors and the age-to-time conversion are tested first,
 * because curve evaluation takes both as inputs. CurveInForm then supplies a curve for each form,
 * and the later tests evaluate curves, probe the time where two polynomial segments meet, and
 * check which form a group of curves is given. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"

namespace
{
// Builds a curve meant to be classified as the requested form, with value as its constant or
// scale. Nothing here checks the classification, so a caller that depends on it has to assert
// GetCurveForm first.
MinMaxCurve CurveInForm(ParticleCurveForm form, float value)
{
    MinMaxCurve curve;
    switch (form)
    {
        case kCurveFormScalar:
            curve.Reset(kMMCScalar, value);
            break;
        case kCurveFormRandomScalar:
            curve.Reset(kMMCTwoConstants, value);
            // A minimum of the opposite sign makes the random blend cross zero: value 2.5 gives
            // the range -1.25 to 2.5.
            curve.SetMinScalar(-value * 0.5f);
            break;
        case kCurveFormPolynomial:
        {
            curve.Reset(kMMCCurve, value);
            const Keyframe keys[3] = {Keyframe(0, 0.25f), Keyframe(0.4f, 1.0f), Keyframe(1, -0.5f)};
            curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 3);
            // Reset built the optimized data for the default ramp, so it has to be rebuilt once
            // the keys change.
            curve.BuildOptimizedCurves();
            break;
        }
        case kCurveFormRandomPolynomial:
            curve.Reset(kMMCTwoCurves, value);
            break;
        default:
        {
            // Reset alone would give the random-polynomial curve of the case above; the four keys
            // assigned to the max curve are what move it to the general form.
            curve.Reset(kMMCTwoCurves, value);
            const Keyframe keys[4] = {Keyframe(0, 0), Keyframe(0.3f, 1), Keyframe(0.6f, -1), Keyframe(1, 0.5f)};
            curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 4);
            curve.BuildOptimizedCurves();
            break;
        }
    }
    return curve;
}
}

TEST(ParticleRandomStream, FactorsMatchTheEngineGeneratorBitForBit)
{
    const uint32_t constants[] = {kStreamOrbital, kStreamOrbitalOffset, kStreamRadial, kStreamLinearVelocity, kStreamSpeedModifier,
                                  kStreamColorBySpeed};
    RandomGenerator seeds(12345);
    for (uint32_t constant : constants)
    {
        for (int block = 0; block < 64; ++block)
        {
            // The third seed is 2^32 minus the constant, so seed plus constant wraps to exactly 0.
            // The other seeds come from a generator with a fixed start, which keeps a failure
            // repeatable.
            uint32_t s[4] = {seeds.Get(), seeds.Get(), 0xFFFFFFFFu - constant + 1u, seeds.Get()};
            four::float4 three[3], one[1];
            DrawRandomFactors<3>(four::LoadInt(s), constant, three);
            DrawRandomFactors<1>(four::LoadInt(s), constant, one);
            for (int lane = 0; lane < 4; ++lane)
            {
                // The reference numbers its draws from 1, so three[k] is compared with draw k + 1.
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(FloatBits(four::Lane(three[k], lane)), FloatBits(ReferenceRandomFactor(s[lane], constant, k + 1)));
                // The one-draw shortcut gives the first of the three.
                ASSERT_EQ(FloatBits(four::Lane(one[0], lane)), FloatBits(four::Lane(three[0], lane)));
            }
        }
    }
}

TEST(ParticleRandomStream, SeedingShortcutAndFactorEnds)
{
    for (uint32_t x : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu})
    {
        RandomGenerator generator(x);
        // The state word is a linear function of the seed, modulo 2^32. Seed 0 leaves just the
        // addend; seed 0xFFFFFFFF acts as -1 and gives 0x714ACB3F - 0x6AB51B9D = 0x0695AFA2.
        EXPECT_EQ(generator.GetState().w, x * 0x6AB51B9Du + 0x714ACB3Fu);
    }
    // This is one float step above 2^-23. With 2^-23 itself the largest 23-bit value, 0x7FFFFF,
    // would scale to just under 1; the extra step makes the product round to exactly 1, so the max
    // end of a random range can be reached.
    EXPECT_EQ(FloatBits(RandomFactorScale()), 0x34000001u);
    EXPECT_EQ(float(0x7FFFFF) * RandomFactorScale(), 1.0f);
    EXPECT_EQ(float(0) * RandomFactorScale(), 0.0f);
}

TEST(ParticleCurveTime, AgePercentageScalesByTheFloatNearestAHundredth)
{
    EXPECT_EQ(FloatBits(kAgePercentageToTime), 0x3C23D70Au);
    const float ages[4] = {0.0f, 50.0f, 100.0f, kParticleDeadPercentage};
    four::float4 t = CurveTime4(four::Load(ages));
    EXPECT_EQ(four::Lane(t, 0), 0.0f);
    EXPECT_EQ(four::Lane(t, 1), 50.0f * 0.0099999998f);
    // The factor is slightly below 0.01, but 100 times it is nearer to 1 than to the float below
    // 1, so the product rounds to exactly 1.
    EXPECT_EQ(four::Lane(t, 2), 1.0f);
    EXPECT_EQ(four::Lane(t, 3), 1.0f);
}

TEST(ParticleCurveForms, EveryFormMatchesTheScalarReference)
{
    // 0.4 is the middle key of the polynomial curve, and the next float above it lies just past
    // that key. With 0 and 1 these times cover both ends and both sides of the join.
    const float times[4] = {0.0f, 0.4f, std::nextafter(0.4f, 1.0f), 1.0f};
    const float factors[4] = {0.0f, 0.3f, 0.77f, 1.0f};
    for (int f = 0; f < kCurveFormCount; ++f)
    {
        const ParticleCurveForm form = static_cast<ParticleCurveForm>(f);
        MinMaxCurve curve = CurveInForm(form, 2.5f);
        ASSERT_EQ(GetCurveForm(curve), form);
        four::float4 value;
        // The form is a template argument, so the run-time value has to be mapped to a constant
        // case by case.
        switch (form)
        {
            case kCurveFormScalar:
                value = EvaluateCurveForm<kCurveFormScalar>(curve, four::Load(times), four::Load(factors));
                break;
            case kCurveFormRandomScalar:
                value = EvaluateCurveForm<kCurveFormRandomScalar>(curve, four::Load(times), four::Load(factors));
                break;
            case kCurveFormPolynomial:
                value = EvaluateCurveForm<kCurveFormPolynomial>(curve, four::Load(times), four::Load(factors));
                break;
            case kCurveFormRandomPolynomial:
                value = EvaluateCurveForm<kCurveFormRandomPolynomial>(curve, four::Load(times), four::Load(factors));
                break;
            default:
                value = EvaluateCurveForm<kCurveFormGeneral>(curve, four::Load(times), four::Load(factors));
                break;
        }
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(FloatBits(four::Lane(value, lane)), FloatBits(ReferenceCurveForm(form, curve, times[lane], factors[lane])))
                << "form " << f << " lane " << lane;
        // The forms agree with the value's own evaluation.
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(four::Lane(value, lane), curve.Evaluate(times[lane], factors[lane]), 1e-5f) << "form " << f;
    }
}

TEST(ParticleCurveForms, PolynomialSplitTakesSegmentZeroAtTheSplitTime)
{
    MinMaxCurve curve = CurveInForm(kCurveFormPolynomial, 1.0f);
    const OptimizedPolynomialCurve& form = curve.GetMaxPolynomial();
    const float split = form.timeValue;
    const float times[4] = {0.0f, split, std::nextafter(split, 2.0f), 1.0f};
    four::float4 v = EvaluatePolynomial4(form, four::Load(times));
    // At time 0 the terms with a power of time vanish, which leaves the constant coefficient,
    // stored last in the segment.
    EXPECT_EQ(four::Lane(v, 0), form.segments[0][3]);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(FloatBits(four::Lane(v, lane)), FloatBits(form.Evaluate(times[lane]))) << lane;
}

// A constant first curve settles the form by its state alone, whatever the flags say. A first
// curve that has keys gives a polynomial form if the whole group is optimized; one missing flag
// sends the group to the general form.
TEST(ParticleCurveForms, GroupFormIsDecidedByTheFirstCurveAndAllFlags)
{
    struct Case
    {
        const char* name;
        MinMaxCurveState modes[3];
        bool optimized[3];
        ParticleCurveForm expected;
    };
    const Case cases[] = {
        {"two constants first", {kMMCTwoConstants, kMMCCurve, kMMCCurve}, {false, false, false}, kCurveFormRandomScalar},
        {"constant first", {kMMCScalar, kMMCCurve, kMMCTwoCurves}, {false, true, true}, kCurveFormScalar},
        {"two curves, all optimized", {kMMCTwoCurves, kMMCTwoCurves, kMMCCurve}, {true, true, true}, kCurveFormRandomPolynomial},
        {"one curve, all optimized", {kMMCCurve, kMMCTwoCurves, kMMCTwoCurves}, {true, true, true}, kCurveFormPolynomial},
        {"last curve not optimized", {kMMCTwoCurves, kMMCTwoCurves, kMMCTwoCurves}, {true, true, false}, kCurveFormGeneral},
    };
    for (const Case& c : cases)
    {
        MinMaxCurve curves[3];
        const MinMaxCurve* group[3];
        for (int i = 0; i < 3; ++i)
        {
            // State and flags are set directly, without building any curve data, so the expected
            // form has to follow from these two fields.
            curves[i].minMaxState = c.modes[i];
            curves[i].flags = c.optimized[i] ? MinMaxCurve::kOptimizedFlag : 0;
            group[i] = &curves[i];
        }
        EXPECT_EQ(GetCurveGroupForm(group, 3), c.expected) << c.name;
    }
}

TEST(ParticleCurveForms, MixedGroupsReadOnlyTheRecordsEachCurveHas)
{
    // A constant without curve records in a group evaluated in the general-curve form
    // contributes its scalar; a one-curve member of a random-polynomial group its own curve.
    MinMaxCurve constant;
    constant.Reset(kMMCScalar, 7.0f);
    ASSERT_EQ(constant.GetMaxBlock(), nullptr);
    const float times[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float factors[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    four::float4 v = EvaluateCurveForm<kCurveFormGeneral>(constant, four::Load(times), four::Load(factors));
    EXPECT_EQ(four::Lane(v, 2), 7.0f);

    MinMaxCurve single;
    single.Reset(kMMCCurve, 4.0f); // the ramp, optimized, no min record
    ASSERT_EQ(single.GetMinBlock(), nullptr);
    // A factor of 0.5 would pull in half of a min curve if one were read. The expected value is
    // the plain ramp, for example 4 * 0.3 = 1.2 in lane 2.
    v = EvaluateCurveForm<kCurveFormRandomPolynomial>(single, four::Load(times), four::Load(factors));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_FLOAT_EQ(four::Lane(v, lane), 4.0f * times[lane]);
}
