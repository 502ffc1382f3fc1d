#pragma once
// A MinMaxCurve as one kernel call evaluates it four lanes at a time: its form chosen
// once, keyed curves read through caches of the caller's own, so that jobs evaluating
// the same curve at once share no curve state.

#include "Runtime/ParticleSystem/CurveForms.h"

struct CachedCurveForm
{
    explicit CachedCurveForm(const MinMaxCurve& c) : curve(c), form(GetCurveForm(c)) {}

    four::float4 At(four::float4 t, four::float4 r)
    {
        switch (form)
        {
            case kCurveFormScalar:
                return EvaluateCurveForm<kCurveFormScalar>(curve, t, r);
            case kCurveFormRandomScalar:
                return EvaluateCurveForm<kCurveFormRandomScalar>(curve, t, r);
            case kCurveFormPolynomial:
                return EvaluateCurveForm<kCurveFormPolynomial>(curve, t, r);
            case kCurveFormRandomPolynomial:
                return EvaluateCurveForm<kCurveFormRandomPolynomial>(curve, t, r);
            default:
                return Keyed(t, r);
        }
    }

    four::float4 Keyed(four::float4 t, four::float4 r)
    {
        using namespace four;
        if (curve.maxCurve == nullptr)
            return Splat(curve.scalar);
        float times[4], factors[4], out[4];
        Store(times, t);
        Store(factors, r);
        for (int lane = 0; lane < 4; ++lane)
            out[lane] = curve.maxCurve->curve.Evaluate(times[lane], &maxCache) * curve.scalar;
        if (curve.minMaxState == kMMCTwoCurves && curve.minCurve != nullptr)
            for (int lane = 0; lane < 4; ++lane)
            {
                const float lo = curve.minCurve->curve.Evaluate(times[lane], &minCache) * curve.scalar;
                out[lane] = lo + factors[lane] * (out[lane] - lo);
            }
        return Load(out);
    }

    const MinMaxCurve& curve;
    ParticleCurveForm form;
    AnimationCurve::Cache maxCache;
    AnimationCurve::Cache minCache;
};
