/*
 * Turns animation curves and gradients into rows of 128 samples and writes them into one shared
 * texture. The builder and Initialize both take their row layout from GetVFXBakedTextureLayout, so
 * they must be given the same two bake counts. Baking touches no texture: it keeps the samples in
 * the builder and returns the coordinates needed to find them later. Upload then copies the kept
 * rows into a texture that Initialize has sized and cleared, and applies it once at the end.
 */
#include "Modules/VFX/VFXBakedTexture.h"

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}
} // namespace

VFXBakedTextureLayout GetVFXBakedTextureLayout(uint32_t curveBakes, uint32_t gradientBakes)
{
    VFXBakedTextureLayout layout;
    // Rounds up so that a partly filled row still counts: 5 curve bakes give (5 + 3) / 4 = 2 rows.
    layout.curveRows = (curveBakes + 3) / 4;
    layout.rows = layout.curveRows + gradientBakes;
    // NextPowerOfTwo(0) would be 1, so no rows is handled apart; Initialize refuses a height of 0.
    layout.height = layout.rows == 0 ? 0 : NextPowerOfTwo(layout.rows);
    return layout;
}

float VFXGammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    // Exactly 1 stays exactly 1; brighter values leave the sRGB curve for a plain 2.2 power.
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

VFXBakedTextureBuilder::VFXBakedTextureBuilder(uint32_t curveBakes, uint32_t gradientBakes, bool linearColorSpace)
    : m_Layout(GetVFXBakedTextureLayout(curveBakes, gradientBakes)), m_Linear(linearColorSpace), m_CurveRows(kMemTempAlloc), m_GradientRows(kMemTempAlloc)
{
}

Vector4f VFXBakedTextureBuilder::BakeCurve(uint32_t slot, const AnimationCurve& curve)
{
    float start = 0.0f;
    float duration = 1.0f;
    if (curve.GetKeyCount() != 0)
    {
        start = curve.GetKey(0).time;
        duration = curve.GetKey(curve.GetKeyCount() - 1).time - start;
    }
    // Loop is wrap mode 2 as scripts name the modes (stored as repeat).
    const bool preNotLoop = curve.GetPreWrapMode() != 2;
    const bool postNotLoop = curve.GetPostWrapMode() != 2;
    CurveRow& row = m_CurveRows.emplace_back();
    row.slot = slot;
    // The negated comparison also catches a NaN duration, besides zero and negative ones. A curve
    // without keys is not constant here: it keeps the range 0 to 1.
    const bool constant = !(duration > 0.0f) || !std::isfinite(duration);
    for (int i = 0; i < kVFXBakedTextureWidth; ++i)
    {
        // When both ends loop, samples sit at texel centres, so the last and first are one even
        // step apart across the seam. Otherwise i / 127 puts the outer samples on the first and
        // last key times.
        float t = start;
        if (!constant)
            t = !preNotLoop && !postNotLoop ? start + duration * (float(i) + 0.5f) / 128.0f : start + duration * float(i) / 127.0f;
        row.samples[i] = curve.EvaluateUncached(t);
    }
    Vector4f lookup;
    // Time * x + y runs from 0 to 1 over the keys: for keys at 2 and 6, x is 0.25 and y is -0.5,
    // so time 4 gives 0.5.
    lookup.x = constant ? 0.0f : 1.0f / duration;
    lookup.y = constant ? 0.0f : -start / duration;
    lookup.z = m_Layout.height != 0 ? (float(slot >> 2) + 0.5f) / float(m_Layout.height) : 0.0f;
    const uint32_t flags = (slot & 3) | (uint32_t(postNotLoop) << 2) | (uint32_t(preNotLoop) << 3);
    // Copies the integer's bits, not its value as a float; slot 5 with neither end looping stores
    // 1 | 4 | 8 = 13.
    std::memcpy(&lookup.w, &flags, 4);
    return lookup;
}

float VFXBakedTextureBuilder::BakeGradient(uint32_t slot, const Gradient& gradient)
{
    GradientRow& row = m_GradientRows.emplace_back();
    row.slot = slot;
    for (int i = 0; i < kVFXBakedTextureWidth; ++i)
    {
        ColorRGBAf color = gradient.Evaluate(float(i) / 127.0f);
        // Alpha is not a colour channel and stays as evaluated.
        if (m_Linear)
        {
            color.r = VFXGammaToLinear(color.r);
            color.g = VFXGammaToLinear(color.g);
            color.b = VFXGammaToLinear(color.b);
        }
        row.colors[i] = color;
    }
    return m_Layout.height != 0 ? (float(m_Layout.curveRows + slot) + 0.5f) / float(m_Layout.height) : 0.0f;
}

namespace VFXBakedTexture
{
bool Initialize(uint32_t curveBakes, uint32_t gradientBakes, Texture2D& texture)
{
    const VFXBakedTextureLayout layout = GetVFXBakedTextureLayout(curveBakes, gradientBakes);
    if (layout.height == 0 || !texture.InitializeStorage(kVFXBakedTextureWidth, int(layout.height), kTexFormatRGBAHalf, 0, 1, 1))
    {
        ErrorString("Failed to initialize texture");
        return false;
    }
    texture.SetIsReadable(true);
    texture.SetWrapMode(0);
    // Upload merges curves into what a row already holds, so channels without a bake show this
    // zero fill.
    dynamic_array<ColorRGBAf> zeros(size_t(kVFXBakedTextureWidth) * layout.height, ColorRGBAf(0, 0, 0, 0), kMemTempAlloc);
    texture.SetPixels(0, 0, kVFXBakedTextureWidth, int(layout.height), int(zeros.size()), zeros.data(), 0, 0);
    return true;
}

void Upload(const VFXBakedTextureBuilder& builder, Texture2D& texture)
{
    if (builder.GetCurveRows().empty() && builder.GetGradientRows().empty())
        return;
    const VFXBakedTextureLayout& layout = builder.GetLayout();
    ColorRGBAf row[kVFXBakedTextureWidth];
    for (const VFXBakedTextureBuilder::CurveRow& curve : builder.GetCurveRows())
    {
        const int y = int(curve.slot >> 2);
        // Up to four curves share the row, so it is read back and only this curve's channel is
        // replaced. A slot outside the layout is skipped.
        if (uint32_t(y) >= layout.curveRows || !texture.GetPixels(0, y, kVFXBakedTextureWidth, 1, 0, row, 0))
            continue;
        // Indexing from r relies on r, g, b and a being adjacent floats in that order.
        for (int i = 0; i < kVFXBakedTextureWidth; ++i)
            (&row[i].r)[curve.slot & 3] = curve.samples[i];
        texture.SetPixels(0, y, kVFXBakedTextureWidth, 1, kVFXBakedTextureWidth, row, 0, 0);
    }
    for (const VFXBakedTextureBuilder::GradientRow& gradient : builder.GetGradientRows())
    {
        const uint32_t y = layout.curveRows + gradient.slot;
        if (y >= layout.rows)
            continue;
        texture.SetPixels(0, int(y), kVFXBakedTextureWidth, 1, kVFXBakedTextureWidth, gradient.colors, 0, 0);
    }
    texture.Apply(false, false);
}
} // namespace VFXBakedTexture
