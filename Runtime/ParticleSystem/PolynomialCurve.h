#pragma once
// Whole-curve questions about a MinMaxCurve: the range of its values, of its integral
// and of its double integral over normalised time [0, 1], whether it can be integrated
// analytically, and the integrals themselves at a given normalised time. A curve is
// integrated as a piecewise cubic of at most eight segments (PolynomialCurve) or, when
// optimized, in its two-segment form.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"

struct CurveRange
{
    float min;
    float max;
};

struct PolynomialCurve
{
    static constexpr int kMaxSegments = 8;

    float segments[kMaxSegments][4]; // a, b, c, d of a u^3 + b u^2 + c u + d, u from the segment's start
    float integrals[kMaxSegments];
    float doubleIntegrals[kMaxSegments];
    float segmentEnds[kMaxSegments];
    int32_t segmentCount;

    // The curve times scale, with constant segments before the first and after the last
    // key where they are off 0 and 1; the last segment ends at 1.01 so that time 1 lies
    // inside it. A curve without keys is the constant 0, as every other form evaluates it.
    // Segments beyond eight (a curve that is not integrable) are dropped.
    void BuildFromCurve(const AnimationCurve& curve, float scale);
    // The integral tables; the coefficients become those of the integral.
    void Integrate();
    // The double-integral tables; the coefficients become those of the double integral.
    void DoubleIntegrate();
    // After Integrate / DoubleIntegrate.
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;

    int FindSegment(float t) const;
    float SegmentStart(int k) const { return k == 0 ? 0.0f : segmentEnds[k - 1]; }
};

// The two-segment form integrated: Integrate replaces the coefficients by those of the
// integral, DoubleIntegrate by those of the double integral and records the integral of
// segment 0 at its end.
struct IntegratedPolynomialCurve
{
    OptimizedPolynomialCurve curve;
    float segment0Integral;

    void Integrate(const OptimizedPolynomialCurve& source);
    void DoubleIntegrate(const OptimizedPolynomialCurve& source);
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
};

// Ordered (minimum first) also for a negative multiplier; a constant's range includes 0.
CurveRange GetValueRange(const MinMaxCurve& curve);
CurveRange GetIntegralRange(const MinMaxCurve& curve);
CurveRange GetDoubleIntegralRange(const MinMaxCurve& curve);

// 0 integrable, 1 a first key after 0 with a repeating start, 2 a last key before 1 with a
// repeating end, 3 more than eight segments.
int CheckCurveIntegrable(const AnimationCurve& curve);
bool IsIntegrable(const MinMaxCurve& curve);

// Real roots of a u^3 + b u^2 + c u + d; returns their count (0 to 3).
int SolveCubic(float a, float b, float c, float d, float roots[3]);
