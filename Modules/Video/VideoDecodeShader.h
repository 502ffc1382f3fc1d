#pragma once
// The video decode material: one hidden material of the shader "Hidden/VideoDecode",
// whose passes turn decoded frames into the RGBA texture a video player shows (planes of
// the engine's decoder, frames of the platform player), and a composite pass that draws a
// finished frame onto the current target. Passes are looked up by name once, into a
// table of thirteen entries; entries without a pass draw nothing. Main thread only.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

class Material;
class RenderTexture;
class Texture;

enum VideoDecodePassEntry : int32_t
{
    kVideoDecodeYCbCrToRGB1 = 0,
    kVideoDecodeYCbCrAToRGBAFull = 1,
    kVideoDecodeYCbCrAToRGBA = 2,
    kVideoDecodeFlipRGBAToRGBA = 3,
    kVideoDecodeFlipRGBASplitToRGBA = 4,
    kVideoDecodeFlipSemiPlanarYCbCrToRGB1 = 5,
    kVideoDecodeFlipSemiPlanarYCbCrAToRGBA = 6,
    // Interleaved chroma, which no media here produces: nothing is drawn.
    kVideoDecodeInterleavedChroma = 11,
    kVideoDecodeInterleavedChromaWithAlpha = 12,
    kVideoDecodePassCount = 13,
};

// Stereo layouts of a composited frame.
enum VideoStereoLayout : int32_t
{
    kVideoStereoNone = 0,
    kVideoStereoSideBySide = 1,
    kVideoStereoOverUnder = 2,
};

// A pass of the decode material; pass -1 and no material when there is none.
struct VideoDecodePass
{
    int32_t pass = -1;
    Material* material = nullptr;
};

constexpr const char* kVideoDecodeShaderName = "Hidden/VideoDecode";

// Builds the table on first use (and the material with it); entries outside the table
// answer an empty one.
VideoDecodePass GetVideoDecodePass(int32_t entry);
VideoDecodePass GetVideoCompositePass();
// Entry 0 has a material: the decode shader is there.
bool IsVideoDecodeAvailable();
// Builds the table and the composite entry ahead of the first frame.
void PreloadVideoDecodePasses();
// Destroys the material and empties the table; the next use builds both again.
void ReleaseVideoDecodeResources();
// The graphics device's event hook: entries 7 and 8 of a built table are emptied. A table
// not built yet is left for its first use, so device events never look the shader up.
void OnVideoDecodeDeviceEvent(int eventType);

// Draws the source through the entry's pass into the target (whose contents are
// discarded first); the active render target is put back. False when the entry is empty.
bool BlitWithVideoDecodePass(int32_t entry, Texture* source, RenderTexture* target, const Vector2f& scale, const Vector2f& offset);
// The same with planes: the first as "_MainTex", the second as "_SecondTex" and, for
// entries 0 to 2, the third as "_ThirdTex".
bool BlitVideoPlanes(int32_t entry, Texture* first, Texture* second, RenderTexture* target);
bool BlitVideoPlanes3(int32_t entry, Texture* first, Texture* second, Texture* third, RenderTexture* target);

// Draws the source's (uMin, vMin)-(uMax, vMax) as a quad from (xMin, yMin) to (xMax, yMax)
// at depth z onto the current target with the composite pass, at the given alpha; a
// stereo layout samples the left or upper half and hands the shader the offset to the
// right eye's half. False when the composite pass is missing.
bool DrawVideoComposite(Texture* source, int32_t layout, float xMin, float yMin, float xMax, float yMax, float z, float uMin, float vMin, float uMax,
                        float vMax, float alpha);
