/*
 * Draws cube faces as textured quads, either to blend two cubes into a destination or to blur a
 * cube down its own mip chain. Both entry points find their materials, open a CubeDrawScope, then
 * for each quad bind a pass, fill a property sheet and call DrawCubeFace. That order matters:
 * BindPass leaves the channel mask in s_ChannelMask, which DrawCubeFace hands to the
 * immediate-mode draw. DrawCubeFace also empties the sheet, so its values must be set again for
 * the next quad. The material ids and the channel mask are the only state kept here between calls.
 */
#include "Runtime/Camera/CubemapFiltering.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureProperty.h"

namespace
{
constexpr uint32_t kCubeMaterialHideFlags = 61;
constexpr int kCubePointFilter = 0;
constexpr int kCubeTrilinearFilter = 2;
constexpr uint32_t kCubeFace5Bit = 1u << 5;
constexpr float kCubeOrthoNear = -1.0f;
constexpr float kCubeOrthoFar = 100.0f;

// Texture coordinates of the quad's four corners: the cube directions of each face.
constexpr float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};
// The quad is drawn through corners 0, 3, 2, 1; each corner's place on the 0..1 square.
constexpr int kCornerOrder[4] = {0, 3, 2, 1};
// Indexed by the same corner number as kFaceCorners. On face 0, corner 0 lies at (0,0) with
// direction (1,1,1) and corner 2 at (1,1) with (1,-1,-1), so z falls as the quad runs right and y
// falls as its second coordinate grows. Changing one table without the other turns or mirrors the
// faces.
constexpr float kCornerPosition[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Instance ids rather than pointers, with 0 for none, so each use looks the object up again
// through MaterialOf.
struct CubemapMaterials
{
    int32_t blend = 0;
    int32_t copy = 0;
    int32_t blur = 0;
};
CubemapMaterials s_Materials;
uint32_t s_ChannelMask = 0;

struct CubemapPropertyNames
{
    int32_t texA, texB, value, level, mainTex, texel, scale, radius;
};
// Looked up per operation: the property name registry may start again (a restart of the
// shader system), and a handful of lookups is nothing beside the quads.
CubemapPropertyNames LookUpNames()
{
    // Filled by position, so the order must match the fields of CubemapPropertyNames; they all
    // have the same type, and a swapped pair would still compile.
    return {GetPropertyNameID("_TexA"),    GetPropertyNameID("_TexB"),  GetPropertyNameID("_value"), GetPropertyNameID("_Level"),
            GetPropertyNameID("_MainTex"), GetPropertyNameID("_Texel"), GetPropertyNameID("_Scale"), GetPropertyNameID("_Radius")};
}

// Null for id 0, for a lookup that finds nothing and for an object of another type; in each case
// FindOrCreateMaterial goes on to build a new material.
Material* MaterialOf(int32_t id) { return id != 0 ? dynamic_cast<Material*>(Object::IDToPointer(id)) : nullptr; }

// The cached material of the shader, made on first use; null while the shader is missing,
// so the lookup is tried again on the next call.
Material* FindOrCreateMaterial(int32_t& cached, const char* shaderName)
{
    if (Material* material = MaterialOf(cached))
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kCubeMaterialHideFlags);
    // A failed creation stores 0, which makes the next call start again from the shader lookup.
    cached = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void BindPass(Material& material) { s_ChannelMask = material.SetPass(0, GetDefaultPassContext(), 0); }

void SetSheetTexture(ShaderPropertySheet& sheet, int32_t name, const Texture& texture)
{
    const TextureShaderSource source(texture);
    sheet.SetTexture(TexturePropertyName(name), &source);
}

bool InMask(uint32_t mask, int face) { return (mask & (1u << face)) != 0; }

// The common state of one operation: the device's matrices saved, a 0..1 orthographic
// projection, the projection inverted as the destination needs, and the back buffer
// bound again at the end.
class CubeDrawScope
{
public:
    // m_Matrices is constructed before the body runs, so it takes the device's matrices before the
    // orthographic ones replace them.
    CubeDrawScope(GfxDevice& device, const RenderTexture& target) : m_Matrices(device)
    {
        LoadOrthoMatrices(device, kCubeOrthoNear, kCubeOrthoFar);
        device.SetInvertProjectionMatrix(RenderTexture::NeedsProjectionFlip(&target));
    }
    // The body runs before m_Matrices is destroyed, so the target is changed first and the matrix
    // scope ends after it.
    ~CubeDrawScope() { RenderTexture::SetActive(nullptr, 0, -1); }
    CubeDrawScope(const CubeDrawScope&) = delete;
    CubeDrawScope& operator=(const CubeDrawScope&) = delete;

private:
    GfxDeviceMatricesScope m_Matrices;
};

// The convolution's drawing: every quad with its own pass, one depth step nearer than
// the one before.
class ConvolveDraws
{
public:
    ConvolveDraws(GfxDevice& device, Material& copy, Material& blur, uint32_t faceMask) : m_Device(device), m_Copy(copy), m_Blur(blur), m_FaceMask(faceMask) {}

    // Mip `mip` of `from` at source level `level` into mip `mip` of `to`.
    void Copy(RenderTexture& from, RenderTexture& to, int mip, float level)
    {
        for (int face = 0; face < 6; ++face)
        {
            if (!InMask(m_FaceMask, face))
                continue;
            BindPass(m_Copy);
            SetSheetTexture(m_Sheet, m_Names.mainTex, from);
            m_Sheet.SetFloat(m_Names.level, level);
            Draw(to, mip, face);
        }
    }
    void Blur(RenderTexture& from, RenderTexture& to, int mip, float texel)
    {
        for (int face = 0; face < 6; ++face)
        {
            if (!InMask(m_FaceMask, face))
                continue;
            BindPass(m_Blur);
            SetSheetTexture(m_Sheet, m_Names.mainTex, from);
            m_Sheet.SetFloat(m_Names.texel, texel);
            m_Sheet.SetFloat(m_Names.scale, 1.0f);
            m_Sheet.SetFloat(m_Names.radius, 3.0f);
            // The source level is the mip just above the one written. Mip 3, for example, goes to
            // the scratch cube and reads level 2 of the source, where the step before left it.
            m_Sheet.SetFloat(m_Names.level, float(mip - 1));
            Draw(to, mip, face);
        }
    }

private:
    void Draw(RenderTexture& to, int mip, int face)
    {
        DrawCubeFace(m_Device, m_Sheet, to, mip, face, m_Depth);
        // The depth runs on through Copy and Blur alike, since one ConvolveDraws serves the whole
        // convolution; the seventh quad lies six steps nearer than the first.
        m_Depth -= kCubemapQuadDepthStep;
    }

    GfxDevice& m_Device;
    Material& m_Copy;
    Material& m_Blur;
    uint32_t m_FaceMask;
    CubemapPropertyNames m_Names = LookUpNames();
    ShaderPropertySheet m_Sheet{kMemTempAlloc};
    float m_Depth = kCubemapQuadDepth;
};
} // namespace

void DrawCubeFace(GfxDevice& device, ShaderPropertySheet& sheet, RenderTexture& destination, int mip, int face, float depth)
{
    DebugAssert(face >= 0 && face < 6);
    RenderTexture::SetActive(&destination, mip, face, 0, 0);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Has to follow SetActive, because the clear acts on the face that is bound at that moment.
    if (caps.clearsBeforeCubeFaceDraw[0] || caps.clearsBeforeCubeFaceDraw[1])
        device.Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 0), 1.0f, 0);
    // The sheet is applied before it is cleared; the other way round the quad would be drawn
    // without its texture and level.
    device.SetShaderPropertiesCopied(sheet);
    sheet.Clear(true);
    device.ImmediateBegin(kPrimitiveQuads, int(s_ChannelMask));
    for (int corner : kCornerOrder)
    {
        const float* direction = kFaceCorners[face][corner];
        device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        device.ImmediateVertex(kCornerPosition[corner][0], kCornerPosition[corner][1], depth);
    }
    device.ImmediateEnd();
}

bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float factor)
{
    Material* material = FindOrCreateMaterial(s_Materials.blend, "Hidden/CubeBlend");
    if (material == nullptr)
        return false;
    // Tested after the shader, so a missing shader gives false even with no destination, while
    // having nothing to draw into counts as success.
    if (destination == nullptr || !HasGfxDevice())
        return true;
    const CubemapPropertyNames names = LookUpNames();
    material->SetTexture(names.texA, a != nullptr ? a->GetInstanceID() : 0);
    material->SetTexture(names.texB, b != nullptr ? b->GetInstanceID() : 0);
    material->SetFloat(names.value, std::clamp(factor, 0.0f, 1.0f));

    GfxDevice& device = GetGfxDevice();
    CubeDrawScope scope(device, *destination);
    ShaderPropertySheet sheet(kMemTempAlloc);
    const int width = destination->GetDataWidth();
    const bool singleLevel = !destination->GetMipMap() || destination->GetAutoGenerateMips();
    // A 16-texel cube with its own mips gets mips 0 to 4, which is 30 quads. The limit of 31 keeps
    // the shift within the width of an int.
    for (int mip = 0; mip < 31 && (width >> mip) > 0; ++mip)
    {
        for (int face = 0; face < 6; ++face)
        {
            BindPass(*material);
            sheet.SetFloat(names.level, float(mip));
            DrawCubeFace(device, sheet, *destination, mip, face, kCubemapQuadDepth);
        }
        if (singleLevel)
            break;
    }
    return true;
}

namespace
{
float GlossyLevel(int sourceWidth, int targetMip, float roughness, float* footprint)
{
    if (footprint != nullptr)
        *footprint = 0.0f;
    // The 1×1 mip, and any below it, takes the fixed level and leaves the footprint at 0. The test
    // for 31 comes first so that the shift stays defined.
    if (targetMip >= 31 || (sourceWidth >> targetMip) <= 1)
        return 7.0f;
    const float spread = std::pow(roughness, 1.9f);
    const float widened = float(double(spread) * 2.0 * double(sourceWidth));
    if (footprint != nullptr)
        *footprint = widened;
    // The widest power of two within the footprint, counted down from 2^8.
    int exponent = 8;
    // The floor of -64 matters for target mip 0, whose footprint is 0: without it the power would
    // shrink to 0 and the division below would be 0/0. With it the result is a finite -66.
    while (exponent > -64 && std::ldexp(1.0f, exponent) > widened)
        --exponent;
    const float power = std::ldexp(1.0f, exponent);
    // Runs linearly between powers of two, one level below the exponent. Width 128 at mip 1 has a
    // footprint of about 8.51, so the exponent is 3, the power 8, and the level 2 + 0.51 / 8,
    // about 2.06.
    return float(exponent - 1) + (widened - power) / power;
}
} // namespace

float CubemapGlossyLevel(int sourceWidth, int targetMip, float* footprint)
{
    return GlossyLevel(sourceWidth, targetMip, float(targetMip) / 6.0f, footprint);
}

int CubemapConvolve(RenderTexture* source, RenderTexture* scratch, uint32_t flags, uint32_t faceMask, uint32_t firstMip, uint32_t lastMip, bool glossyChain)
{
    if (source == nullptr || scratch == nullptr)
        return -1;
    Material* copy = FindOrCreateMaterial(s_Materials.copy, "Hidden/CubeCopy");
    Material* blur = copy != nullptr ? FindOrCreateMaterial(s_Materials.blur, "Hidden/CubeBlur") : nullptr;
    if (copy == nullptr || blur == nullptr || !HasGfxDevice())
        return -1;
    RenderTexture& s = *source;
    RenderTexture& d = *scratch;
    // Point filtering holds while the chain is built, as each blur and copy reads one whole mip
    // level. The source gets trilinear filtering back only when the result is 1.
    s.SetFilterMode(kCubePointFilter);
    d.SetFilterMode(kCubePointFilter);

    GfxDevice& device = GetGfxDevice();
    // A frame is ended here only if it was begun here; a caller already inside one keeps it open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return 0;
        }
    }

    int complete = 0;
    {
        CubeDrawScope scope(device, d);
        ConvolveDraws draws(device, *copy, *blur, faceMask);
        const bool separate = &s != &d;
        const int width = s.GetDataWidth();

        // The blur chain: odd mips land in the scratch cube, even mips in the source.
        bool reached = false;
        int size = width / 2;
        // One texel of the mip being written: for width 16, mip 1 has size 8 and texel 0.125, and
        // mip 2 has size 4 and texel 0.25.
        float texel = size > 0 ? 1.0f / float(size) : 0.0f;
        for (uint32_t i = 1; size >= 1; ++i, size /= 2, texel *= 2.0f)
        {
            // Mips past lastMip leave `reached` false, so a chain cut short is never rebuilt as a
            // glossy one.
            if (i > lastMip)
                continue;
            if (i < firstMip)
            {
                // An even firstMip is blurred from the scratch cube, so the odd mip above it must
                // be there first. With firstMip 2 this copies mip 1, unless the flag says to leave
                // it out. An odd firstMip reads the source and needs no copy.
                if (separate && i == firstMip - 1 && (i & 1u) != 0 && (flags & kCubemapConvolveSkipLowerMipCopy) == 0)
                    draws.Copy(s, d, int(i), float(i));
            }
            else if ((i & 1u) != 0)
                draws.Blur(s, d, int(i), texel);
            else
                draws.Blur(d, s, int(i), texel);
            reached = size == 1;
        }

        if (reached && glossyChain)
        {
            // Gather the chain in the scratch cube, then rebuild every mip of the source
            // from ever wider samples of it.
            for (int j = 0; j < 31 && (width >> j) > 0; ++j)
                if (uint32_t(j) < firstMip || (j & 1) == 0)
                    draws.Copy(s, d, j, float(j));
            // The levels read from here on are fractional, so the samples have to mix neighbouring
            // mips.
            d.SetFilterMode(kCubeTrilinearFilter);
            float roughness = 1.0f / 6.0f;
            for (int t = 1; t < 31 && (width >> t) >= 1; ++t)
            {
                // Roughness grows by a sixth per mip, so mip t reads the level that
                // CubemapGlossyLevel gives for it, up to float rounding.
                draws.Copy(d, s, t, GlossyLevel(width, t, roughness, nullptr));
                roughness += 1.0f / 6.0f;
            }
            complete = InMask(faceMask, 5) ? 1 : 0;
        }
        else if (separate && width >= 2)
        {
            // Bring the odd mips back from the scratch cube.
            for (uint32_t i = 1; i < 31; i += 2)
            {
                const int mipSize = (width / 2) >> (i - 1);
                if (mipSize < 1)
                    break;
                if (i < firstMip || i > lastMip)
                    continue;
                draws.Copy(d, s, int(i), float(i));
                // The last mip copied back decides. Width 8 ends on mip 3, which is 1×1, and gives
                // 1 if face 5 is in the mask; width 16 ends on mip 3 at size 2 and gives 0, its
                // 1×1 mip 4 being even and never copied.
                complete = (faceMask & kCubeFace5Bit) != 0 && mipSize == 1 ? 1 : 0;
            }
        }
    }
    // The draw scope has closed by now, so the target and matrices are dealt with before the frame
    // ends.
    if (complete != 0)
        s.SetFilterMode(kCubeTrilinearFilter);
    if (beganFrame)
        device.EndFrame();
    return complete;
}

void ForgetCubemapFilteringMaterials() { s_Materials = CubemapMaterials(); }
