#pragma once
// Integrals from birth of the module curves, for particles simulated to their present
// age in one go.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"

// The integral of a curve over normalised age from 0 to t, in the form its mode and
// optimized flag ask for: t times the constant (or the blend of the two constants), the
// integrated two-segment form, or the piecewise polynomial built from the keys. Built
// once per call; Evaluate blends the two halves by the particle's random factor.
class CurveIntegralFromBirth
{
public:
    explicit CurveIntegralFromBirth(const MinMaxCurve& curve) : m_Curve(curve)
    {
        if (curve.minMaxState != kMMCCurve && curve.minMaxState != kMMCTwoCurves)
            return;
        const bool two = curve.minMaxState == kMMCTwoCurves;
        m_Optimized = curve.IsOptimized();
        if (m_Optimized)
        {
            m_OptimizedHalves[1].Integrate(curve.maxCurve->polynomial);
            m_OptimizedHalves[0].Integrate(two ? curve.minCurve->polynomial : curve.maxCurve->polynomial);
            return;
        }
        static const AnimationCurve kEmpty;
        const AnimationCurve& hi = curve.maxCurve != nullptr ? curve.maxCurve->curve : kEmpty;
        const AnimationCurve& lo = two && curve.minCurve != nullptr ? curve.minCurve->curve : hi;
        m_KeyedHalves[1].BuildFromCurve(hi, curve.scalar);
        m_KeyedHalves[0].BuildFromCurve(lo, curve.scalar);
        m_KeyedHalves[0].Integrate();
        m_KeyedHalves[1].Integrate();
    }

    float Evaluate(float t, float r) const
    {
        switch (m_Curve.minMaxState)
        {
            case kMMCScalar:
                return t * m_Curve.scalar;
            case kMMCTwoConstants:
                return t * (m_Curve.minScalar + r * (m_Curve.scalar - m_Curve.minScalar));
            case kMMCCurve:
            case kMMCTwoCurves:
                break;
            default:
                return t * m_Curve.scalar;
        }
        const float lo = m_Optimized ? m_OptimizedHalves[0].EvaluateIntegral(t) : m_KeyedHalves[0].EvaluateIntegral(t);
        const float hi = m_Optimized ? m_OptimizedHalves[1].EvaluateIntegral(t) : m_KeyedHalves[1].EvaluateIntegral(t);
        return lo + r * (hi - lo);
    }

private:
    const MinMaxCurve& m_Curve;
    bool m_Optimized = false;
    IntegratedPolynomialCurve m_OptimizedHalves[2]{};
    PolynomialCurve m_KeyedHalves[2]{};
};
