/*
 * Resets line settings to their defaults and turns the widths and colours of version 1 records
 * into a curve and a gradient. TransferLineParameters calls the reader at the end after the
 * current fields, so the converted values replace whatever those left behind.
 */
#include "Runtime/Graphics/LineParametersTransfer.h"

#include "Runtime/SerializedValues/ValueTypeTransfers.h"

void ResetLineParameters(LineParameters& parameters)
{
    parameters = LineParameters();
    parameters.widthCurve.AddKey(Keyframe(0.0f, 1.0f));
}

void ConvertLineStartEndWidths(LineParameters& parameters, float startWidth, float endWidth)
{
    // The start width wins ties and widths that do not compare (NaN).
    const float larger = endWidth > startWidth ? endWidth : startWidth;
    // Widths 4 and 2 give a multiplier of 4 and keys 1 and 0.5; widths 0.5 and 0.2 keep a
    // multiplier of 1. Being at least 1, it can also be divided by below.
    parameters.widthMultiplier = larger > 1.0f ? larger : 1.0f;
    AnimationCurve& curve = parameters.widthCurve;
    // Keys already in the curve would otherwise mix with the two new ones.
    curve.EraseKeys(0, curve.GetKeyCount());
    curve.AddKey(Keyframe(0.0f, startWidth / parameters.widthMultiplier));
    curve.AddKey(Keyframe(1.0f, endWidth / parameters.widthMultiplier));
}

void ConvertLineStartEndColors(LineParameters& parameters, const ColorRGBA32& start, const ColorRGBA32& end)
{
    const auto toFloat = [](const ColorRGBA32& color) { return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f); };
    const ColorRGBAf first = toFloat(start);
    const ColorRGBAf last = toFloat(end);
    const GradientColorKey colors[2] = {{first, 0.0f}, {last, 1.0f}};
    // The gradient takes alpha as keys of its own, so each end's alpha is passed a second time
    // here.
    const GradientAlphaKey alphas[2] = {{first.a, 0.0f}, {last.a, 1.0f}};
    parameters.colorGradient.SetColorKeys(colors, 2);
    parameters.colorGradient.SetAlphaKeys(alphas, 2);
}

namespace line_transfer_detail
{
void ReadOldLineWidthsAndColors(CheckedReadTransfer& transfer, LineParameters& parameters)
{
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    transfer.TransferBasic(startWidth, "startWidth", "float");
    transfer.TransferBasic(endWidth, "endWidth", "float");
    ConvertLineStartEndWidths(parameters, startWidth, endWidth);
    ColorRGBA32 start(255, 255, 255, 255);
    ColorRGBA32 end(255, 255, 255, 255);
    CheckedReadPackedColor(transfer, "m_StartColor", start);
    CheckedReadPackedColor(transfer, "m_EndColor", end);
    ConvertLineStartEndColors(parameters, start, end);
}
} // namespace line_transfer_detail
