#pragma once
// The row samplers of scaled blits (internal to the image code). A sampler writes
// job.count pixels from the upper (job.source) and lower (job.secondSource) source rows,
// starting at 16.16 position job.x and advancing by job.xStep; job.weight (integer
// kernels) or job.weightFloat (floating-point kernels) is the vertical fraction.

#include "Runtime/Graphics/PixelFormatConverters.h"

// The point sampler (mode 1) or integer bilinear kernel (mode 2) of a format, or null.
PixelRowFunction FindRowSampler(TextureFormat format, uint32_t mode);
// The floating-point bilinear kernel of a floating-point format, or null.
PixelRowFunction FindFloatBilinearKernel(TextureFormat format);
