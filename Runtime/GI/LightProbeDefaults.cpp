/*
 * Keeps the coefficients in one file-local array that is overwritten in place, so a pointer from
 * the getter stays valid and shows later changes.
 */
#include "Runtime/GI/LightProbeDefaults.h"

#include <algorithm>
#include <iterator>

namespace
{
Vector4f s_Coefficients[kLightProbeCoefficientVectors];
}

const Vector4f* GetDefaultLightProbeCoefficients()
{
    return s_Coefficients;
}

void SetDefaultLightProbeCoefficients(const Vector4f coefficients[kLightProbeCoefficientVectors])
{
    // Seven vectors are read whatever the caller passes, since the array parameter is really a
    // pointer.
    std::copy(coefficients, coefficients + kLightProbeCoefficientVectors, s_Coefficients);
}

void ResetDefaultLightProbeCoefficients()
{
    std::fill(std::begin(s_Coefficients), std::end(s_Coefficients), Vector4f(0, 0, 0, 0));
}
