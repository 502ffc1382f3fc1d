#pragma once
// The high-quality image resampler of blit mode 3: separable filtering with clamped
// edges, Mitchell-Netravali (B = C = 1/3) for minification, a flattened Mitchell for
// high-dynamic-range formats, and the cubic B-spline for magnification. Pixels count as
// premultiplied; in sRGB mode the colour channels are filtered in linear light and the
// alpha channel as stored.

#include "Runtime/Graphics/Image.h"

enum ResampleKernel
{
    kResampleKernelCubicBSpline = 3,
    kResampleKernelMitchell = 5,
    kResampleKernelMitchellHDR = 6,
};
float EvaluateResampleKernel(ResampleKernel kernel, float x);

// Both images must have one of the formats 1, 3, 4, 5, 6, 8, 9, 14, 20 or 23 and the same
// format; false (nothing written) otherwise.
bool ResampleImage(const ImageReference& source, const ImageReference& destination, bool sRGB);
