#pragma once
// The global default light-probe coefficients: seven float4 values (first-order red,
// green, blue; second-order red, green, blue; the final constant) that objects without
// probe data of their own are lit with. The lighting code keeps them current; until it
// does they are zero.

#include "Runtime/Math/Vector4.h"

inline constexpr int kLightProbeCoefficientVectors = 7;

const Vector4f* GetDefaultLightProbeCoefficients();
void SetDefaultLightProbeCoefficients(const Vector4f coefficients[kLightProbeCoefficientVectors]);
// Back to zeros; tests reset with it.
void ResetDefaultLightProbeCoefficients();
