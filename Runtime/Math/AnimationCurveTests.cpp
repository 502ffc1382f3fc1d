/*
 * Checks curve evaluation, wrapping, caching, key editing and baking on small curves whose results
 * can be worked out by hand. Curves built by adding keys are sorted and free of equal times, so
 * tests that need equal or unsorted times append keys directly. Several tests also read the
 * caches' start and end times, because the returned value alone cannot show whether a segment was
 * rebuilt, reused or dropped. The bulk sampling test compares bits with single evaluation under
 * each lane setting, and the last test goes through the script-facing functions and their shared
 * raiser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveBindings.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Keys go through AddKey, so they may be listed in any order, but a second key at the same time is
// dropped without a failure. The wrap modes are stored unchecked, which lets tests pass values
// outside the enum.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int32_t pre = kWrapClamp, int32_t post = kWrapClamp)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.AddKey(key);
    curve.m_PreInfinity = pre;
    curve.m_PostInfinity = post;
    return curve;
}

Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Comparing bit patterns lets a NaN match the same NaN and tells +0 from -0, neither of which a
// float comparison does.
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
}

TEST(AnimationCurve, KeyDefaults)
{
    Keyframe zero;
    EXPECT_EQ(zero.time, 0.0f);
    EXPECT_EQ(zero.weightedMode, 0);
    // 0x3EAAAAAB is the float nearest to 1/3, so the default weight is pinned to the exact bit.
    EXPECT_EQ(Bits(zero.inWeight), 0x3EAAAAABu);
    EXPECT_EQ(Bits(zero.outWeight), 0x3EAAAAABu);
    KeyframeTpl<Vector3f> vector(1.0f, Vector3f(1, 2, 3));
    EXPECT_EQ(vector.inSlope, Vector3f::zero);
    EXPECT_EQ(Bits(vector.outWeight.z), 0x3EAAAAABu);

    AnimationCurve curve;
    EXPECT_EQ(curve.m_PreInfinity, kWrapClamp);
    EXPECT_EQ(curve.m_PostInfinity, kWrapClamp);
    // 4 is the stored number of the default rotation order, ZXY.
    EXPECT_EQ(curve.m_RotationOrder, 4);
    EXPECT_EQ(curve.m_Curve.get_memory_label(), kMemDynamicArray);
    // A start time of +infinity marks an invalid cache. Later tests read it to tell that a cache
    // was dropped or never filled.
    EXPECT_EQ(curve.m_EvaluationCache.startTime, kInf);
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(empty.EvaluateUncached(0.5f), 0.0f);
    EXPECT_EQ(empty.GetTimeRange(), std::make_pair(kInf, -kInf));
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.HasWeightedKeys());

    // With one key the range has no length to wrap in, so the key's value is returned for every
    // time tried, NaN included, whatever the wrap modes.
    AnimationCurve single = MakeCurve({Key(2.0f, 7.0f)}, kWrapRepeat, kWrapPingPong);
    for (float t : {-10.0f, 2.0f, 3.0f, kNaN})
    {
        EXPECT_EQ(single.Evaluate(t), 7.0f);
        EXPECT_EQ(single.EvaluateClamped(t), 7.0f);
        EXPECT_EQ(single.EvaluateUncached(t), 7.0f);
    }
    EXPECT_TRUE(single.IsValid());

    // Non-finite end times evaluate to 0.
    AnimationCurve infinite = MakeCurve({Key(0.0f, 1.0f), Key(kInf, 2.0f)});
    EXPECT_FALSE(infinite.IsValid());
    EXPECT_EQ(infinite.Evaluate(0.5f), 0.0f);
}

TEST(AnimationCurve, HermiteSegmentAndClampCaches)
{
    AnimationCurve curve = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    // With both slopes 0 the segment is 3t^2 - 2t^3; at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 3 * 0.0625f - 2 * 0.015625f);
    EXPECT_EQ(curve.m_EvaluationCache.startTime, 0.0f);
    EXPECT_EQ(curve.m_EvaluationCache.endTime, 1.0f);

    EXPECT_EQ(curve.Evaluate(5.0f), 1.0f);
    // Past the last key a clamped curve caches a constant piece from that key's time to infinity,
    // so later finite times need no new search.
    EXPECT_EQ(curve.m_EvaluationCache.startTime, 1.0f);
    EXPECT_EQ(curve.m_EvaluationCache.endTime, kInf);

    EXPECT_EQ(curve.Evaluate(-3.0f), 0.0f);
    // The constant piece before the first key starts 1000 before the requested time, -3 - 1000 =
    // -1003, and ends at the first key. Rebuilding it for -3.5 would move the start to -1003.5,
    // which is how the next check detects reuse.
    EXPECT_EQ(curve.m_EvaluationCache.startTime, -1003.0f);
    EXPECT_EQ(curve.m_EvaluationCache.endTime, 0.0f);
    // -3.5 is served from that cache: it stays untouched.
    EXPECT_EQ(curve.Evaluate(-3.5f), 0.0f);
    EXPECT_EQ(curve.m_EvaluationCache.startTime, -1003.0f);

    // A NaN time takes the pre-infinity branch.
    EXPECT_EQ(curve.Evaluate(kNaN), 0.0f);

    // The clamp cache is separate, so clamped and wrapped reads do not evict each other.
    AnimationCurve repeat = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)}, kWrapRepeat, kWrapRepeat);
    EXPECT_EQ(repeat.EvaluateClamped(3.0f), 1.0f);
    EXPECT_FLOAT_EQ(repeat.Evaluate(3.5f), 0.5f);
    EXPECT_EQ(repeat.m_ClampEvaluationCache.startTime, 1.0f);
    // 3.5 is three periods of length 1 past 0.5, so the cached copy of the segment covers 3 to 4
    // while the clamp cache still starts at the last key.
    EXPECT_EQ(repeat.m_EvaluationCache.startTime, 3.0f);
    EXPECT_EQ(repeat.EvaluateClamped(-2.0f), 0.0f);
    EXPECT_FLOAT_EQ(repeat.EvaluateClamped(0.5f), 0.5f);

    // A caller-owned cache leaves the curve's own cache alone.
    CurveEvaluationCache<float> own;
    // The curve's own cache is emptied first, so that finding it still invalid at the end proves
    // the call wrote only to the caller's cache.
    curve.InvalidateCache();
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f, &own), 0.5f);
    EXPECT_EQ(own.startTime, 0.0f);
    EXPECT_EQ(curve.m_EvaluationCache.startTime, kInf);
}

TEST(AnimationCurve, RepeatAndPingPong)
{
    AnimationCurve repeat = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)}, kWrapRepeat, kWrapRepeat);
    float quarter = repeat.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(repeat.Evaluate(1.25f), quarter);
    // The repeated copy of the segment is cached, shifted by the period.
    EXPECT_EQ(repeat.m_EvaluationCache.startTime, 1.0f);
    EXPECT_EQ(repeat.m_EvaluationCache.endTime, 2.0f);
    // -0.75 plus one period of 1 is 0.25, so the value matches the first sample.
    EXPECT_FLOAT_EQ(repeat.Evaluate(-0.75f), quarter);
    repeat.InvalidateCache();
    EXPECT_EQ(repeat.Evaluate(1.0f), 0.0f); // the last time starts a new period

    // Slopes of 1 between (0, 0) and (2, 2) make the value equal to the time inside the range. One
    // expected number can therefore check both the wrapped time and the evaluated value.
    AnimationCurve pingPong = MakeCurve({Key(0.0f, 0.0f, 1.0f, 1.0f), Key(2.0f, 2.0f, 1.0f, 1.0f)}, kWrapPingPong, kWrapPingPong);
    struct Case
    {
        float time;
        float wrapped;
    };
    // Odd periods run backwards. 3.0 lies 1 into the mirrored period from 2 to 4 and gives 2 - 1 =
    // 1; 5.0 lies 1 into the forward period from 4 to 6 and gives 1. Likewise 4.5 gives 0.5, -0.5
    // mirrors to 0.5, and 1.5 is already in range.
    for (Case c : {Case{3.0f, 1.0f}, Case{5.0f, 1.0f}, Case{4.5f, 0.5f}, Case{-0.5f, 0.5f}, Case{1.5f, 1.5f}})
    {
        EXPECT_FLOAT_EQ(pingPong.WrapTimeIntoRange(c.time), c.wrapped) << c.time;
        EXPECT_FLOAT_EQ(pingPong.EvaluateUncached(c.time), c.wrapped) << c.time;
        EXPECT_FLOAT_EQ(pingPong.Evaluate(c.time), c.wrapped) << c.time;
    }

    // Any stored mode besides 0 and 2 repeats; two keys at one time do not divide by zero.
    AnimationCurve odd = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)}, 3, 3);
    EXPECT_FLOAT_EQ(odd.Evaluate(1.25f), quarter);
    EXPECT_FLOAT_EQ(odd.EvaluateUncached(-0.75f), quarter);
    // AddKey would refuse the second key at time 1, so both are appended. The period is then 0,
    // and the test asks only that no NaN comes out, not for a particular value.
    AnimationCurve degenerate;
    degenerate.AppendKey(Key(1.0f, 3.0f));
    degenerate.AppendKey(Key(1.0f, 4.0f));
    degenerate.m_PostInfinity = kWrapRepeat;
    degenerate.m_PreInfinity = kWrapPingPong;
    EXPECT_FALSE(std::isnan(degenerate.Evaluate(5.0f)));
    EXPECT_FALSE(std::isnan(degenerate.EvaluateUncached(-5.0f)));
}

TEST(AnimationCurve, ScriptWrapModes)
{
    struct Case
    {
        int32_t stored;
        int script;
    };
    // Script numbers differ from stored ones: ping-pong 0 becomes 4, repeat 1 becomes 2 and clamp
    // 2 becomes 8. Stored 3 reports 0 although it evaluates as repeat, while 4 and -1 report the
    // same 8 as clamp.
    for (Case c : {Case{0, 4}, Case{1, 2}, Case{2, 8}, Case{3, 0}, Case{4, 8}, Case{-1, 8}})
    {
        AnimationCurve curve;
        curve.m_PreInfinity = c.stored;
        curve.m_PostInfinity = c.stored;
        EXPECT_EQ(curve.GetPreWrapMode(), c.script) << c.stored;
        EXPECT_EQ(curve.GetPostWrapMode(), c.script) << c.stored;
    }
}

TEST(AnimationCurve, SteppedTangents)
{
    // An infinite out-slope on the left key holds that key's value up to the next key. An infinite
    // in-slope on the right key, tested below, has the same effect.
    AnimationCurve step = MakeCurve({Key(0.0f, 1.0f, 0.0f, kInf), Key(1.0f, 5.0f)});
    EXPECT_EQ(step.Evaluate(0.7f), 1.0f);
    EXPECT_EQ(step.EvaluateUncached(0.7f), 1.0f);
    AnimationCurve stepIn = MakeCurve({Key(0.0f, 1.0f), Key(1.0f, 5.0f, kInf, 0.0f)});
    EXPECT_EQ(stepIn.Evaluate(0.3f), 1.0f);
    AnimationCurve negative = MakeCurve({Key(0.0f, 1.0f, 0.0f, -kInf), Key(1.0f, 5.0f)});
    // Only positive infinity means a step; a negative one goes into the cubic. The check accepts
    // any result other than the held 1, including an infinite or NaN one.
    EXPECT_NE(negative.Evaluate(0.7f), 1.0f);

    AnimationCurveVec3 vector;
    KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0));
    KeyframeTpl<Vector3f> b(1.0f, Vector3f(1, 1, 1));
    // Steps apply to each vector component separately: y holds the left key's 0 while x and z
    // follow the cubic to 0.5.
    a.outSlope = Vector3f(0.0f, kInf, 0.0f);
    vector.AddKey(a);
    vector.AddKey(b);
    Vector3f v = vector.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.5f);
    EXPECT_EQ(vector.EvaluateUncached(0.5f).y, 0.0f);
    EXPECT_FLOAT_EQ(vector.EvaluateUncached(0.5f).x, 0.5f);

    AnimationCurveQuat rotation;
    KeyframeTpl<Quaternionf> q0(0.0f, Quaternionf(0, 0, 0, 1));
    KeyframeTpl<Quaternionf> q1(1.0f, Quaternionf(1, 1, 1, 0));
    // For rotations a single infinite component holds the whole left key, since blending the other
    // three would give neither key's rotation.
    q0.outSlope = Quaternionf(0.0f, 0.0f, kInf, 0.0f);
    rotation.AddKey(q0);
    rotation.AddKey(q1);
    EXPECT_EQ(rotation.Evaluate(0.5f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(rotation.EvaluateUncached(0.5f), Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurve, ZeroLengthSegments)
{
    // The keys are appended because AddKey refuses a second key at time 1, and the segment between
    // the two is what this test needs.
    AnimationCurve curve;
    curve.AppendKey(Key(0.0f, 0.0f));
    curve.AppendKey(Key(1.0f, 2.0f));
    curve.AppendKey(Key(1.0f, 3.0f));
    curve.AppendKey(Key(2.0f, 3.0f));
    // From a hint on the first of the two keys at 1 the search lands on the zero-length
    // segment between them; the cache then uses dx = 0.0001 and gives the left value.
    CurveEvaluationCache<float> cache;
    cache.leftKey = 1;
    EXPECT_EQ(curve.Evaluate(1.0f, &cache), 2.0f);
    // A cache from 1 to 1 with an exclusive end contains no time, so this zero-length piece cannot
    // be reused for a later call.
    EXPECT_EQ(cache.startTime, 1.0f);
    EXPECT_EQ(cache.endTime, 1.0f);
    // Without a hint the binary search takes the segment after both keys.
    EXPECT_EQ(curve.EvaluateClamped(1.0f), 3.0f);

    Keyframe left = Key(1.0f, 2.0f), right = Key(1.0f, 3.0f);
    AnimationCurve pair;
    pair.AppendKey(left);
    pair.AppendKey(right);
    pair.AppendKey(Key(3.0f, 0.0f));
    int lhs, rhs;
    // Probing from key 0 stops at the first segment that touches time 1, which is the zero-length
    // one between keys 0 and 1.
    pair.FindSegment(1.0f, 0, lhs, rhs);
    EXPECT_EQ(lhs, 0);
    EXPECT_EQ(rhs, 1);
    // An invalid cache's hint is key 0, so the uncached search probes back from there.
    EXPECT_EQ(pair.EvaluateUncached(1.0f), 2.0f);
    // A fresh cache starts the search at the same key, so cached and uncached evaluation both give
    // the left key's 2.
    CurveEvaluationCache<float> fromFirst;
    EXPECT_EQ(pair.Evaluate(1.0f, &fromFirst), 2.0f);
    // InterpolateKeys with dx = 0 gives the left key's value.
    AnimationCurve two;
    two.AppendKey(left);
    two.AppendKey(right);
    EXPECT_EQ(two.EvaluateUncached(1.0f), 2.0f);
}

TEST(AnimationCurve, SegmentSearchProbesFromTheHint)
{
    AnimationCurve curve;
    for (int i = 0; i < 10; ++i)
        curve.AppendKey(Key(float(i), float(i * i)));
    struct Case
    {
        float time;
        int hint;
        int lhs;
    };
    // From key 4, the segments starting at 7 and 1 are the farthest that three probes reach; 8.5
    // and 0.5 lie one key further and need the binary search.
    const Case cases[] = {
        {4.5f, 4, 4}, {5.5f, 4, 5}, {7.5f, 4, 7}, {8.5f, 4, 8}, // forward probes, then binary search
        {3.5f, 4, 3}, {1.5f, 4, 1}, {0.5f, 4, 0},                 // backward
        {6.0f, -1, 6}, {9.0f, 2, 9},  {2.5f, 99, 2},               // no hint, end, a hint out of range
    };
    for (const Case& c : cases)
    {
        // -5 is no valid index, so an output that the search failed to write would show up.
        int lhs = -5, rhs = -5;
        curve.FindSegment(c.time, c.hint, lhs, rhs);
        EXPECT_EQ(lhs, c.lhs) << c.time << " from " << c.hint;
        // At time 9 the left key is already the last one, and the right index stays at 9 instead
        // of running to 10.
        EXPECT_EQ(rhs, std::min(c.lhs + 1, 9)) << c.time << " from " << c.hint;
    }
}

// Sampling many times at once gives each time's single uncached value bit for bit, over
// every path a time can take: inside the keys, wrapped before and after them, NaN, stepped,
// weighted and zero-length segments, unsorted keys, and curves of no and one key.
TEST(AnimationCurve, ManyUncachedSamplesMatchOneAtATime)
{
    // Only this key's out side is weighted, so the segment from 1 to 2 is a Bezier while the one
    // from 0 to 1 stays Hermite. The curve thus makes sampling switch between both kinds.
    Keyframe weightedLeft = Key(1.0f, 2.0f, 0.0f, 3.0f);
    weightedLeft.weightedMode = Keyframe::kOutWeighted;
    weightedLeft.outWeight = 0.2f;
    // AppendKey keeps the order 0, 2, 1, 3 that AddKey would sort away. The last key still has the
    // largest time here, unlike in the next curve.
    AnimationCurve unsorted;
    for (float time : {0.0f, 2.0f, 1.0f, 3.0f})
        unsorted.AppendKey(Key(time, time * 2.0f, 1.0f, -1.0f));
    // The first segment reaches past the last key's time: times there wrap as the last key's.
    AnimationCurve unsortedPastLast;
    for (float time : {0.0f, 3.0f, 1.0f, 2.0f})
        unsortedPastLast.AppendKey(Key(time, time * 2.0f, 1.0f, -1.0f));
    // Three keys at time 1 make two zero-length segments in a row. Which one a search lands on
    // depends on its starting key, so single and bulk sampling agree only if they start from the
    // same hint.
    AnimationCurve repeated;
    const float repeatedTimes[5] = {0.0f, 1.0f, 1.0f, 1.0f, 2.0f};
    for (int k = 0; k < 5; ++k)
        repeated.AppendKey(Key(repeatedTimes[k], float(k) * 1.5f, 0.5f, 0.25f));
    repeated.m_EvaluationCache.leftKey = 2; // a hint inside the run of equal times
    const struct
    {
        const char* name;
        AnimationCurve curve;
    } cases[] = {
        {"none", AnimationCurve()},
        {"one", MakeCurve({Key(0.5f, 3.0f)})},
        {"hermite clamped", MakeCurve({Key(0.0f, 1.0f, 0.0f, -2.0f), Key(0.4f, 0.25f, 0.5f, 2.0f), Key(1.0f, 2.0f, 1.0f, 0.0f)})},
        {"repeat and ping-pong", MakeCurve({Key(0.0f, 0.0f, 0.0f, 1.0f), Key(1.0f, 1.0f, -1.0f, 0.0f)}, kWrapRepeat, kWrapPingPong)},
        {"stepped", MakeCurve({Key(0.0f, 1.0f, 0.0f, kInf), Key(1.0f, 5.0f)})},
        {"weighted", MakeCurve({Key(0.0f, 0.0f), weightedLeft, Key(2.0f, -1.0f)})},
        {"unsorted", unsorted},
        {"unsorted past the last key", unsortedPastLast},
        {"equal times", repeated},
    };
    // Scattered times, then a dense ramp and runs at one time (runs of four in one
    // segment, zero-length ones among them), read from every offset.
    std::vector<float> times = {-2.5f, -0.25f, 0.0f, 0.1f, 0.3999f, 0.4f, 0.75f, 1.0f, 1.0f, 1.5f, 2.0f, 2.75f, 7.0f, kNaN, kInf, -kInf, 0.2f};
    // The ramp runs from -0.25 to 2.25 in steps of 1/16. These are exact in binary, so it hits the
    // key times 0, 1 and 2 exactly as well as times between them.
    for (int step = 0; step <= 40; ++step)
        times.push_back(float(step) * 0.0625f - 0.25f);
    // Five equal times are enough that, over the four starting offsets, some group of four counted
    // from the start lies wholly inside the run.
    times.insert(times.end(), 5, 1.0f);
    times.insert(times.end(), 5, 2.0f);
    // A long run inside one segment, for the eight- and sixteen-lane forms.
    for (int step = 0; step < 70; ++step)
        times.push_back(float(step) * 0.005f);
    struct LaneForm
    {
        const char* name;
        bool wide, sixteen;
    };
    // Each row forbids one more width. On a processor without the wider lanes the first rows fall
    // back to a narrower form, so they pass without having tested the wide one.
    const LaneForm forms[] = {{"sixteen lanes", true, true}, {"eight lanes", true, false}, {"four lanes", false, false}};
    // The lane switches are global, so the destructor turns both back on however the test ends;
    // otherwise later tests would run with the narrow form.
    struct LanesRestored
    {
        ~LanesRestored()
        {
            AllowCurveWideLanes(true);
            AllowCurveSixteenLanes(true);
        }
    } restored;
    for (const LaneForm& form : forms)
    {
        AllowCurveWideLanes(form.wide);
        AllowCurveSixteenLanes(form.sixteen);
        for (const auto& c : cases)
        {
            // Each offset shifts how times fall into lane groups and also shortens the input. The
            // 138 times become 138, 137, 136 and 135, which leave 2, 1, 0 and 3 over after groups
            // of four, so every tail length is covered.
            for (size_t offset = 0; offset < 4; ++offset)
            {
                std::vector<float> many(times.size() - offset);
                c.curve.EvaluateUncachedMany(times.data() + offset, many.data(), int(many.size()));
                for (size_t i = 0; i < many.size(); ++i)
                    EXPECT_EQ(Bits(c.curve.EvaluateUncached(times[offset + i])), Bits(many[i])) << c.name << ", " << form.name << " at " << times[offset + i];
            }
        }
    }
}

TEST(AnimationCurve, WeightedSegments)
{
    // Weights of 1/3 give the Hermite segment.
    Keyframe a = Key(0.0f, 0.0f, 0.0f, 2.0f);
    Keyframe b = Key(2.0f, 1.0f, -1.0f, 0.0f);
    AnimationCurve hermite = MakeCurve({a, b});
    // Only the modes change; both weights keep their default of 1/3, which places the Bezier's
    // inner points so that the time curve is linear.
    a.weightedMode = Keyframe::kOutWeighted;
    b.weightedMode = Keyframe::kInWeighted;
    AnimationCurve weighted = MakeCurve({a, b});
    EXPECT_TRUE(weighted.HasWeightedKeys());
    for (float t : {0.1f, 0.5f, 1.0f, 1.7f})
    {
        // The two are equal in exact arithmetic but computed by different routes, one through a
        // solved parameter, so a small tolerance is needed.
        EXPECT_NEAR(weighted.Evaluate(t), hermite.Evaluate(t), 1e-5f) << t;
        // Weighted segments are never cached.
        EXPECT_EQ(weighted.m_EvaluationCache.startTime, kInf);
    }

    // Other weights bend the segment but keep it between its end values' hull.
    a.outWeight = 0.1f;
    b.inWeight = 0.9f;
    AnimationCurve bent = MakeCurve({a, b});
    EXPECT_NE(bent.Evaluate(1.0f), hermite.Evaluate(1.0f));
    EXPECT_NEAR(bent.Evaluate(0.0f), 0.0f, 1e-6f);
    // The sample stops just short of 2 because a segment's end is exclusive: time 2 belongs to the
    // constant piece after the last key and would not test the Bezier.
    EXPECT_NEAR(bent.Evaluate(1.9999f), 1.0f, 1e-3f);
}

TEST(AnimationCurve, BezierParameterSolvesTheTimeCurve)
{
    struct Case
    {
        float a, b;
    };
    // The pair 1/3 and 2/3 reduces the cubic to x(u) = u, which has neither a cubic nor a
    // quadratic term to solve. The pair 0 and 1 gives 3u^2 - 2u^3, which is flat at both ends.
    for (Case c : {Case{0.1f, 0.9f}, Case{0.5f, 0.5f}, Case{0.9f, 0.2f}, Case{1.0f / 3, 2.0f / 3}, Case{0.2f, 0.5f}, Case{0.0f, 1.0f}})
    {
        for (float s : {0.0f, 0.1f, 0.37f, 0.5f, 0.8f, 1.0f})
        {
            float u = FindBezierParameter(s, c.a, c.b);
            ASSERT_GE(u, 0.0f);
            ASSERT_LE(u, 1.0f);
            // The result is checked by putting u back into the time curve, so the tolerance
            // applies to time and not to u. For a = b = 0.5 and u = 0.5 the sum is 0.1875 + 0.1875
            // + 0.125 = 0.5.
            float x = 3 * c.a * u * (1 - u) * (1 - u) + 3 * c.b * u * u * (1 - u) + u * u * u;
            EXPECT_NEAR(x, s, 2e-3f) << c.a << " " << c.b << " s " << s;
        }
    }
    // The linear case stays inside the segment for parameters beyond it.
    EXPECT_EQ(FindBezierParameter(1.5f, 1.0f / 3, 2.0f / 3), 1.0f);
    EXPECT_EQ(FindBezierParameter(-0.5f, 1.0f / 3, 2.0f / 3), 0.0f);
}

TEST(AnimationCurve, AddKeyAssignAndErase)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Key(1.0f, 1.0f)), 0);
    EXPECT_EQ(curve.AddKey(Key(3.0f, 3.0f)), 1);
    EXPECT_EQ(curve.AddKey(Key(2.0f, 2.0f)), 1);
    // This fills the cache, so that the check after the refused key can see it being emptied.
    curve.Evaluate(2.5f);
    EXPECT_EQ(curve.AddKey(Key(2.0f, 9.0f)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.m_EvaluationCache.startTime, kInf); // invalidated even so
    // A NaN time is refused once there are keys to compare it with, but an empty curve accepts it.
    // AddKey therefore does not filter non-finite keys; AssignKeys does.
    EXPECT_EQ(curve.AddKey(Key(kNaN, 0.0f)), -1);
    AnimationCurve empty;
    EXPECT_EQ(empty.AddKey(Key(kNaN, 0.0f)), 0);

    const Keyframe keys[] = {Key(3.0f, 3.0f), Key(1.0f, kNaN), Key(0.5f, 0.5f), Key(kInf, 1.0f), Key(2.0f, 2.0f)};
    AnimationCurve assigned;
    // The keys with a NaN value and an infinite time are dropped and the other three are sorted,
    // leaving 0.5, 2 and 3.
    assigned.AssignKeys(keys, keys + 5);
    ASSERT_EQ(assigned.GetKeyCount(), 3);
    EXPECT_EQ(assigned.GetKey(0).time, 0.5f);
    EXPECT_EQ(assigned.GetKey(1).time, 2.0f);
    EXPECT_EQ(assigned.GetKey(2).time, 3.0f);

    assigned.Evaluate(2.5f);
    // The range is half-open: keys 0 and 1 go and the key at time 3 stays.
    assigned.EraseKeys(0, 2);
    EXPECT_EQ(assigned.GetKeyCount(), 1);
    EXPECT_EQ(assigned.GetKey(0).time, 3.0f);
    EXPECT_EQ(assigned.m_EvaluationCache.startTime, kInf);

    AnimationCurve inserted = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)});
    // The inserted key is a reference into the curve's own storage, which the insertion may move
    // or reallocate, so InsertKeys must not depend on it staying in place. The times become 0, 0,
    // 0, 1, since equal times are not refused here.
    inserted.InsertKeys(1, 2, inserted.GetKey(0));
    ASSERT_EQ(inserted.GetKeyCount(), 4);
    EXPECT_EQ(inserted.GetKey(2).time, 0.0f);
    EXPECT_EQ(inserted.GetKey(3).time, 1.0f);
}

TEST(AnimationCurve, SlopesAndTimeScale)
{
    AnimationCurve curve = MakeCurve({Key(0.0f, 0.0f), Key(2.0f, 4.0f), Key(3.0f, 1.0f)});
    // The slopes are (4 - 0) / 2 = 2 and (1 - 4) / 1 = -3. The middle key gets a different slope
    // on each side, so the curve has a corner there.
    curve.MakeLinear();
    EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, -3.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, -3.0f);
    // A segment cached before the slopes changed would still hold the old polynomial, so the
    // caches are emptied before evaluating.
    curve.InvalidateCache();
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);

    curve.ScaleTimeAxis(2.0f);
    EXPECT_EQ(curve.GetKey(1).time, 4.0f);
    // Doubling the times halves the slopes, -3 / 2 = -1.5, which keeps the shape: the value once
    // found at time 1 is now at time 2.
    EXPECT_EQ(curve.GetKey(1).outSlope, -1.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 2.0f);
}

TEST(AnimationCurve, BakeWeightedSegments)
{
    AnimationCurve plain = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)});
    AnimationCurve destination;
    EXPECT_FALSE(plain.BakeWeightedSegments(destination, 30.0f));
    EXPECT_EQ(destination.GetKeyCount(), 0);

    Keyframe a = Key(0.0f, 0.0f, 0.0f, 1.0f);
    a.weightedMode = Keyframe::kOutWeighted;
    a.outWeight = 0.5f;
    // Only the segment from 0 to 0.1 is weighted, because its left key has an out-weight; the
    // right key needs none. The neighbouring segments are copied without samples.
    AnimationCurve weighted = MakeCurve({Key(-1.0f, 5.0f), a, Key(0.1f, 1.0f), Key(1.0f, 2.0f)});
    ASSERT_TRUE(weighted.BakeWeightedSegments(destination, 30.0f));
    ASSERT_EQ(destination.GetKeyCount(), 6);
    // At 30 samples per unit of time, 0.1 spans three steps, which puts two new keys at 1/30 and
    // 2/30 between the existing ends: 4 + 2 = 6 keys.
    const float times[6] = {-1.0f, 0.0f, 1.0f / 30.0f, 2.0f / 30.0f, 0.1f, 1.0f};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(destination.GetKey(i).time, times[i]) << i;
        EXPECT_EQ(destination.GetKey(i).weightedMode, 0) << i;
    }
    EXPECT_FLOAT_EQ(destination.GetKey(2).value, weighted.EvaluateUncached(1.0f / 30.0f));
    // Linear slopes join the samples.
    float slope = (destination.GetKey(2).value - destination.GetKey(3).value) / (times[2] - times[3]);
    // One sample's out-slope and the next one's in-slope get the same number, so the Hermite piece
    // between them is a straight line.
    EXPECT_FLOAT_EQ(destination.GetKey(2).outSlope, slope);
    EXPECT_FLOAT_EQ(destination.GetKey(3).inSlope, slope);
}

TEST(AnimationCurve, Equality)
{
    AnimationCurve a = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)});
    AnimationCurve b = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)});
    EXPECT_TRUE(a == b);
    b.m_RotationOrder = 0;
    EXPECT_FALSE(a == b);
    AnimationCurve nan = MakeCurve({Key(0.0f, kNaN)});
    // Keys are compared as floats, so a curve holding a NaN is not even equal to itself. The
    // binding's equality differs: it returns true for identical pointers before comparing any
    // keys.
    EXPECT_FALSE(nan == nan);
    b = a;
    // The weights are still equal here, so the mode alone has to make the curves differ.
    b.GetKey(1).weightedMode = 1;
    EXPECT_FALSE(a == b);
}

TEST(AnimationCurve, ScriptBindings)
{
    const Keyframe keys[] = {Key(1.0f, 2.0f), Key(0.0f, 1.0f), Key(0.5f, kInf)};
    AnimationCurve* curve = AnimationCurveBindings::Internal_Create(keys, 3);
    EXPECT_EQ(AnimationCurveBindings::GetLength(curve), 2);
    EXPECT_EQ(AnimationCurveBindings::GetKey(curve, 1).time, 1.0f);
    // The key with the infinite value was dropped and the rest sorted to (0, 1) and (1, 2). With
    // zero slopes the midpoint is halfway between the values, 1.5.
    EXPECT_FLOAT_EQ(AnimationCurveBindings::Evaluate(curve, 0.5f), 1.5f);
    EXPECT_TRUE(AnimationCurveBindings::Internal_Equals(curve, curve));
    EXPECT_FALSE(AnimationCurveBindings::Internal_Equals(curve, nullptr));
    // Passing only the first two keys gives an equal curve, because the third would have been
    // dropped anyway.
    AnimationCurve* other = AnimationCurveBindings::Internal_Create(keys, 2);
    EXPECT_TRUE(AnimationCurveBindings::Internal_Equals(curve, other));

    // The raiser is a plain function pointer, so the lambda cannot capture; a static string is the
    // way for it to pass the text out.
    static std::string raised;
    AnimationCurveBindings::SetExceptionRaiser([](const char* ns, const char* name, const char* message) {
        raised = std::string(ns) + "." + name + ":" + message;
    });
    // Index 2 equals the key count and is the first one out of range. This raiser returns, so the
    // call goes on and yields the default key.
    Keyframe missing = AnimationCurveBindings::GetKey(curve, 2);
    EXPECT_EQ(raised, "System.IndexOutOfRangeException:GetKey");
    EXPECT_EQ(missing.time, 0.0f);
    EXPECT_EQ(Bits(missing.inWeight), 0x3EAAAAABu);
    // Removing the raiser keeps it from staying installed for later tests and sends the next
    // failure to the log, where the capture looks for it.
    AnimationCurveBindings::SetExceptionRaiser(nullptr);
    {
        LogCapture capture;
        AnimationCurveBindings::GetKey(curve, -1);
        EXPECT_TRUE(capture.Contains("IndexOutOfRangeException"));
    }

    AnimationCurveBindings::Internal_Destroy(curve);
    AnimationCurveBindings::Internal_Destroy(other);
    AnimationCurveBindings::Internal_Destroy(nullptr);
}
