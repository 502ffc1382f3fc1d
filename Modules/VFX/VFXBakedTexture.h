#pragma once
// The baked curve texture: 128 texels wide, four half floats per texel. C curve bakes share
// rows four to a row (slot s in channel s & 3 of row s >> 2), then each of G gradient bakes
// takes a whole row; the height is the next power of two of ceil(C / 4) + G.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;

inline constexpr int kVFXBakedTextureWidth = 128;
inline constexpr int kVFXBakedTextureFormat = 17; // RGBAHalf

struct VFXBakedTextureLayout
{
    uint32_t curveRows;
    uint32_t rows;
    uint32_t height;
};
VFXBakedTextureLayout GetVFXBakedTextureLayout(uint32_t curveBakes, uint32_t gradientBakes);

// The rows baked during one evaluation.
class VFXBakedTextureBuilder
{
public:
    struct CurveRow
    {
        uint32_t slot;
        float samples[kVFXBakedTextureWidth];
    };
    struct GradientRow
    {
        uint32_t slot;
        ColorRGBAf colors[kVFXBakedTextureWidth];
    };

    VFXBakedTextureBuilder(uint32_t curveBakes, uint32_t gradientBakes, bool linearColorSpace);

    // The lookup record of the baked curve: (1 / duration, -start / duration, row V, and in
    // the fourth word the integer channel | postNotLoop << 2 | preNotLoop << 3). A curve
    // without a time range (one key) bakes its constant with (0, 0).
    Vector4f BakeCurve(uint32_t slot, const AnimationCurve& curve);
    // The V coordinate of the gradient's row.
    float BakeGradient(uint32_t slot, const Gradient& gradient);

    const dynamic_array<CurveRow>& GetCurveRows() const { return m_CurveRows; }
    const dynamic_array<GradientRow>& GetGradientRows() const { return m_GradientRows; }
    const VFXBakedTextureLayout& GetLayout() const { return m_Layout; }
    bool IsLinear() const { return m_Linear; }

private:
    VFXBakedTextureLayout m_Layout;
    bool m_Linear;
    dynamic_array<CurveRow> m_CurveRows;
    dynamic_array<GradientRow> m_GradientRows;
};

namespace VFXBakedTexture
{
// Sizes the texture for the bakes, readable, wrap mode 0, all zero; "Failed to initialize
// texture" when the texture cannot take the image.
bool Initialize(uint32_t curveBakes, uint32_t gradientBakes, Texture2D& texture);
// Writes the builder's rows into the texture's image and uploads it.
void Upload(const VFXBakedTextureBuilder& builder, Texture2D& texture);
} // namespace VFXBakedTexture

// sRGB to linear for one channel, as gradients are converted in a linear colour space.
float VFXGammaToLinear(float c);
