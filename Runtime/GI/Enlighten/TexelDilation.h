#pragma once
// CPU passes over the meta pass's read-back albedo (8-bit RGBA) and emission (half RGBA)
// images before they go to the kit: empty texels next to covered ones are filled with
// the alpha-weighted mean of their covered neighbours (dilation; with a chart map only
// from neighbours of the same chart), then the image is halved by 2x2 box filtering.
// A texel is covered when its alpha is not zero. Rows are packed: stride = width.

#include <cstdint>

// Dilates dilateCount times, downsamples downsampleCount times and writes the result
// (width and height divided by 2^downsampleCount) to destination. Width and height are at
// least 2 and multiples of 2^downsampleCount; chartMap (one int32 per texel) may be null.
void PostProcessAlbedo(const uint8_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilateCount, uint8_t* destination,
                       const int32_t* chartMap);
void PostProcessEmission(const uint16_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilateCount, uint16_t* destination,
                         const int32_t* chartMap);

// One pass from source into target, then the pointers are swapped so that source names
// the result. A texel no covered neighbour reaches is not written.
void DilateTexels8(uint8_t*& source, uint8_t*& target, int32_t width, int32_t height, int32_t stride, const int32_t* chartMap);
void DilateTexelsHalf(uint16_t*& source, uint16_t*& target, int32_t width, int32_t height, int32_t stride, const int32_t* chartMap);

// One in-place 2x2 reduction; the output has stride stride / 2.
void Downsample8(uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
void DownsampleHalf(uint16_t* pixels, int32_t width, int32_t height, int32_t stride);

// Per texel, bytes (b0, b1, b2, b3) become (b1, b2, b3, b0).
void SwizzleARGBToRGBA(uint8_t* pixels, int32_t width, int32_t height);
