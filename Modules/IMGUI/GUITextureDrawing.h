#pragma once
// The drawing floor of the GUI: a textured quad or nine-slice in GUI coordinates (points,
// y growing downwards) written into the device's dynamic vertex buffer and drawn with the
// GUI texture material, and the pixel grid that snaps GUI coordinates to whole pixels.
//
// GUI texture vertex, 24 bytes: x, y, z (floats, z always 0), colour (RGBA bytes, red
// first), u, v (floats). A quad is 4 vertices and 6 indices; a nine-slice 16 vertices
// (index 4 x row + column, rows from the rect's bottom edge up) and 54 indices.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Material;
class Texture;
struct VertexChannelsInfo;

struct GUITextureVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "the GUI texture vertex is 24 bytes");

inline constexpr int kGUIQuadVertexCount = 4;
inline constexpr int kGUIQuadIndexCount = 6;
inline constexpr int kGUINineSliceVertexCount = 16;
inline constexpr int kGUINineSliceIndexCount = 54;

// Position, colour and the first texture coordinate of the GUI texture vertex.
const VertexChannelsInfo& GetGUITextureVertexLayout();
// The nine-slice triangles: for each cell (row r, column c) with i = 4r + c, the triangles
// (i, i + 4, i + 1) and (i + 1, i + 4, i + 5), cells in row-major order.
const uint16_t* GetGUINineSliceIndices();

struct GUITextureDrawArguments
{
    Rectf screenRect;
    Texture* texture = nullptr;
    Rectf sourceRect{0.0f, 0.0f, 1.0f, 1.0f};
    int32_t leftBorder = 0;
    int32_t rightBorder = 0;
    int32_t topBorder = 0;
    int32_t bottomBorder = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    Vector4f borderWidths{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4f cornerRadii{0.0f, 0.0f, 0.0f, 0.0f};
    Material* material = nullptr;
    // Negative: every pass of the material.
    int32_t pass = -1;
};

// Draws now with the current render target and GUI projection. A null texture logs
// "DrawGUITexture: texture is null"; no material and no default one logs
// "DrawGUITexture: material is null"; a pass at or above the pass count logs and draws
// no pass; no chunk of the dynamic buffer draws nothing.
void DrawGUITexture(const GUITextureDrawArguments& arguments);

// The default material of DrawGUITexture, made on first use from the hidden GUI texture
// shader; null (and tried again next time) while the shader is missing.
Material* GetGUITextureMaterial();
// Forgets the GUI materials so that they are made again on next use (module clean-up).
void ClearGUIMaterialCache();

// Vertex colours are converted to linear on the CPU in a linear project unless this is
// set; with it set the material's _ManualTex2SRGB carries the conversion.
void SetGUIManualSRGBConversion(bool manual);
bool GetGUIManualSRGBConversion();

// The pixel grid: the target size in pixels (0 or less: no snapping) and the GUI
// projection with its inverse.
void SetGUIPixelGridSize(float width, float height);
void SetGUIPixelGridMatrices(const Matrix4x4f& guiToClip, const Matrix4x4f& clipToGUI);
void ResetGUIPixelGrid();
// Snaps a GUI point to the nearest pixel: the snapped GUI point and the pixel (counted
// from the target's bottom left).
void AlignGUIPointToPixels(const Vector2f& point, Vector2f& guiPoint, Vector2f& pixelPoint);
void AlignGUIRectToPixels(const Rectf& rect, Rectf& guiRect, Rectf& pixelRect);

// The _MainTex_ST scale of a texture drawn by the GUI: a 2D texture of a size that is not
// a power of two, stored padded on a device that cannot sample it at its own size, is
// sampled over its data part only; every other texture at (1, 1).
Vector2f GetGUIMainTextureScale(const Texture& texture);

// The sRGB-to-linear curve the vertex colours go through.
float GUIGammaToLinear(float value);
