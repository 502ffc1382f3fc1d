/*
 * Resizes an image in two separable passes over floating-point copies of its pixels. ResampleImage
 * picks a kernel for each axis and has BuildContributions turn it into a list of weighted source
 * taps per destination column and row. It then decodes the source, filters it horizontally into an
 * intermediate of new width and old height, and filters that vertically while encoding into the
 * destination. The source is fully decoded before the first write, and formats that
 * GetResampleLayout does not list are rejected before anything is allocated.
 */
#include "Runtime/Graphics/ImageResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/PixelFormatLayouts.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"

namespace
{
enum ChannelType
{
    kChannel8,
    kChannel16,
    kChannelFloat,
};

struct ResampleLayout
{
    int channels;
    int alphaIndex;  // -1 for none
    ChannelType type;
};

// Describes a pixel as interleaved channels of one type. Format 9 is the only 16-bit entry and has
// one channel; the 16-bit load and store in ResampleImage step 2 bytes per pixel and rely on that.
bool GetResampleLayout(TextureFormat format, ResampleLayout& layout)
{
    switch (format)
    {
        case 1: layout = {1, 0, kChannel8}; return true;
        case 3: case 8: layout = {3, -1, kChannel8}; return true;
        case 4: case 14: layout = {4, 3, kChannel8}; return true;
        case 5: layout = {4, 0, kChannel8}; return true;
        case 6: layout = {4, 0, kChannelFloat}; return true;
        case 9: layout = {1, -1, kChannel16}; return true;
        case 20: layout = {4, 3, kChannelFloat}; return true;
        case 23: layout = {3, -1, kChannelFloat}; return true;
        default: return false;
    }
}

// Two cubic pieces that meet at |x| = 1 with the value 1/18; the peak at 0 is 8/9. Farther out the
// curve dips below zero, to about -0.035 at 1.5, so a filtered value can leave the range of its
// inputs.
float Mitchell(float x)
{
    constexpr float B = 1.0f / 3.0f, C = 1.0f / 3.0f;
    x = std::fabs(x);
    if (x < 1.0f)
        return ((12.0f - 9.0f * B - 6.0f * C) * x * x * x + (-18.0f + 12.0f * B + 6.0f * C) * x * x + (6.0f - 2.0f * B)) / 6.0f;
    if (x < 2.0f)
        return ((-B - 6.0f * C) * x * x * x + (6.0f * B + 30.0f * C) * x * x + (-12.0f * B - 48.0f * C) * x + (8.0f * B + 24.0f * C)) / 6.0f;
    return 0.0f;
}

// The weights at distances 0 and 1 are 2/3 and 1/6 and none is negative, so results stay within
// the range of the source pixels, at the price of some blur.
float CubicBSpline(float x)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return (3.0f * x * x * x - 6.0f * x * x + 4.0f) / 6.0f;
    if (x < 2.0f)
    {
        const float t = 2.0f - x;
        return t * t * t / 6.0f;
    }
    return 0.0f;
}

struct Contribution
{
    // Can be negative, and the taps can run past the image; ResampleImage clamps each index when
    // it reads.
    int first;
    std::vector<float> weights;
};

// For each destination pixel: the clamped source indices and normalised weights.
std::vector<Contribution> BuildContributions(int sourceSize, int destinationSize, ResampleKernel kernel)
{
    // Example, 8 to 4: scale and stretch are 2 and the kernel reaches 4 pixels each way. Pixel 0
    // is centred at 0.5 x 2 - 0.5 = 0.5, so its taps run from floor(-3.5) = -4 to ceil(4.5) = 5.
    // When enlarging, stretch stays at 1.
    const float scale = float(sourceSize) / float(destinationSize);
    const float stretch = std::max(scale, 1.0f);
    const float support = 2.0f * stretch;
    std::vector<Contribution> result(static_cast<size_t>(destinationSize));
    for (int i = 0; i < destinationSize; ++i)
    {
        const float center = (float(i) + 0.5f) * scale - 0.5f;
        const int first = int(std::floor(center - support));
        const int last = int(std::ceil(center + support));
        Contribution& c = result[size_t(i)];
        c.first = first;
        float sum = 0.0f;
        for (int j = first; j <= last; ++j)
        {
            const float w = EvaluateResampleKernel(kernel, (float(j) - center) / stretch);
            c.weights.push_back(w);
            sum += w;
        }
        // The sampled weights need not add up to 1; dividing by their sum keeps flat areas flat.
        if (sum != 0.0f)
            for (float& w : c.weights)
                w /= sum;
    }
    return result;
}

float LinearToGamma(float v) { return LinearToGammaSpace(v); }
}

float EvaluateResampleKernel(ResampleKernel kernel, float x)
{
    switch (kernel)
    {
        case kResampleKernelCubicBSpline: return CubicBSpline(x);
        case kResampleKernelMitchell: return Mitchell(x);
        // The added constant lifts the negative part of the curve above zero, to about 0.03 at
        // 1.5, so a very bright pixel cannot pull its neighbours below zero. Without the range
        // test the constant would also reach taps at distance 2 and beyond.
        case kResampleKernelMitchellHDR: return std::fabs(x) < 2.0f ? (27.0f * Mitchell(x) + 2.0f) / 35.0f : 0.0f;
    }
    return 0.0f;
}

bool ResampleImage(const ImageReference& source, const ImageReference& destination, bool sRGB)
{
    ResampleLayout layout;
    if (source.GetFormat() != destination.GetFormat() || !GetResampleLayout(source.GetFormat(), layout))
        return false;
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr)
        return false;
    const int ws = source.GetWidth(), hs = source.GetHeight(), wd = destination.GetWidth(), hd = destination.GetHeight();
    const int channels = layout.channels;
    const bool hdr = IsHDRTextureFormat(source.GetFormat());
    // Chosen per axis: 8 x 4 to 4 x 8 filters columns with a Mitchell kernel and rows with the
    // B-spline. Equal sizes take the B-spline too, so an unchanged axis is still smoothed with
    // 1/6, 2/3, 1/6.
    auto kernelFor = [hdr](int from, int to) {
        if (to < from)
            return hdr ? kResampleKernelMitchellHDR : kResampleKernelMitchell;
        return kResampleKernelCubicBSpline;
    };
    const std::vector<Contribution> columns = BuildContributions(ws, wd, kernelFor(ws, wd));
    const std::vector<Contribution> rows = BuildContributions(hs, hd, kernelFor(hs, hd));
    // 16-bit and float channels are filtered as stored even when sRGB is set.
    const bool decodeGamma = sRGB && layout.type == kChannel8;

    // Source pixels as floats, then horizontally filtered rows of wd pixels.
    std::vector<float> decoded(size_t(ws) * size_t(hs) * size_t(channels));
    for (int y = 0; y < hs; ++y)
    {
        const uint8_t* row = source.GetRowPtr(y);
        for (int x = 0; x < ws; ++x)
            for (int c = 0; c < channels; ++c)
            {
                float v;
                if (layout.type == kChannel8)
                    v = float(row[x * channels + c]) / 255.0f;
                else if (layout.type == kChannel16)
                    v = float(pixel::Load16(row + x * 2)) / 65535.0f;
                else
                    v = pixel::LoadFloat(row + (x * channels + c) * 4);
                if (decodeGamma && c != layout.alphaIndex)
                    v = GammaToLinearSpace(v);
                decoded[(size_t(y) * ws + x) * channels + c] = v;
            }
    }
    std::vector<float> horizontal(size_t(wd) * size_t(hs) * size_t(channels));
    for (int y = 0; y < hs; ++y)
        for (int x = 0; x < wd; ++x)
        {
            const Contribution& contribution = columns[size_t(x)];
            for (int c = 0; c < channels; ++c)
            {
                float sum = 0.0f;
                for (size_t k = 0; k < contribution.weights.size(); ++k)
                {
                    // Taps outside the row read the edge pixel again; in the 8 to 4 example,
                    // indices -4 to -1 all read column 0.
                    const int sx = std::clamp(contribution.first + int(k), 0, ws - 1);
                    sum += contribution.weights[k] * decoded[(size_t(y) * ws + sx) * channels + c];
                }
                horizontal[(size_t(y) * wd + x) * channels + c] = sum;
            }
        }
    for (int y = 0; y < hd; ++y)
    {
        const Contribution& contribution = rows[size_t(y)];
        uint8_t* out = destination.GetRowPtr(y);
        for (int x = 0; x < wd; ++x)
            for (int c = 0; c < channels; ++c)
            {
                float v = 0.0f;
                for (size_t k = 0; k < contribution.weights.size(); ++k)
                {
                    const int sy = std::clamp(contribution.first + int(k), 0, hs - 1);
                    v += contribution.weights[k] * horizontal[(size_t(sy) * wd + x) * channels + c];
                }
                // Negative kernel weights can push v outside 0..1, so it is clamped before the
                // gamma curve.
                if (decodeGamma && c != layout.alphaIndex)
                    v = LinearToGamma(std::clamp(v, 0.0f, 1.0f));
                // Integer channels are clamped, then rounded by adding 0.5 before truncation: 0.5
                // gives int(128.0) = 128. Floats are stored unclamped, so values above 1 survive.
                if (layout.type == kChannel8)
                    out[x * channels + c] = uint8_t(int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f));
                else if (layout.type == kChannel16)
                    pixel::Store16(out + x * 2, uint16_t(int(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f)));
                else
                    pixel::StoreFloat(out + (x * channels + c) * 4, v);
            }
    }
    return true;
}
