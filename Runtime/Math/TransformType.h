#pragma once
// How a transform scales, as bits: uniform or non-uniform scale, and an odd number of
// negative scale axes (a mirroring transform).

#include <cstdint>

enum TransformType : int32_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
};
