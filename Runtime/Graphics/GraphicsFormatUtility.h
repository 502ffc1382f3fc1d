#pragma once
// Questions about GraphicsFormat values answered from the format table: display names,
// the software-decoding warning, and the byte sizes of rows and images.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/CoreString.h"

// "RGBA8 sRGB", "RGB Compressed DXT1 UNorm", "B5G6B5 UNorm", "YUV", ...
core::string GetFormatName(GraphicsFormat format);
// Prints "WARNING: <name> format is not supported, decompressing texture\n".
void WarnFormatDecompressed(GraphicsFormat format);
// width x block bytes / block width; 0 for formats without a block.
int ComputeRowBytes(int width, GraphicsFormat format);
// 1, or the largest block side for the formats whose images never shrink below a block.
int GetMinimumImageDimension(GraphicsFormat format);
// Bytes of one image; 0 for sizes below 1. Block-compressed formats count whole blocks.
uint64_t ComputeImageSize(int width, int height, GraphicsFormat format);
uint64_t ComputeImageSize3D(int width, int height, int depth, GraphicsFormat format);
// Bytes of the whole mip chain from width x height down to 1 x 1.
uint64_t ComputeMipChainSize(int width, int height, GraphicsFormat format);
