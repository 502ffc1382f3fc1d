#pragma once
// CPU images. ImageReference is a view (format, width, height, row bytes, data); copying
// it copies the pointer only. Image owns its buffer: row bytes x height bytes followed
// by 16 zero bytes, 16-byte aligned, under its memory label.
//
// A view is valid when width and height are positive and the format is one of 1-9,
// 13-23, 62, 63, 1000 or 1002; a view built otherwise has null data, and every
// operation on an image without data does nothing. A buffer that cannot be allocated is
// reported as an error and leaves the image without data.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/MemoryLabels.h"

bool IsValidImageFormat(TextureFormat format);

// Blit modes of BlitImage.
enum ImageBlitMode : uint32_t
{
    kImageBlitCopy = 0,      // copy or convert the common area, no scaling
    kImageBlitPoint = 1,     // scale with whole-pixel sampling
    kImageBlitBilinear = 2,  // scale with bilinear filtering
    kImageBlitResample = 3,  // scale with the high-quality resampler
};

class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int row) const { return m_Data + int64_t(row) * m_RowBytes; }
    bool IsValid() const;

    // A view of the rectangle clipped to the image (null data when nothing is left).
    ImageReference ClipImage(int x, int y, int width, int height) const;
    void FlipImageY();
    // Sets the chosen channels (bit 0 colour, bit 1 alpha) of every pixel.
    void ClearImage(ColorRGBA32 color, uint32_t channels);

protected:
    TextureFormat m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

class Image : public ImageReference
{
public:
    explicit Image(MemLabelId label = kMemImage) : m_Label(label) {}
    Image(int width, int height, TextureFormat format, MemLabelId label = kMemImage);
    ~Image() { Release(); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Sets the fields; row bytes = max(width x bytes per pixel, minimum row bytes). A valid
    // image gets a new buffer (an existing one is not freed: call it on empty images).
    void Allocate(int width, int height, int minimumRowBytes, TextureFormat format);
    void Release();
    // New size and format; the buffer is kept when it is large enough and exactSize is
    // false, or exactly the same size; its contents are not preserved otherwise.
    void Reformat(int width, int height, TextureFormat format, bool exactSize);
    void CopyFrom(const ImageReference& source, bool exactSize);
    // Converts the current pixels into a new buffer of the new size and format.
    void ReformatAndConvert(int width, int height, TextureFormat format, ImageBlitMode mode);

    MemLabelId GetLabel() const { return m_Label; }

private:
    uint8_t* AllocateBuffer(int rowBytes, int height) const;

    MemLabelId m_Label;
};

// Copies, converts and scales source into destination by mode.
void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode);
// The same with the source placed at (x, y) of the destination, without scaling.
void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source);
// The full entry: an offset, the resampler's sRGB flag and a vertical flip.
void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source, bool resampleSRGB, ImageBlitMode mode, bool flipY);

// Block-compressed images: copies source block rows into a destination of other size;
// with clearRest the rest of every destination block row and the rows below are zeroed.
void CopyCompressedImageBlocks(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int destinationWidth,
                               int destinationHeight, bool clearRest);
// Each 8-byte colour block becomes a 16-byte block with an opaque alpha block in front.
// One entry for DXT1 sources going into DXT5 atlases, one for ETC into ETC2 RGBA.
void AddOpaqueAlphaBlocksDXT(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);
void AddOpaqueAlphaBlocksETC(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);
// Repeats the last used column and row into the unused part of the image.
void PadImageBorder(const ImageReference& image, int usedWidth, int usedHeight);

// Mip chains: mip i is max(width >> i, 1) x max(height >> i, 1).
int CalculateMipMapCount3D(int width, int height, int depth);
uint64_t CalculateMipMapOffset(int width, int height, TextureFormat format, int mipCount);
uint64_t CalculateImageMipMapSize(int width, int height, TextureFormat format);
uint64_t CalculateMipLevelSize(int width, int height, TextureFormat format, int mip);
