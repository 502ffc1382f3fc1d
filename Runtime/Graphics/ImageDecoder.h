#pragma once
// Decoders of PNG (libpng) and JPEG (libjpeg-turbo) files. A decoder lives for one load:
// Open hands it a reader and reads the header (width and height), Decode writes the
// pixels in one of the 8-bit texture formats. Any failure, in the header, in the data or
// in a library call, leaves the decoder failed with size 0, and every later call does
// nothing; library errors never escape the decoder.

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Decoded images larger than this (width times height) are refused before any pixel
// buffer is sized from the header: 16384 x 8192, a 512 MB ARGB32 image.
inline constexpr uint64_t kMaxDecodedImagePixels = 16384ull * 8192ull;
// Neither side may exceed the largest texture side.
inline constexpr int kMaxDecodedImageSide = 16384;

class ImageDecoder
{
public:
    // (user data, destination, byte count) -> bytes delivered.
    typedef uint64_t (*ReadFunction)(void* userData, void* destination, uint64_t byteCount);

    virtual ~ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Keeps the reader and reads the header.
    void Open(void* userData, ReadFunction reader);
    // Writes the image rows to destination + row bytes x row (flip: the first file row
    // goes to the last destination row). Formats: see each decoder.
    virtual void Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format) = 0;

    bool IsFailed() const { return m_Failed; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // Lowers (or raises) the pixel cap of the header check.
    void SetMaxPixelCount(uint64_t pixels) { m_MaxPixels = pixels; }

protected:
    ImageDecoder() = default;
    virtual void ReadHeader() = 0;
    void SetFailed();
    // Checks the header's size against the caps; false makes the decoder failed.
    bool AcceptSize(uint64_t width, uint64_t height);
    uint64_t Read(void* destination, uint64_t byteCount) { return m_Reader != nullptr ? m_Reader(m_ReaderUserData, destination, byteCount) : 0; }

    bool m_Failed = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    void* m_ReaderUserData = nullptr;
    ReadFunction m_Reader = nullptr;
    uint64_t m_MaxPixels = kMaxDecodedImagePixels;
};

// Reads from a block of memory: each read copies what is asked for or what is left.
struct MemoryImageReader
{
    const uint8_t* next = nullptr;
    uint64_t remaining = 0;
    static uint64_t Read(void* userData, void* destination, uint64_t byteCount);
};

struct png_struct_def;
struct png_info_def;

// Formats: 4 (RGBA32), 5 (ARGB32), 14 (BGRA32); images without alpha get alpha 255, a
// tRNS chunk gives alpha, 16-bit channels are cut to 8 bits, grey and palette images are
// expanded to RGB. CRC errors are the library's default: fatal in critical chunks.
class PngDecoder final : public ImageDecoder
{
public:
    PngDecoder() = default;
    ~PngDecoder() override;
    void Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format) override;

protected:
    void ReadHeader() override;

private:
    void DestroyStructures();
    static void ReadCallback(png_struct_def* png, uint8_t* destination, size_t byteCount);

    png_struct_def* m_Png = nullptr;
    png_info_def* m_Info = nullptr;
};

// Formats: 3 (RGB24), 4 (RGBA32), 5 (ARGB32), 8 (BGR24), 14 (BGRA32). The source reads
// 65536-byte blocks and ends a short last block with an end-of-image marker, so that a
// truncated file decodes as far as it goes.
class JpegDecoder final : public ImageDecoder
{
public:
    JpegDecoder();
    ~JpegDecoder() override;
    void Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format) override;

    struct State;

protected:
    void ReadHeader() override;

private:
    void DestroyState();

    std::unique_ptr<State> m_State;
};
