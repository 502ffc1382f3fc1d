#pragma once
// The stored form of a line's shape settings, record "LineParameters" version 3:
//   widthMultiplier float | widthCurve AnimationCurve | colorGradient Gradient |
//   numCornerVertices, numCapVertices, alignment, textureMode int | shadowBias float |
//   generateLightingData bool, then padding to 4.
// Records of version 1 held a start and an end width and colour instead of the curve and
// gradient; records up to version 2 had no shadow bias (read as 0).

#include <type_traits>

#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialization/FieldTransfer.h"

inline constexpr int kLineParametersVersion = 3;

// Defaults of a new line: width 1 along the whole line, white opaque, view aligned.
void ResetLineParameters(LineParameters& parameters);

// The width multiplier and a two-key width curve from the widths at both ends: the
// multiplier is the larger width when above 1, so the curve keeps values up to 1.
void ConvertLineStartEndWidths(LineParameters& parameters, float startWidth, float endWidth);
// Two colour and two alpha keys at times 0 and 1.
void ConvertLineStartEndColors(LineParameters& parameters, const ColorRGBA32& start, const ColorRGBA32& end);

namespace line_transfer_detail
{
void ReadOldLineWidthsAndColors(CheckedReadTransfer& transfer, LineParameters& parameters);
} // namespace line_transfer_detail

template<typename Fields>
void TransferLineParameters(Fields& fields, const char* name, LineParameters& parameters)
{
    fields.Record(name, "LineParameters", &parameters, [&] {
        fields.Version(kLineParametersVersion);
        fields.Basic("widthMultiplier", parameters.widthMultiplier);
        TransferMemberValue(fields, "widthCurve", parameters.widthCurve);
        TransferMemberValue(fields, "colorGradient", parameters.colorGradient);
        fields.Basic("numCornerVertices", parameters.numCornerVertices);
        fields.Basic("numCapVertices", parameters.numCapVertices);
        fields.Basic("alignment", parameters.alignment);
        fields.Basic("textureMode", parameters.textureMode);
        fields.Basic("shadowBias", parameters.shadowBias);
        fields.Basic("generateLightingData", parameters.generateLightingData);
        fields.Align();
        if constexpr (Fields::kChecked)
        {
            CheckedReadTransfer& transfer = fields.GetTransfer();
            if (transfer.IsStoredVersionAtMost(1))
                line_transfer_detail::ReadOldLineWidthsAndColors(transfer, parameters);
            if (transfer.IsStoredVersionAtMost(2))
                parameters.shadowBias = 0.0f;
        }
    });
}
