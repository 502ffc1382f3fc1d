#pragma once
// CPU operations on uncompressed image views: copy with format conversion and optional
// point or bilinear scaling, copy at an offset (clipped), bottom-row-first reads, row
// mirroring and channel fills. Format conversion runs through the row converters of
// PixelFormatConverters.h. Unsupported format pairs are logged as errors and leave the
// destination unchanged; images without width, height or data are ignored.

#include <cstdint>

#include "Runtime/Graphics/Image.h"

void BlitImageData(const ImageReference& source, const ImageReference& destination, ImageBlitMode mode);
// Reads the source last row first.
void BlitImageDataFlipped(const ImageReference& source, const ImageReference& destination, ImageBlitMode mode);
// Places the source's top-left pixel at (x, y) of the destination, clipped to both.
void BlitImageDataAt(const ImageReference& source, const ImageReference& destination, int x, int y);
void BlitImageDataAtFlipped(const ImageReference& source, const ImageReference& destination, int x, int y);
void FlipImageY(const ImageReference& image);
// Colour bytes R, G, B, A; channels bit 0 selects R, G and B, bit 1 alpha.
void ClearImage(const ImageReference& image, ColorRGBA32 color, uint32_t channels);

// The bit layout of an integer pixel format for channel fills: bytes per pixel and the
// masks of each channel within the pixel read as a little-endian integer.
struct TextureFormatInfo
{
    int bytesPerPixel;
    bool isFloat;
    bool isHalf;
    uint32_t alphaMask, redMask, greenMask, blueMask;
};
TextureFormatInfo GetTextureFormatInfo(TextureFormat format);
