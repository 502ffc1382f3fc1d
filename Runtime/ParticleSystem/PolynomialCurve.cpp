/*
 * Turns animation curves into piecewise cubics, integrates them once or twice over normalised
 * time, and finds the range of a curve or its integrals. Coefficients run from the cubic term down
 * to the constant, with u measured from the segment's start. Integration rewrites the coefficients
 * in place, so build, integrate and evaluate must follow in that order, with the evaluator that
 * matches the last integration. The range functions choose a path by the curve's state, and the
 * integrability checks tell beforehand whether a curve fits the fixed number of segments.
 */
#include "Runtime/ParticleSystem/PolynomialCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Ending the last segment a little past 1 keeps t = 1, and small rounding above it, inside that
// segment.
constexpr float kLastSegmentEnd = 1.01f;

// u (d + u (c + u (b + u a))) for the integral's coefficients.
float IntegralCubic(const float* s, float u)
{
    return u * (s[3] + u * (s[2] + u * (s[1] + u * s[0])));
}

// u^2 (d + u (c + u (b + u a))) for the double integral's coefficients.
float DoubleIntegralCubic(const float* s, float u)
{
    return u * u * (s[3] + u * (s[2] + u * (s[1] + u * s[0])));
}

float Cubic(const float* s, float u)
{
    return ((s[0] * u + s[1]) * u + s[2]) * u + s[3];
}

// Divides by the new powers: a/4 u^4 + b/3 u^3 + c/2 u^2 + d u. The constant term's divisor is 1,
// so s[3] stays. A second call on the same array would divide again.
void ScaleToIntegral(float* s)
{
    s[0] = s[0] / 4.0f;
    s[1] = s[1] / 3.0f;
    s[2] = s[2] / 2.0f;
}

// Two integrations turn u^3 into u^5 / (4 * 5), u^2 into u^4 / (3 * 4), u into u^3 / (2 * 3) and 1
// into u^2 / 2. It expects the original coefficients, not ones already scaled for the single
// integral.
void ScaleToDoubleIntegral(float* s)
{
    s[0] = s[0] / 20.0f;
    s[1] = s[1] / 12.0f;
    s[2] = s[2] / 6.0f;
    s[3] = s[3] / 2.0f;
}

void Widen(CurveRange& range, float value)
{
    range.min = std::min(range.min, value);
    range.max = std::max(range.max, value);
}

CurveRange Ordered(float a, float b)
{
    return a <= b ? CurveRange{a, b} : CurveRange{b, a};
}

CurveRange Combine(const CurveRange& a, const CurveRange& b)
{
    return CurveRange{std::min(a.min, b.min), std::max(a.max, b.max)};
}

// Widens the range by the extremes of each segment's cubic between its keys.
void WidenByKeyRange(CurveRange& range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    // The first key seeds the range; after that each segment adds only its end value and its inner
    // extremes.
    Widen(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        float s[4];
        curve.GetSegmentCoefficients(i, i + 1, s);
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        const float a3 = 3.0f * s[0];
        const float b2 = 2.0f * s[1];
        float roots[2];
        int count = 0;
        // The extremes lie where the derivative 3a u^2 + 2b u + c is zero. Without a cubic term it
        // is linear, which also avoids dividing by a tiny a. Example: {0, -4, 4, 0} over 0..1
        // gives the root 0.5 and the value 1, though both keys are 0.
        if (std::fabs(a3) < 1e-5f)
        {
            if (std::fabs(b2) > 1e-5f)
                roots[count++] = -s[2] / b2;
        }
        else
        {
            float discriminant = b2 * b2 - 4.0f * a3 * s[2];
            if (discriminant >= 0.0f)
            {
                float root = std::sqrt(b2 * b2 - 12.0f * s[0] * s[2]);
                roots[count++] = (root - b2) / (6.0f * s[0]);
                roots[count++] = (-root - b2) / (6.0f * s[0]);
            }
        }
        // Roots are relative to the segment's start, and those outside the segment belong to a
        // part of the cubic that the curve doesn't use.
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && start + roots[r] < end)
                Widen(range, Cubic(s, roots[r]));
        Widen(range, Cubic(s, end - start));
    }
}

CurveRange IntegralRangeOf(PolynomialCurve curve)
{
    // The integral peaks where the curve itself crosses zero, so the unscaled coefficients are
    // kept for root finding. For 1 - 2u the root 0.5 yields 0.25, which the segment's ends alone
    // would miss.
    PolynomialCurve source = curve;
    curve.Integrate();
    // The integral is 0 at time 0, so the range starts from there.
    CurveRange range{0.0f, 0.0f};
    for (int k = 0; k < curve.segmentCount; ++k)
    {
        const float start = curve.SegmentStart(k);
        const float end = curve.segmentEnds[k];
        float roots[3];
        const float* s = source.segments[k];
        int count = SolveCubic(s[0], s[1], s[2], s[3], roots);
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && start + roots[r] < end)
                Widen(range, curve.integrals[k] + IntegralCubic(curve.segments[k], roots[r]));
        Widen(range, curve.integrals[k] + IntegralCubic(curve.segments[k], end - start));
    }
    return range;
}

CurveRange IntegralRangeOf(const OptimizedPolynomialCurve& source)
{
    IntegratedPolynomialCurve integrated;
    integrated.Integrate(source);
    CurveRange range{0.0f, 0.0f};
    const float tv = source.timeValue;
    const float starts[2] = {0.0f, tv};
    const float ends[2] = {tv, 1.0f};
    for (int k = 0; k < 2; ++k)
    {
        // The second segment continues from the first one's integral at the split time.
        const float base = k == 0 ? 0.0f : IntegralCubic(integrated.curve.segments[0], tv);
        float roots[3];
        const float* s = source.segments[k];
        int count = SolveCubic(s[0], s[1], s[2], s[3], roots);
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && starts[k] + roots[r] < ends[k])
                Widen(range, base + IntegralCubic(integrated.curve.segments[k], roots[r]));
        Widen(range, base + IntegralCubic(integrated.curve.segments[k], ends[k] - starts[k]));
    }
    return range;
}

// Samples at 0.05, 0.10 up to 1 instead of solving for extremes, so a peak between two samples is
// only approximated. Needs a curve on which DoubleIntegrate has run.
template<typename Integrated>
CurveRange SampledDoubleIntegralRange(const Integrated& curve)
{
    CurveRange range{0.0f, 0.0f};
    for (int i = 1; i <= 20; ++i)
        Widen(range, curve.EvaluateDoubleIntegral(static_cast<float>(i) * 0.05f));
    return range;
}

bool IsRepeating(int scriptWrapMode)
{
    // Loop and ping-pong in the script numbering.
    return scriptWrapMode == 2 || scriptWrapMode == 4;
}
}

// Without keys the result is one zero segment, and one key gives a constant. Otherwise constants
// fill the time before the first key and after the last: keys at 0.2 and 0.8 need three segments.
// Segments beyond kMaxSegments are dropped, so CheckCurveIntegrable should have returned 0 if the
// whole curve matters.
void PolynomialCurve::BuildFromCurve(const AnimationCurve& curve, float scale)
{
    *this = PolynomialCurve{};
    segmentCount = 1;
    segmentEnds[0] = kLastSegmentEnd;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    if (n == 1)
    {
        segments[0][3] = curve.GetKey(0).value * scale;
        return;
    }
    int count = 0;
    auto addConstant = [&](float value, float end) {
        if (count == kMaxSegments)
            return;
        segments[count][0] = segments[count][1] = segments[count][2] = 0.0f;
        segments[count][3] = value;
        segmentEnds[count++] = end;
    };
    if (curve.GetKey(0).time != 0.0f)
        addConstant(curve.GetKey(0).value, curve.GetKey(0).time);
    for (int i = 0; i + 1 < n && count < kMaxSegments; ++i)
    {
        curve.GetSegmentCoefficients(i, i + 1, segments[count]);
        segmentEnds[count++] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f)
        addConstant(curve.GetKey(n - 1).value, 1.0f);
    // Whatever segment came last is stretched, be it a key segment or an added constant.
    segmentEnds[count - 1] = kLastSegmentEnd;
    segmentCount = count;
    // The scale is baked into the coefficients, so values and both integrals come out scaled and
    // must not be multiplied again.
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < 4; ++i)
            segments[k][i] *= scale;
}

// A time exactly on a boundary belongs to the earlier segment. Times past the last end fall to the
// last segment, whose cubic is then simply extended.
int PolynomialCurve::FindSegment(float t) const
{
    for (int k = 0; k < segmentCount - 1; ++k)
        if (segmentEnds[k] >= t)
            return k;
    return segmentCount - 1;
}

// integrals[k] becomes the integral from 0 to the start of segment k. The value coefficients are
// lost, so a second call would integrate wrong data.
void PolynomialCurve::Integrate()
{
    integrals[0] = 0.0f;
    for (int k = 0; k < segmentCount; ++k)
    {
        float length = segmentEnds[k] - SegmentStart(k);
        ScaleToIntegral(segments[k]);
        if (k + 1 < kMaxSegments)
            integrals[k + 1] = integrals[k] + IntegralCubic(segments[k], length);
    }
}

void PolynomialCurve::DoubleIntegrate()
{
    // Integrate is needed for the running integrals but scales the coefficients for a single
    // integral. The copy restores them before the other scaling, after which EvaluateIntegral no
    // longer fits this object.
    PolynomialCurve unscaled = *this;
    Integrate();
    doubleIntegrals[0] = 0.0f;
    for (int k = 0; k < segmentCount; ++k)
    {
        // A segment that ends before it starts counts as empty instead of stepping the sum
        // backwards.
        float length = std::max(segmentEnds[k] - SegmentStart(k), 0.0f);
        float* s = segments[k];
        for (int i = 0; i < 4; ++i)
            s[i] = unscaled.segments[k][i];
        ScaleToDoubleIntegral(s);
        // Across a segment the double integral grows by the integral reached at its start times
        // the length, plus the segment's own share.
        if (k + 1 < kMaxSegments)
            doubleIntegrals[k + 1] = doubleIntegrals[k] + integrals[k] * length + DoubleIntegralCubic(s, length);
    }
}

float PolynomialCurve::EvaluateIntegral(float t) const
{
    int k = FindSegment(t);
    return integrals[k] + IntegralCubic(segments[k], t - SegmentStart(k));
}

float PolynomialCurve::EvaluateDoubleIntegral(float t) const
{
    int k = FindSegment(t);
    float u = t - SegmentStart(k);
    return doubleIntegrals[k] + integrals[k] * u + DoubleIntegralCubic(segments[k], u);
}

void IntegratedPolynomialCurve::Integrate(const OptimizedPolynomialCurve& source)
{
    curve = source;
    ScaleToIntegral(curve.segments[0]);
    ScaleToIntegral(curve.segments[1]);
    segment0Integral = IntegralCubic(curve.segments[0], curve.timeValue);
}

void IntegratedPolynomialCurve::DoubleIntegrate(const OptimizedPolynomialCurve& source)
{
    Integrate(source);
    // The first call is made for segment0Integral; its scaled coefficients are then replaced by
    // the originals.
    curve = source;
    ScaleToDoubleIntegral(curve.segments[0]);
    ScaleToDoubleIntegral(curve.segments[1]);
}

float IntegratedPolynomialCurve::EvaluateIntegral(float t) const
{
    float tv = curve.timeValue;
    // min and max stand in for a segment search: up to the split the second term is 0, and past it
    // the first stays at its full integral.
    return IntegralCubic(curve.segments[0], std::min(t, tv)) + IntegralCubic(curve.segments[1], std::max(t - tv, 0.0f));
}

float IntegratedPolynomialCurve::EvaluateDoubleIntegral(float t) const
{
    float tv = curve.timeValue;
    float after = std::max(t - tv, 0.0f);
    // The middle term carries the first segment's integral on as a constant slope. For a constant
    // 2 split at 0.5, t = 1 gives 0.25 + 0.5 + 0.25 = 1, which is 2 * t^2 / 2.
    return DoubleIntegralCubic(curve.segments[0], std::min(t, tv)) + segment0Integral * after +
           DoubleIntegralCubic(curve.segments[1], after);
}

CurveRange GetValueRange(const MinMaxCurve& curve)
{
    switch (curve.minMaxState)
    {
        case kMMCTwoConstants:
            return Ordered(curve.minScalar, curve.scalar);
        case kMMCCurve:
        case kMMCTwoCurves:
        {
            // The inverted start is replaced by the first key; if it is still inverted afterwards,
            // neither curve had one.
            const float inf = std::numeric_limits<float>::infinity();
            CurveRange keys{inf, -inf};
            if (curve.maxCurve != nullptr)
                WidenByKeyRange(keys, curve.maxCurve->curve);
            if (curve.minMaxState == kMMCTwoCurves && curve.minCurve != nullptr)
                WidenByKeyRange(keys, curve.minCurve->curve);
            if (keys.min > keys.max)
                return CurveRange{0.0f, 0.0f}; // no keys: every form evaluates to 0
            // A negative multiplier swaps the ends; callers read the first as the minimum.
            return Ordered(keys.min * curve.scalar, keys.max * curve.scalar);
        }
        default:
            // For the remaining states the range reaches from 0 to the scalar, so it includes 0
            // and not just the constant.
            return curve.scalar > 0.0f ? CurveRange{0.0f, curve.scalar} : CurveRange{curve.scalar, 0.0f};
    }
}

CurveRange GetIntegralRange(const MinMaxCurve& curve)
{
    switch (curve.minMaxState)
    {
        case kMMCTwoConstants:
            return Ordered(curve.minScalar, curve.scalar);
        case kMMCCurve:
        case kMMCTwoCurves:
        {
            const bool two = curve.minMaxState == kMMCTwoCurves;
            // This path applies no scalar and doesn't check the curve pointers: the stored
            // polynomials must already be scaled, and IsOptimized may hold only where the curves
            // read here exist.
            if (curve.IsOptimized())
            {
                CurveRange hi = IntegralRangeOf(curve.maxCurve->polynomial);
                return two ? Combine(IntegralRangeOf(curve.minCurve->polynomial), hi) : hi;
            }
            static const AnimationCurve kEmpty;
            PolynomialCurve polynomial;
            polynomial.BuildFromCurve(curve.maxCurve != nullptr ? curve.maxCurve->curve : kEmpty, curve.scalar);
            CurveRange hi = IntegralRangeOf(polynomial);
            if (!two)
                return hi;
            polynomial.BuildFromCurve(curve.minCurve != nullptr ? curve.minCurve->curve : kEmpty, curve.scalar);
            return Combine(IntegralRangeOf(polynomial), hi);
        }
        default:
            return curve.scalar > 0.0f ? CurveRange{0.0f, curve.scalar} : CurveRange{curve.scalar, 0.0f};
    }
}

CurveRange GetDoubleIntegralRange(const MinMaxCurve& curve)
{
    switch (curve.minMaxState)
    {
        case kMMCTwoConstants:
            // A constant c integrated twice is c * t^2 / 2, hence half of it at t = 1.
            return Ordered(0.5f * curve.minScalar, 0.5f * curve.scalar);
        case kMMCCurve:
        case kMMCTwoCurves:
        {
            const bool two = curve.minMaxState == kMMCTwoCurves;
            if (curve.IsOptimized())
            {
                IntegratedPolynomialCurve integrated;
                integrated.DoubleIntegrate(curve.maxCurve->polynomial);
                CurveRange hi = SampledDoubleIntegralRange(integrated);
                if (!two)
                    return hi;
                integrated.DoubleIntegrate(curve.minCurve->polynomial);
                return Combine(SampledDoubleIntegralRange(integrated), hi);
            }
            static const AnimationCurve kEmpty;
            PolynomialCurve polynomial;
            polynomial.BuildFromCurve(curve.maxCurve != nullptr ? curve.maxCurve->curve : kEmpty, curve.scalar);
            polynomial.DoubleIntegrate();
            CurveRange hi = SampledDoubleIntegralRange(polynomial);
            if (!two)
                return hi;
            polynomial.BuildFromCurve(curve.minCurve != nullptr ? curve.minCurve->curve : kEmpty, curve.scalar);
            polynomial.DoubleIntegrate();
            return Combine(SampledDoubleIntegralRange(polynomial), hi);
        }
        default:
            return curve.scalar > 0.0f ? CurveRange{0.0f, 0.5f * curve.scalar} : CurveRange{0.5f * curve.scalar, 0.0f};
    }
}

// Returns 0 if the curve can be integrated, 1 or 2 if a repeating wrap mode applies before the
// first or after the last key, and 3 if it needs too many segments. The count mirrors the
// constants that BuildFromCurve adds.
int CheckCurveIntegrable(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return 0;
    int segments = n - 1;
    if (curve.GetKey(0).time != 0.0f)
    {
        // A constant segment can stand for a held end value, but not for a curve that repeats in
        // the uncovered time.
        if (IsRepeating(curve.GetPreWrapMode()))
            return 1;
        ++segments;
    }
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        if (IsRepeating(curve.GetPostWrapMode()))
            return 2;
        ++segments;
    }
    return segments > PolynomialCurve::kMaxSegments ? 3 : 0;
}

bool IsIntegrable(const MinMaxCurve& curve)
{
    // A missing curve is treated as one without keys, which passes the check.
    static const AnimationCurve kEmpty;
    const AnimationCurve& hi = curve.maxCurve != nullptr ? curve.maxCurve->curve : kEmpty;
    const AnimationCurve& lo = curve.minCurve != nullptr ? curve.minCurve->curve : kEmpty;
    switch (curve.minMaxState)
    {
        case kMMCCurve:
            return CheckCurveIntegrable(hi) == 0;
        case kMMCTwoCurves:
            return CheckCurveIntegrable(hi) == 0 && CheckCurveIntegrable(lo) == 0;
        default:
            return true;
    }
}

// Writes the real roots unsorted and returns their count; a repeated root can appear more than
// once. Nearly zero leading coefficients drop to the quadratic or linear case. The cubic case
// finds one root in double precision and gets the others from the quadratic that remains.
int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) >= 1e-4f)
    {
        const double A = a, B = b, C = c, D = d;
        // Substituting x = y - p removes the square term and leaves y^3 + 3q y + 2s = 0. The sign
        // of q^3 + s^2 then separates one real root from three.
        const double p = B / (3.0 * A);
        const double q = C / (3.0 * A) - p * p;
        const double s = D / (2.0 * A) + p * p * p - p * C / (2.0 * A);
        const double discriminant = q * q * q + s * s;
        double x;
        if (discriminant > 0.0)
        {
            const double g = std::sqrt(discriminant) - s;
            const double k = std::cbrt(g);
            x = k - p - q / k;
        }
        else
        {
            const double m = std::sqrt(-q * q * q);
            if (m == 0.0)
            {
                // q = s = 0: a triple root, where the angle below would be 0 / 0.
                x = -p;
            }
            else
            {
                // Rounding can push the ratio just past 1 or -1, where acos would return NaN.
                const double theta = std::acos(std::clamp(-s / m, -1.0, 1.0));
                const double cubeRoot = std::cbrt(m);
                const double k = cubeRoot - q / cubeRoot;
                const double x0 = k * std::cos(theta / 3.0) - p;
                const double x1 = k * std::cos((theta + 6.2831854820251465) / 3.0) - p;
                const double x2 = k * std::cos((theta + 12.566370964050293) / 3.0) - p;
                // Any of the three would do for the division below; the largest is taken. For x^3
                // - 6x^2 + 11x - 6 they are 3, 1 and 2, so x = 3.
                x = std::max(x0, std::max(x1, x2));
            }
        }
        const float root = static_cast<float>(x);
        roots[0] = root;
        // Dividing out the root leaves a x^2 + r x + t. In the example r = -3 and t = 2, giving
        // the roots 2 and 1.
        const float r = root * a + b;
        const float t = root * b + c + root * root * a;
        const float discriminant2 = r * r - 4.0f * a * t;
        if (discriminant2 < 0.0f)
            return 1;
        const float w = std::sqrt(discriminant2);
        roots[1] = (w - r) / (2.0f * a);
        roots[2] = (-w - r) / (2.0f * a);
        return 3;
    }
    if (std::fabs(b) < 1e-5f)
    {
        if (std::fabs(c) > 1e-5f)
        {
            roots[0] = -d / c;
            return 1;
        }
        // A constant has no single crossing to report, even if it is zero throughout.
        return 0;
    }
    const float discriminant = c * c - 4.0f * b * d;
    if (discriminant < 0.0f)
        return 0;
    const float w = std::sqrt(discriminant);
    roots[0] = (w - c) / (2.0f * b);
    roots[1] = (-w - c) / (2.0f * b);
    return 2;
}
