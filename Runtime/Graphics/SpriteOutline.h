#pragma once
// Sprite outlines as polygon paths, for the sprite's physics shape and tilemap colliders.
// GenerateSpriteOutline traces the opaque area of a sprite's rectangle of its texture
// through the outline generator and makes the points relative to the sprite's pivot (in
// texels; the caller divides by pixels per unit). GenerateMeshOutline follows the
// boundary edges of a triangle mesh, one path per closed boundary loop.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

using GeneratedOutlinePaths = dynamic_array<dynamic_array<Vector2f>>;

// The whole-texel bounds of a rectangle: floor of its start, ceiling of its end, the end
// clamped to the texture. Answers true (outside) when it starts below 0 or ends more than
// one texel past the texture.
bool GetRectPixelBounds(int dataWidth, int dataHeight, const Rectf& rect, int& x0, int& y0, int& x1, int& y1);

// What the generator is given: extrusion 0 as 1 and above 32 as 32; a detail d >= 0 as the
// tolerance 1 - min(d, 1), a negative detail (automatic) unchanged.
int GetSpriteOutlineExtrusion(int extrude);
float GetSpriteOutlineTolerance(float detail);

// Fills the paths (holes too when holeDetection is 1); leaves them as they were when the
// texture does not resolve, the rectangle lies outside it, or its pixels cannot be read
// (the last with an error).
void GenerateSpriteOutline(int32_t textureInstanceID, const Rectf& rect, const Vector2f& pivotOffset, int alphaTolerance, int holeDetection,
                           int extrude, float detail, GeneratedOutlinePaths& paths);

// Replaces the paths with the mesh's boundary loops: edges used by one triangle only, each
// loop starting at the first remaining edge of the edge table's order and following the
// edges whose start is the previous one's end. The positions are read as two floats at
// each vertex (stride in bytes).
void GenerateMeshOutline(const uint16_t* indices, size_t indexCount, const void* positions, size_t stride, GeneratedOutlinePaths& paths);
