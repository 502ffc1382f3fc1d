#pragma once
// PNG and JPEG files into Texture2D pixels, and CPU images out as PNG files.
//
// The first byte picks the decoder: 0xFF JPEG (into RGB24), 0x89 PNG (into ARGB32);
// nothing else is tried when it fails. Data that no decoder takes leaves the texture as
// an 8 x 8 RGB24 image of a red question mark on white, and the load reports false.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/CoreString.h"

class ImageReference;
class Texture2D;

// Decodes the data into the texture, rebuilds its mips and uploads it. compress: the
// texture asked for DXT data (decoded into a temporary RGBA32 buffer; no compressor
// exists, so the load reports false). markNonReadable drops the CPU copy after upload.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable);
// The same without the final mip rebuild and upload.
bool DecodeImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable);
// Whether a load into a texture of this format asks for compression (DXT1, DXT3, DXT5).
bool IsCompressedImageLoadFormat(TextureFormat format);

// The 8 x 8 RGB24 fallback image (192 bytes, bottom row first).
const uint8_t* GetImageLoadFallbackPixels();

// RGB24 images become colour type 2, RGBA32 colour type 6; images of other formats are
// converted first (to RGBA32 when the format has alpha, else RGB24). Rows are written
// from the image's last row, so a bottom-up engine image reads top-down. Appends to
// output; false when nothing could be written.
bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& output);
bool WriteImageToPNGFile(const ImageReference& image, core::string_ref path);
