#pragma once
// The shape settings of a line or trail: width along the line, colour along it, corner
// and cap rounding, alignment and texture mode. The line geometry builder reads them.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"

enum LineAlignment : int32_t
{
    kLineAlignView = 0,
    kLineAlignLocal = 1,
};

enum LineTextureMode : int32_t
{
    kLineTextureStretch = 0,
    kLineTextureTile = 1,
    kLineTextureDistributePerSegment = 2,
    kLineTextureRepeatPerSegment = 3,
};

struct LineParameters
{
    float widthMultiplier = 1.0f;
    AnimationCurve widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices = 0;
    int32_t numCapVertices = 0;
    int32_t alignment = kLineAlignView;
    int32_t textureMode = kLineTextureStretch;
    // Depth offset, in widths, when the line is drawn into a shadow map.
    float shadowBias = 0.5f;
    bool generateLightingData = false;
};
