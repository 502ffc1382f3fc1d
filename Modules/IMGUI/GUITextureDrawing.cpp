/*
 * Turns a textured GUI rectangle into vertices in the device's dynamic buffer and draws them with
 * a material. DrawGUITexture leads the work: it picks the material, snaps the rectangle to the
 * pixel grid, has WriteGUIGeometry fill a chunk, sets the material's properties and draws that
 * chunk for the chosen passes. One shared GUIDrawingState holds the default material's ID, the
 * manual sRGB flag and the pixel grid between calls, so the flag and grid must be set before the
 * draw they are meant for.
 */
#include "Modules/IMGUI/GUITextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr const char* kGUITextureShaderName = "Hidden/Internal-GUITexture";
// Hidden, not saved, not editable: the GUI's own materials.
constexpr uint32_t kGUIMaterialHideFlags = 61;
constexpr int kLinearColorSpace = 1;

struct GUIDrawingState
{
    // Kept as an instance ID and resolved on use, so a material destroyed in the meantime shows up
    // as a failed lookup and not as a dangling pointer. 0 means none has been made.
    int32_t defaultMaterialID = 0;
    bool manualSRGB = false;
    // Both sides must be above 0 for snapping; at the default of 0 points pass through unchanged.
    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    // Each matrix must be the inverse of the other, or a snapped point comes back to a different
    // place. The setter stores them as given.
    Matrix4x4f guiToClip{Matrix4x4f::IdentityTag()};
    Matrix4x4f clipToGUI{Matrix4x4f::IdentityTag()};
};

GUIDrawingState& DrawingState()
{
    // Built on the first call, so code that runs during static initialisation can already use it.
    static GUIDrawingState state;
    return state;
}

// Looked up per draw: the name registry is emptied and refilled between engine runs.
struct GUIPropertyNames
{
    int32_t mainTex, manualTex2SRGB, rect, cornerRadiuses, borderWidths;
};

GUIPropertyNames LookUpGUIPropertyNames()
{
    // The values fill the struct by position, so this order must match the order of its fields.
    return {GetPropertyNameID("_MainTex"), GetPropertyNameID("_ManualTex2SRGB"), GetPropertyNameID("_Rect"),
            GetPropertyNameID("_CornerRadiuses"), GetPropertyNameID("_BorderWidths")};
}

// A power of two has a single bit set, which value - 1 masks away: 64 & 63 is 0, but 6 & 5 is 4.
// The test for value > 0 keeps out 0, which would pass the mask.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

} // namespace

Vector2f GetGUIMainTextureScale(const Texture& texture)
{
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    if (texture.GetDimension() != kTexDim2D || (IsPowerOfTwo(width) && IsPowerOfTwo(height)) || texture.CanUseNPOT() || texture.GetUsageMode() == 6)
        return Vector2f(1.0f, 1.0f);
    // The limit counts only for textures with mips. A negative limit becomes 0, because a shift by
    // a negative count is undefined.
    const int mipLimit = texture.HasMipMap() ? std::max(Texture::GetMasterTextureLimit(), 0) : 0;
    const int storedWidth = texture.GetGPUWidth() >> mipLimit;
    const int storedHeight = texture.GetGPUHeight() >> mipLimit;
    // Data size over stored size: 6 texels of data in a stored width of 8 give 0.75, and with a
    // mip limit of 1 still 3 / 4. A stored side shifted down to 0 gives a scale of 1 and avoids
    // the division by zero.
    return Vector2f(storedWidth < 1 ? 1.0f : float(width >> mipLimit) / float(storedWidth),
                    storedHeight < 1 ? 1.0f : float(height >> mipLimit) / float(storedHeight));
}

namespace
{
ColorRGBA32 ToVertexColor(ColorRGBA32 color)
{
    const GUIDrawingState& state = DrawingState();
    if (GetActiveColorSpace() != kLinearColorSpace || state.manualSRGB)
        return color;
    // The curve applies to red, green and blue; alpha is only brought to the range 0 to 1 and
    // back. A red of 128 is about 0.502, becomes about 0.216 and ends near 55.
    const ColorRGBAf linear(GUIGammaToLinear(color.r / 255.0f), GUIGammaToLinear(color.g / 255.0f), GUIGammaToLinear(color.b / 255.0f), color.a / 255.0f);
    return ColorRGBA32::FromColorRGBAf(linear);
}

void SetRoundedRectProperties(Material& material, const GUIPropertyNames& names, const Rectf& pixelRect, const Vector4f& borderWidths,
                              const Vector4f& cornerRadii)
{
    // A negative side becomes 0, which keeps radiusLimit at 0 or above; std::clamp needs a lower
    // bound that does not exceed the upper one.
    const float width = std::max(pixelRect.width, 0.0f);
    const float height = std::max(pixelRect.height, 0.0f);
    material.SetVector(names.rect, Vector4f(pixelRect.x, pixelRect.y, width, height));
    // Half the shorter side, so that two corners on one side cannot overlap.
    const float radiusLimit = std::min(width * 0.5f, height * 0.5f);
    Vector4f radii;
    for (int k = 0; k < 4; ++k)
        radii[k] = std::clamp(cornerRadii[k], 0.0f, radiusLimit);
    material.SetVector(names.cornerRadiuses, radii);
    // With all four border widths at 0 the full sides are sent, so the border covers the whole
    // rect.
    Vector4f widths(width, height, width, height);
    if (borderWidths.x != 0.0f || borderWidths.y != 0.0f || borderWidths.z != 0.0f || borderWidths.w != 0.0f)
        for (int k = 0; k < 4; ++k)
        {
            // Even components (x, z) are measured along the width, odd ones (y, w) along the
            // height. A width of 30 with a radius of 10 leaves at most 20 for that border.
            const float extent = (k % 2 == 0 ? width : height) - radii[k];
            widths[k] = std::clamp(borderWidths[k], 0.0f, std::max(extent, 0.0f));
        }
    material.SetVector(names.borderWidths, widths);
}

void PutVertex(GUITextureVertex& vertex, float x, float y, ColorRGBA32 color, float u, float v)
{
    vertex = {x, y, 0.0f, color, u, v};
}

bool CanHaveDynamicVBO(GfxDevice& device) { return device.HasDynamicVBO() || GetDynamicVBOFactory() != nullptr; }

// Writes the quad or nine-slice of the draw into a chunk; false when no chunk was had.
bool WriteGUIGeometry(GfxDevice& device, const GUITextureDrawArguments& arguments, const Rectf& rect, ColorRGBA32 color, const Vector2f& uvScale)
{
    // Tested before GetDynamicVBO is called, so a device with neither a buffer nor a factory for
    // one draws nothing.
    if (!CanHaveDynamicVBO(device))
        return false;
    // One border that is not 0 is enough. The sides without a border then get cells of no width or
    // height, since the rect arrives already snapped.
    const bool nineSlice = arguments.leftBorder != 0 || arguments.rightBorder != 0 || arguments.topBorder != 0 || arguments.bottomBorder != 0;
    const uint32_t vertexCount = nineSlice ? kGUINineSliceVertexCount : kGUIQuadVertexCount;
    const uint32_t indexCount = nineSlice ? kGUINineSliceIndexCount : kGUIQuadIndexCount;
    DynamicVBO& buffer = device.GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!buffer.GetChunk(sizeof(GUITextureVertex), vertexCount, indexCount, kPrimitiveTriangles, &vertexMemory, &indexMemory) || vertexMemory == nullptr ||
        indexMemory == nullptr)
        return false;

    const Rectf& source = arguments.sourceRect;
    const float uLeft = uvScale.x * source.x;
    const float uRight = uvScale.x * (source.x + source.width);
    const float vBottom = uvScale.y * source.y;
    const float vTop = uvScale.y * (source.y + source.height);
    GUITextureVertex* vertices = static_cast<GUITextureVertex*>(vertexMemory);
    uint16_t* indices = static_cast<uint16_t*>(indexMemory);
    if (!nineSlice)
    {
        // The order is lower left, lower right, upper left, upper right, and kQuadIndices relies
        // on it: its two triangles share the edge between 1 and 2 and wind the same way.
        PutVertex(vertices[0], rect.x, rect.y + rect.height, color, uLeft, vBottom);
        PutVertex(vertices[1], rect.x + rect.width, rect.y + rect.height, color, uRight, vBottom);
        PutVertex(vertices[2], rect.x, rect.y, color, uLeft, vTop);
        PutVertex(vertices[3], rect.x + rect.width, rect.y, color, uRight, vTop);
        static const uint16_t kQuadIndices[kGUIQuadIndexCount] = {0, 2, 1, 1, 2, 3};
        std::copy(kQuadIndices, kQuadIndices + kGUIQuadIndexCount, indices);
    }
    else
    {
        // The inner grid lines are snapped like the rect, so that borders keep whole pixels.
        Vector2f inner1, inner2, pixel;
        // inner1 is the lower left corner of the centre cell, inner2 its upper right. The pixel
        // results are not used here.
        AlignGUIPointToPixels(Vector2f(rect.x + float(arguments.leftBorder), rect.y + rect.height - float(arguments.bottomBorder)), inner1, pixel);
        AlignGUIPointToPixels(Vector2f(rect.x + rect.width - float(arguments.rightBorder), rect.y + float(arguments.topBorder)), inner2, pixel);
        float texelX = 0.0f, texelY = 0.0f;
        arguments.texture->GetTexelSize(texelX, texelY);
        const float columns[4] = {rect.x, inner1.x, inner2.x, rect.x + rect.width};
        const float rows[4] = {rect.y + rect.height, inner1.y, inner2.y, rect.y};
        // A border has the same number in GUI units and in texels, so the edge cells keep their
        // scale and only the middle stretches. A left border of 4 on a texture with a texel size
        // of 1/64 spans 0.0625 in u.
        const float us[4] = {uLeft, uLeft + float(arguments.leftBorder) * texelX, uRight - float(arguments.rightBorder) * texelX, uRight};
        const float vs[4] = {vBottom, vBottom + float(arguments.bottomBorder) * texelY, vTop - float(arguments.topBorder) * texelY, vTop};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                PutVertex(vertices[4 * row + column], columns[column], rows[row], color, us[column], vs[row]);
        std::copy(GetGUINineSliceIndices(), GetGUINineSliceIndices() + kGUINineSliceIndexCount, indices);
    }
    // The chunk is finished here with the counts asked for above; the caller draws it only after
    // this.
    buffer.ReleaseChunk(vertexCount, indexCount);
    return true;
}
} // namespace

const VertexChannelsInfo& GetGUITextureVertexLayout()
{
    static const VertexChannelsInfo layout = [] {
        VertexChannelsInfo channels;
        // The offsets come from the struct itself, 0, 12 and 16 bytes, so the layout follows the
        // fields if they move.
        channels.channels[kShaderChannelVertex] = ChannelInfo{0, uint8_t(offsetof(GUITextureVertex, x)), kVertexFormatFloat, 3};
        channels.channels[kShaderChannelColor] = ChannelInfo{0, uint8_t(offsetof(GUITextureVertex, color)), kVertexFormatUNorm8, 4};
        channels.channels[kShaderChannelTexCoord0] = ChannelInfo{0, uint8_t(offsetof(GUITextureVertex, u)), kVertexFormatFloat, 2};
        return channels;
    }();
    return layout;
}

const uint16_t* GetGUINineSliceIndices()
{
    // A function cannot return a plain array, so a struct carries it out of the lambda. The static
    // keeps the returned pointer valid after the call.
    static const auto kIndices = [] {
        struct Table
        {
            uint16_t values[kGUINineSliceIndexCount];
        } table{};
        int at = 0;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // Rows and columns stop at 2 because a cell reaches one vertex further each way:
                // the last has i = 10 and uses 15, the last of the 16 vertices. Nine cells of 6
                // fill the 54 entries.
                const uint16_t i = uint16_t(4 * row + column);
                const uint16_t cell[6] = {i, uint16_t(i + 4), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 4), uint16_t(i + 5)};
                for (uint16_t index : cell)
                    table.values[at++] = index;
            }
        return table;
    }();
    return kIndices.values;
}

float GUIGammaToLinear(float value)
{
    // Negative input takes this straight part too, so std::pow never gets a negative base.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    // Returned exactly, so that full white stays free of rounding from std::pow.
    if (value == 1.0f)
        return 1.0f;
    // Values above 1 follow a plain power: 2 becomes about 4.59.
    return std::pow(value, 2.2f);
}

Material* GetGUITextureMaterial()
{
    GUIDrawingState& state = DrawingState();
    // The ID must still lead to an object, and that object must be a Material, before the cast is
    // made.
    if (state.defaultMaterialID != 0)
        if (Object* existing = Object::IDToPointer(state.defaultMaterialID); existing != nullptr && existing->Is<Material>())
            return static_cast<Material*>(existing);
    // Cleared first, so a failed attempt below leaves no stale ID behind.
    state.defaultMaterialID = 0;
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kGUITextureShaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kGUIMaterialHideFlags);
    if (material != nullptr)
        state.defaultMaterialID = material->GetInstanceID();
    return material;
}

void ClearGUIMaterialCache()
{
    // Only the ID is dropped; this line does not destroy the material.
    DrawingState().defaultMaterialID = 0;
    ClearGUIClipMaterials();
}

void SetGUIManualSRGBConversion(bool manual) { DrawingState().manualSRGB = manual; }
bool GetGUIManualSRGBConversion() { return DrawingState().manualSRGB; }

void SetGUIPixelGridSize(float width, float height)
{
    DrawingState().targetWidth = width;
    DrawingState().targetHeight = height;
}

void SetGUIPixelGridMatrices(const Matrix4x4f& guiToClip, const Matrix4x4f& clipToGUI)
{
    DrawingState().guiToClip = guiToClip;
    DrawingState().clipToGUI = clipToGUI;
}

void ResetGUIPixelGrid()
{
    // Only the grid goes back to its defaults; the sRGB flag and the default material stay as they
    // are.
    GUIDrawingState& state = DrawingState();
    state.targetWidth = state.targetHeight = 0.0f;
    state.guiToClip = state.clipToGUI = Matrix4x4f::identity;
}

void AlignGUIPointToPixels(const Vector2f& point, Vector2f& guiPoint, Vector2f& pixelPoint)
{
    const GUIDrawingState& state = DrawingState();
    // Written as a negated test so that a NaN size also means no snapping. The pixel result is
    // then the GUI point itself and need not be whole.
    if (!(state.targetWidth > 0.0f && state.targetHeight > 0.0f))
    {
        guiPoint = pixelPoint = point;
        return;
    }
    // Into clip space without a perspective divide, to the nearest pixel and back.
    const Matrix4x4f& toClip = state.guiToClip;
    const float clipX = toClip.Get(0, 0) * point.x + toClip.Get(0, 1) * point.y + toClip.Get(0, 3);
    const float clipY = toClip.Get(1, 0) * point.x + toClip.Get(1, 1) * point.y + toClip.Get(1, 3);
    // The depth goes through unsnapped, so that the way back can undo a projection that mixes z
    // into x or y.
    const float clipZ = toClip.Get(2, 0) * point.x + toClip.Get(2, 1) * point.y + toClip.Get(2, 3);
    // Maps -1..1 to 0..targetWidth and rounds. With 0.48 in place of 0.5 an exact half goes down:
    // 10.5 gives floor(10.98) = 10.
    const float pixelX = std::floor(state.targetWidth * (clipX + 1.0f) * 0.5f + 0.48f);
    const float pixelY = std::floor(state.targetHeight * (clipY + 1.0f) * 0.5f + 0.48f);
    const float snappedX = pixelX / state.targetWidth * 2.0f - 1.0f;
    const float snappedY = pixelY / state.targetHeight * 2.0f - 1.0f;
    const Matrix4x4f& toGUI = state.clipToGUI;
    guiPoint = Vector2f(toGUI.Get(0, 0) * snappedX + toGUI.Get(0, 1) * snappedY + toGUI.Get(0, 2) * clipZ + toGUI.Get(0, 3),
                        toGUI.Get(1, 0) * snappedX + toGUI.Get(1, 1) * snappedY + toGUI.Get(1, 2) * clipZ + toGUI.Get(1, 3));
    pixelPoint = Vector2f(pixelX, pixelY);
}

void AlignGUIRectToPixels(const Rectf& rect, Rectf& guiRect, Rectf& pixelRect)
{
    Vector2f guiMin, pixelMin, guiMax, pixelMax;
    // The two corners are snapped, not the size, so rects that share an edge still meet after
    // snapping. The size can change by a pixel in return.
    AlignGUIPointToPixels(Vector2f(rect.x, rect.y), guiMin, pixelMin);
    AlignGUIPointToPixels(Vector2f(rect.x + rect.width, rect.y + rect.height), guiMax, pixelMax);
    guiRect = Rectf(guiMin.x, guiMin.y, guiMax.x - guiMin.x, guiMax.y - guiMin.y);
    pixelRect = Rectf(pixelMin.x, pixelMin.y, pixelMax.x - pixelMin.x, pixelMax.y - pixelMin.y);
}

void DrawGUITexture(const GUITextureDrawArguments& arguments)
{
    // Fetched even when the caller brings a material, and before the texture test, so any first
    // call may create it.
    Material* defaultMaterial = GetGUITextureMaterial();
    Texture* texture = arguments.texture;
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    Material* material = arguments.material != nullptr ? arguments.material : defaultMaterial;
    if (material == nullptr)
    {
        ErrorString("DrawGUITexture: material is null");
        return;
    }
    float texelX = 0.0f, texelY = 0.0f;
    texture->GetTexelSize(texelX, texelY);
    // Scales the source rect's 0..1 range to texture coordinates: a data width of 64 with a texel
    // size of 1/64 gives 1.
    const Vector2f uvScale(texelX * float(texture->GetDataWidth()), texelY * float(texture->GetDataHeight()));
    Rectf rect, pixelRect;
    AlignGUIRectToPixels(arguments.screenRect, rect, pixelRect);

    GfxDevice& device = GetGfxDevice();
    // Comes before the property writes, so a draw that gets no chunk leaves the material
    // unchanged.
    if (!WriteGUIGeometry(device, arguments, rect, ToVertexColor(arguments.color), uvScale))
        return;

    const GUIPropertyNames names = LookUpGUIPropertyNames();
    // These values stay on the material after the draw, also on one the caller passed in.
    material->SetTexture(names.mainTex, texture->GetInstanceID());
    // 1 in just the case where ToVertexColor leaves the colours of a linear project unconverted.
    material->SetFloat(names.manualTex2SRGB, DrawingState().manualSRGB && GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);
    material->SetTextureScaleAndOffset(names.mainTex, GetGUIMainTextureScale(*texture), Vector2f(0.0f, 0.0f));
    SetRoundedRectProperties(*material, names, pixelRect, arguments.borderWidths, arguments.cornerRadii);

    const int passCount = material->GetPassCount();
    // This only logs. The loop below then finds no matching pass, which is why nothing is drawn.
    if (arguments.pass >= passCount)
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", arguments.pass, material->GetName(), passCount).c_str());
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (context == nullptr)
        return;
    for (int pass = 0; pass < passCount; ++pass)
    {
        if (arguments.pass >= 0 && arguments.pass != pass)
            continue;
        // A pass that could not be set is skipped, and the passes after it still get their turn.
        if (material->SetPass(pass, *context, 0) == 0xFFFFFFFFu)
            continue;
        // The geometry is written once and the same chunk is drawn again for each pass.
        device.GetDynamicVBO().DrawChunkWithDeclaration(device.GetVertexDeclaration(GetGUITextureVertexLayout()));
    }
}
