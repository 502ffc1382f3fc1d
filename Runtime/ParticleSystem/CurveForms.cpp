/*
 * Chooses one evaluation form for a whole group of curves, so that mixed groups still run through
 * a single loop.
 */
#include "Runtime/ParticleSystem/CurveForms.h"

ParticleCurveForm GetCurveGroupForm(const MinMaxCurve* const* curves, int count)
{
    // The first curve is read unconditionally, so a group needs at least one.
    const uint16_t mode = curves[0]->minMaxState;
    bool optimized = true;
    for (int i = 0; i < count && optimized; ++i)
        optimized = curves[i]->IsOptimized();
    if (mode == kMMCTwoConstants)
        return kCurveFormRandomScalar;
    if (mode == kMMCScalar)
        return kCurveFormScalar;
    if (mode == kMMCTwoCurves && optimized)
        return kCurveFormRandomPolynomial;
    // One curve without the optimized flag sends the whole group to the general form.
    if (optimized)
        return kCurveFormPolynomial;
    return kCurveFormGeneral;
}
