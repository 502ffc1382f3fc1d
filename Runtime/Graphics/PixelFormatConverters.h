#pragma once
// Row converters between the 24 convertible pixel layouts (the uncompressed texture
// formats plus the image layouts 1000-1002). Each direct converter reads a packed run of
// pixels of one format and writes the same number of another; pairs without a direct
// converter are bridged through ARGB32, or through RGBAFloat when both sides are
// floating point. Some converters carry a fast path that converts whole blocks of 4, 8
// or 16 pixels; it gives exactly the per-pixel results.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The record every row function receives; the blitter's samplers use the same one.
struct PixelRowJob
{
    uint8_t* destination = nullptr;
    const uint8_t* source = nullptr;
    const uint8_t* secondSource = nullptr;  // samplers: the lower source row
    uint8_t destinationBytesPerPixel = 0;
    uint8_t sourceBytesPerPixel = 0;
    uint64_t count = 0;
    uint32_t x = 0;      // samplers: 16.16 position of the first pixel
    uint32_t xStep = 0;  // samplers: 16.16 step per pixel
    uint32_t sourceWidth = 0;  // samplers: pixels in each source row
    uint32_t weight = 0;      // integer samplers: vertical 16-bit fraction
    float weightFloat = 0.0f;  // floating-point samplers
};

typedef void (*PixelRowFunction)(const PixelRowJob& job);

struct PixelConverterEntry
{
    PixelRowFunction convert = nullptr;
    PixelRowFunction convertBlock = nullptr;
    uint8_t blockPixels = 0;
    uint8_t slackBytes = 0;
};

// A converter ready to run: the plain converter, or the block runner over the entry.
struct PixelRowRunner
{
    void (*run)(const PixelRowJob& job, const PixelConverterEntry& entry) = nullptr;
    const PixelConverterEntry* entry = nullptr;

    explicit operator bool() const { return run != nullptr; }
    void operator()(const PixelRowJob& job) const { run(job, *entry); }
};

// Dense index 0-23 of a convertible format, -1 for every other value.
int GetPixelFormatIndex(TextureFormat format);
inline constexpr int kPixelFormatCount = 24;
// The nine floating-point layouts (RFloat to RGB9e5Float in dense order).
bool IsFloatingPointFormat(TextureFormat format);

// Builds the index map, the luminance tables and the converter table once; every entry
// point below calls it, so callers need not.
void InitPixelConverterTables();

PixelRowRunner FindPixelConverter(TextureFormat source, TextureFormat destination);
// The table cell itself (empty entry when the pair has no direct converter).
const PixelConverterEntry& GetPixelConverterEntry(TextureFormat source, TextureFormat destination);
// Runs the entry's block runner: blocks by the fast path, the rest pixel by pixel.
void RunBlockConverter(const PixelRowJob& job, const PixelConverterEntry& entry);

// What a caller holds to convert rows between two formats for one image operation.
class PixelConversion
{
public:
    PixelConversion() = default;
    PixelConversion(TextureFormat source, TextureFormat destination);
    ~PixelConversion();
    PixelConversion(PixelConversion&& other) noexcept;
    PixelConversion& operator=(PixelConversion&& other) noexcept;
    PixelConversion(const PixelConversion&) = delete;
    PixelConversion& operator=(const PixelConversion&) = delete;

    // Direct with a converter, or chained with both stages present.
    bool IsUsable() const { return m_Chained ? (bool(m_First) && bool(m_Second)) : bool(m_First); }
    bool IsChained() const { return m_Chained; }
    // Converts job.count pixels from job.source to job.destination.
    void ConvertRow(const PixelRowJob& job);

private:
    bool m_Chained = false;
    PixelRowRunner m_First;
    PixelRowRunner m_Second;
    uint8_t* m_Intermediate = nullptr;
    int32_t m_IntermediateCapacity = 0;
    int32_t m_HubBytesPerPixel = 0;
};

inline PixelConversion MakePixelConversion(TextureFormat source, TextureFormat destination) { return PixelConversion(source, destination); }
inline void ConvertPixelRow(PixelConversion& conversion, const PixelRowJob& job) { conversion.ConvertRow(job); }

// Luminance of 8-bit R, G, B by the engine's truncating tables (white gives 254).
uint8_t LuminanceFromRGB(uint8_t r, uint8_t g, uint8_t b);
