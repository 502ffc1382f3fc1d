#pragma once
// The records the display kind shares with its plug-in, laid out as the plug-in reads and
// writes them:
//   XRTextureDesc   48  colour format, colour, depth format, depth, width, height, array length, flags
//   XRProjection    68  kind; kind 0 four half-angle tangents, kind 1 a 4 x 4 matrix
//   XRRenderParams 116  pose, projection, 20 bytes of the plug-in's
//   XRRenderPass   244  texture id, culling pass index, two render params, params count
//   XRCullingPass  100  pose, projection, stereo separation
//   XRFrameDesc   1448  4 render passes, 4 culling passes, 4 bytes, 16 layer texture ids,
//                       the start flag and the native-graphics flag
//   XRFrameHints  1584  single-pass, viewport, clip planes, colour space, display depth,
//                       16 layer records, count, 16 layer descriptions, count, changed flag
// The double-buffered copies add the provider and handle before the hints (1600 bytes)
// and a status before the frame (1452 bytes).

#include <cstddef>
#include <cstdint>

#include "Modules/XR/XRTrackables.h"

class XRSubsystem;

enum XRDisplayColorFormat : int32_t
{
    kXRColorFormatRGBA32 = 0,
    kXRColorFormatBGRA32 = 1,
    kXRColorFormatRGB565 = 2,
    kXRColorFormatShare = 3,
    kXRColorFormatNone = 4,
};

enum XRDisplayDepthFormat : int32_t
{
    kXRDepthFormat24 = 0,
    kXRDepthFormat16 = 1,
    kXRDepthFormatShare = 2,
    kXRDepthFormatNone = 3,
};

inline constexpr uint32_t kXRTextureFlagUseQualityAntiAliasing = 2;
inline constexpr uint32_t kXRTextureFlagSRGB = 16;

struct XRTextureDesc
{
    int32_t colorFormat;
    uint32_t padding0;
    uint64_t color;
    int32_t depthFormat;
    uint32_t padding1;
    uint64_t depth;
    int32_t width;
    int32_t height;
    int32_t textureArrayLength;
    uint32_t flags;
};

struct XRProjection
{
    int32_t kind;
    union
    {
        struct
        {
            float left, right, top, bottom;
        } halfAngles;
        float matrix[16];
    };
};

struct XRRenderParams
{
    XRPose pose;
    XRProjection projection;
    uint8_t pluginBytes[20];
};

struct XRRenderPass
{
    int32_t textureId;
    int32_t cullingPassIndex;
    XRRenderParams renderParams[2];
    int32_t renderParamsCount;
};

struct XRCullingPass
{
    XRPose pose;
    XRProjection projection;
    uint32_t separation;
};

inline constexpr int32_t kXRMaxRenderPasses = 4;
inline constexpr int32_t kXRMaxCullingPasses = 4;
inline constexpr int32_t kXRMaxCompositorLayers = 16;

struct XRFrameDesc
{
    XRRenderPass renderPasses[kXRMaxRenderPasses];
    XRCullingPass cullingPasses[kXRMaxCullingPasses];
    uint8_t pluginBytes[4];
    int32_t layerTextureIds[kXRMaxCompositorLayers];
    uint8_t startFlag;
    uint8_t runsNativeGraphics;
    uint8_t padding[2];
};

struct XRCompositorLayerRecord
{
    float position[3];
    float scale[3];
    float rotation[4];
    int32_t intFlag;
    uint8_t byteFlag;
    uint8_t padding[3];
};

struct XRFrameHints
{
    uint8_t singlePass;
    uint8_t zero0[3];
    float viewport[4];
    float nearPlane;
    float farPlane;
    uint8_t linearColorSpace;
    uint8_t sixteenBitDisplayBuffer;
    uint8_t zero1[2];
    XRCompositorLayerRecord layers[kXRMaxCompositorLayers];
    int32_t layerCount;
    uint8_t padding0[4];
    XRTextureDesc layerTextures[kXRMaxCompositorLayers];
    int32_t layerTextureCount;
    uint8_t layersChanged;
    uint8_t padding1[3];
};

struct XRDisplayProvider;

struct XRFrameHintsCopy
{
    const XRDisplayProvider* provider;
    XRSubsystem* subsystem;
    XRFrameHints hints;
};

struct XRFrameCopy
{
    int32_t status;
    XRFrameDesc frame;
};

struct XRDisplayRecordOffset
{
    size_t actual;
    size_t expected;
};

// Sizes and offsets as the plug-in has them; a table the tests walk and the asserts below.
#define NUVRO_XR_DISPLAY_OFFSETS(X)                                                                                                   \
    X(XRTextureDesc, color, 8) X(XRTextureDesc, depthFormat, 16) X(XRTextureDesc, depth, 24) X(XRTextureDesc, width, 32)                \
        X(XRTextureDesc, textureArrayLength, 40) X(XRTextureDesc, flags, 44) X(XRProjection, matrix, 4) X(XRRenderParams, projection, 28) \
            X(XRRenderParams, pluginBytes, 96) X(XRRenderPass, cullingPassIndex, 4) X(XRRenderPass, renderParams, 8)                  \
                X(XRRenderPass, renderParamsCount, 240) X(XRCullingPass, projection, 28) X(XRCullingPass, separation, 96)             \
                    X(XRFrameDesc, cullingPasses, 976) X(XRFrameDesc, pluginBytes, 1376) X(XRFrameDesc, layerTextureIds, 1380)        \
                        X(XRFrameDesc, startFlag, 1444) X(XRFrameDesc, runsNativeGraphics, 1445) X(XRCompositorLayerRecord, scale, 12) \
                            X(XRCompositorLayerRecord, rotation, 24) X(XRCompositorLayerRecord, intFlag, 40)                           \
                                X(XRCompositorLayerRecord, byteFlag, 44) X(XRFrameHints, viewport, 4) X(XRFrameHints, nearPlane, 20)   \
                                    X(XRFrameHints, farPlane, 24) X(XRFrameHints, linearColorSpace, 28)                                \
                                        X(XRFrameHints, sixteenBitDisplayBuffer, 29) X(XRFrameHints, layers, 32)                       \
                                            X(XRFrameHints, layerCount, 800) X(XRFrameHints, layerTextures, 808)                       \
                                                X(XRFrameHints, layerTextureCount, 1576) X(XRFrameHints, layersChanged, 1580)         \
                                                    X(XRFrameHintsCopy, hints, 16) X(XRFrameCopy, frame, 4)

#define NUVRO_XR_DISPLAY_ASSERT_OFFSET(type, field, offset) static_assert(offsetof(type, field) == offset, #type "." #field);
NUVRO_XR_DISPLAY_OFFSETS(NUVRO_XR_DISPLAY_ASSERT_OFFSET)
#undef NUVRO_XR_DISPLAY_ASSERT_OFFSET

static_assert(sizeof(XRTextureDesc) == 48);
static_assert(sizeof(XRProjection) == 68);
static_assert(sizeof(XRRenderParams) == 116);
static_assert(sizeof(XRRenderPass) == 244);
static_assert(sizeof(XRCullingPass) == 100);
static_assert(sizeof(XRFrameDesc) == 1448);
static_assert(sizeof(XRCompositorLayerRecord) == 48);
static_assert(sizeof(XRFrameHints) == 1584);
static_assert(sizeof(XRFrameHintsCopy) == 1600);
static_assert(sizeof(XRFrameCopy) == 1452);
