#pragma once
// CPU pixel access on texture images: single pixels and rectangles in every
// uncompressed layout, reads from the block-compressed formats that decode piecewise,
// bilinear sampling, mip-chain generation and image extraction. Images are packed rows
// (row bytes = width x bytes per pixel). Failures are logged as errors and leave the
// image unchanged; getters then return white or false.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/Color.h"

ColorRGBAf ReadPixel(const uint8_t* pixel, TextureFormat format);
ColorRGBA32 ReadPixel32(const uint8_t* pixel, TextureFormat format);
void WriteColorToPixel(uint8_t* pixel, const ColorRGBAf& color, TextureFormat format);
void WriteColor32ToPixel(uint8_t* pixel, ColorRGBA32 color, TextureFormat format);

// Wraps (repeat) or clamps a coordinate against a size.
int WrapOrClampCoordinate(int coordinate, int size, bool clamp);

ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, bool clampU, bool clampV, int x, int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clampU, bool clampV, float u, float v);
// Rows y, y + 1, ... of the rectangle, each left to right, packed.
bool GetImagePixels(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out);
bool GetImagePixels32(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, ColorRGBA32* out);
void SetImagePixel(uint8_t* data, int width, int height, TextureFormat format, int x, int y, bool clampU, bool clampV, const ColorRGBAf& color);
bool SetImagePixels(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, int colorCount,
                    const ColorRGBAf* colors);

// Builds levels 1 and up of a chain whose level 0 is filled (box filter; 3D levels
// average slice pairs, dropping a last unpaired slice).
void CreateMipMaps(uint8_t* data, int width, int height, int depth, TextureFormat format);

// The CPU image of a texture as the texture classes keep it.
struct TextureImageData
{
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    TextureFormat format = 0;
    uint64_t imageSize = 0;  // bytes of one image with all its mips
    int imageCount = 1;
    int mipCount = 1;
};

// Copies the texture's image (the mip that fits the destination when pickFittingMip)
// into destination; compressed data is decoded. False when there is nothing to copy.
bool ExtractTextureImage(const TextureImageData& texture, const ImageReference& destination, ImageBlitMode mode, bool pickFittingMip, int imageIndex);
void CopyTextureImage(const TextureImageData& source, TextureImageData& destination, int imageIndex, int destinationMip, bool allowBlockCopy, bool filtered);
