#pragma once
// The GI debug views: where the overlay of a GI system texture goes on screen (with its
// one-texel border), how a texture type is decoded and which lightmap UVs show it, and the
// wire box drawn around an object's bounds.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct GIOverlayViewports
{
    int32_t width = 0;
    int32_t height = 0;
    // x, y, width, height of the border and of the texture.
    int32_t border[4] = {0, 0, 0, 0};
    int32_t texture[4] = {0, 0, 0, 0};
    // A scaled overlay has a white border and may show the selection's UV layout; an
    // unscaled one is drawn at its own size with an orange border.
    bool scaled = false;
};
GIOverlayViewports ComputeGIOverlayViewports(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth, int32_t screenHeight, float scale);

// The texture types whose data lives in the baked lightmap UVs.
bool IsBakedGITextureType(int32_t type);

struct GIDebugDecode
{
    Vector4f decode;
    bool convertToLinear = false;
    bool staticUV = false;
};
// bakedDecode: the baked lightmaps' decode values, kept for baked lightmaps (type 5).
GIDebugDecode GetDebugDecodeParameters(int32_t type, const Vector4f& bakedDecode, bool deviceSamplesRGB9e5, bool gammaColorSpace);

struct AABB;

// The box grown by 1 % of each extent, as the wire box's line batches: the bottom face
// (y low) and the top face as closed loops of five corners, then the four vertical edges.
struct GIWireBoxBatches
{
    Vector3f bottom[5];
    Vector3f top[5];
    Vector3f edges[4][2];
};
GIWireBoxBatches ComputeGIWireBox(const AABB& bounds);

// Draws the box in lines with the "Unlit/Color" debug material in the box colour; nothing
// (and the device's world matrix untouched) while that shader cannot be found.
void DrawWireBox(const AABB& bounds);
// The "Unlit/Color" material's pass 0 with the colour applied; its vertex channel mask, or
// -1 without the material or when the pass cannot be applied.
int64_t SetUnlitColorPass(const ColorRGBAf& colour);

class Texture;

// Writes st into the device's built-in realtime and baked lightmap scale-offsets.
void SetLightmapSTOverride(const Vector4f& st);
// The "Hidden/GIDebug/TextureUV" material set to show the texture as a GI texture of the
// type (decode, UV set, linear conversion) and its pass 0 applied; the pass's vertex
// channel mask, or -1 without the material or when the pass cannot be applied.
int64_t SetTextureUVPass(const Texture& texture, int32_t textureType, const Vector4f& lightmapST, const Vector4f& decodeValues, float exposure);
class Object;
class MeshRenderer;

// Draws the texture in the screen's corner over its border (white when scaled, orange at
// its own size), and when scaled the target's UV layout over it (a mesh renderer, or a
// terrain the terrain manager has a GI mesh of; null for none); the device's viewport and
// matrices are left as they were. False when there is no texture or either debug material
// is missing (what could be drawn is drawn).
bool DrawGITextureOverlay(const Texture* texture, float scale, int32_t textureType, int32_t screenWidth, int32_t screenHeight, const Vector4f& bakedDecode,
                          Object* target = nullptr);

// The "Hidden/GIDebug/UV1sAsPositions" material set to place vertices at their lightmap
// UVs (the realtime ones, or the baked ones) through st, in the colour, and its pass 0
// applied; the pass's vertex channel mask, or -1 without the material or when the pass
// cannot be applied.
int64_t SetUV1sAsPositionsPass(const ColorRGBAf& colour, const Vector4f& lightmapST, bool realtimeUVs);
// The wireframe of an object's lightmap UVs for a texture of the type (baked types show
// the baked UVs): a mesh renderer's material slots, each with its sub-mesh; a terrain's GI
// mesh. Yellow when highlighted, else blue; the device's wireframe flag as it was.
void DrawRendererUVLayout(int32_t textureType, MeshRenderer& renderer, bool highlight);
void DrawTerrainUVLayout(int32_t textureType, Object& terrain, bool highlight);

class Texture2D;
// The debug overlay's drawing for its selection: the wire box of a mesh renderer's world
// bounds or of a terrain's bounds, then the texture overlay at scale 1 on the screen.
void DrawGIOverlayForTarget(Texture2D& texture, Object& target, int32_t textureType);
