/*
 * Draws objects in lightmap space with their materials' meta pass and hands back albedo bytes or
 * emission half floats. Each entry point checks the sizes, renders into a temporary target through
 * RenderMetaPass, reads that back into an image, packs the rows and then either post-processes or
 * copies them to the destination. RenderMetaPass saves the device state it changes and calls
 * DrawObjectsWithMetaPass twice, filled and then as wireframe. What is drawn travels through the
 * shared shader properties, whose two control vectors are zeroed again after each round of
 * drawing.
 */
#include "Runtime/GI/Enlighten/GIMetaPassRendering.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIDebugViews.h"
#include "Runtime/GI/Enlighten/TexelDilation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshDrawing.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kMetaPassType = 11;
// SetPass returns the vertex channels the pass needs; all bits set means the pass could not be set
// up.
constexpr uint32_t kMetaPassFailed = 0xFFFFFFFFu;
constexpr int kMetaByteRenderFormat = 0;     // ARGB32
constexpr int kMetaHalfRenderFormat = 2;     // ARGBHalf
constexpr int kMetaLinearReadWrite = 1;
constexpr int kMetaSRGBReadWrite = 2;
constexpr TextureFormat kARGB32Image = 5;
constexpr TextureFormat kRGBAHalfImage = 17;
constexpr int kMetaLinearColorSpace = 1;
// Upper limit handed to the shaders as nuvro_MaxOutputValue.
constexpr float kMaxOutputValue = 0.97f;

// The names are looked up at each render rather than kept: a kept ID would outlive a
// restart of the property names.
int32_t MetaPropertyID(const char* name) { return GetPropertyNameID(name); }

// Returns null when the material, its shader or the runtime shader is missing, or when the active
// index is out of range. In that last case index still holds the bad value, so callers must test
// the pointer and not the index.
RuntimeSubShader* MetaActiveSubShader(const Material* material, int& index)
{
    index = -1;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return nullptr;
    index = shader->GetActiveSubShaderIndex();
    if (index < 0 || index >= runtime->GetSubShaderCount())
        return nullptr;
    return &runtime->GetSubShader(index);
}

// Gives 0 when there is no usable sub-shader. FindMetaPass returns -1 for the same material, so
// the draw loop replaces this 0 with the fallback's index before using it.
int ActiveSubShaderIndex(const Material* material)
{
    int index = -1;
    return MetaActiveSubShader(material, index) != nullptr ? index : 0;
}

// What one object is drawn as: its world matrix, mesh, extra streams, own property values
// and (material, sub-mesh) pairs.
struct MetaPassDraws
{
    Matrix4x4f world{Matrix4x4f::IdentityTag()};
    Mesh* mesh = nullptr;
    Mesh* additionalStreams = nullptr;
    const ShaderPropertySheet* customProperties = nullptr;
    // Set only for a terrain whose material had its main texture moved; it tells the draw loop to
    // put the placement back afterwards.
    Material* terrainMaterial = nullptr;
    // A material here may be null. The draw loop then uses the default material.
    std::vector<std::pair<Material*, int32_t>> pairs;
};

// A component without a game object or transform is drawn at the identity matrix.
Matrix4x4f LocalToWorld(Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f(Matrix4x4f::IdentityTag());
}

// A mesh renderer: each material slot with its sub-mesh (a statically batched renderer's
// slots past its batched sub-meshes draw the last of them).
void CollectMeshRenderer(MeshRenderer& renderer, MetaPassDraws& draws)
{
    draws.world = LocalToWorld(renderer);
    const RendererData& data = renderer.GetRendererData();
    for (uint32_t i = 0; i < renderer.GetMaterialCount(); ++i)
        draws.pairs.emplace_back(PPtr<Material>(renderer.GetMaterialID(i)).Get(), int32_t(data.SubMeshOfSlot(i)));
    draws.mesh = renderer.GetCachedMesh();
    draws.additionalStreams = renderer.GetCachedAdditionalVertexStreams();
    draws.customProperties = renderer.GetPropertySheet();
}

// A terrain: the terrain manager's material over its GI mesh, the material's main texture
// placed by the object's main-texture scale and offset.
void CollectTerrain(Nuvro::Component& terrain, ITerrainManager& terrains, const MetaPassObject& object, MetaPassDraws& draws)
{
    draws.world = LocalToWorld(terrain);
    Material* material = terrains.GetTerrainMaterial(object.rendererInstanceID);
    // Leaving here keeps mesh and pairs empty, so the terrain is skipped without a message.
    if (material == nullptr)
        return;
    // This changes the terrain manager's own material, not a copy, so it has to be undone once the
    // object is drawn.
    material->SetTextureScaleAndOffset(MetaPropertyID("_MainTex"), Vector2f(object.mainTextureScale[0], object.mainTextureScale[1]),
                                       Vector2f(object.mainTextureOffset[0], object.mainTextureOffset[1]));
    draws.terrainMaterial = material;
    draws.pairs.emplace_back(material, 0);
    draws.mesh = terrains.GetTerrainGIMesh(object.rendererInstanceID);
    draws.customProperties = terrains.GetTerrainCustomPropertySheet(object.rendererInstanceID);
}

// Bit 0 of the lightmap flags allows realtime emission and bit 1 baked emission, while bit 2 turns
// both off. Flags of 1 pass only a realtime request, 3 passes either, and 5 or 6 passes neither.
bool DrawsEmission(uint32_t flags, uint32_t lightmapFlags)
{
    return ((flags & kMetaPassOutputRealtimeEmission) != 0 && (lightmapFlags & 5) == 1) ||
           ((flags & kMetaPassOutputBakedEmission) != 0 && (lightmapFlags & 6) == 2);
}

// Never returns null, so the result can go straight into a %s.
const char* NameOrNA(const Object* object)
{
    return object != nullptr && object->GetName() != nullptr ? object->GetName() : "N/A";
}

// Packs the image's rows (four components a texel) into one buffer of components.
template<typename Component>
std::vector<Component> PackedTexels(const ImageReference& image)
{
    const size_t rowComponents = size_t(image.GetWidth()) * 4;
    std::vector<Component> texels(rowComponents * size_t(image.GetHeight()));
    for (int y = 0; y < image.GetHeight(); ++y)
        std::memcpy(texels.data() + size_t(y) * rowComponents, image.GetRowPtr(y), rowComponents * sizeof(Component));
    return texels;
}

// Null means post-processing runs without chart information. The map has to match the rendered
// size, not the smaller downsampled one.
const int32_t* ChartsFor(const ChartIndexMap* chartMap, int32_t width, int32_t height)
{
    // A map of another size would be read past its end.
    if (chartMap == nullptr || chartMap->m_Data == nullptr || chartMap->m_Width != width || chartMap->m_Height != height)
        return nullptr;
    return chartMap->m_Data;
}

// Without post-processing the downsample count is not looked at and any size from 1 to 16384
// passes.
bool ValidRenderSize(int32_t width, int32_t height, int32_t downsampleCount, bool postProcess)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    if (!postProcess)
        return true;
    // The passes halve exact multiples only.
    if (downsampleCount < 0 || downsampleCount > 14)
        return false;
    // Each downsample halves both sides, so they must divide by 2^count. A count of 2 accepts 12 x
    // 8 but refuses 10 x 8. The limit of 14 matches the largest side, 16384 = 2^14.
    const int32_t unit = 1 << downsampleCount;
    return width >= 2 && height >= 2 && width % unit == 0 && height % unit == 0;
}
} // namespace

int FindMetaPass(const Material* material)
{
    int index = -1;
    const RuntimeSubShader* subShader = MetaActiveSubShader(material, index);
    if (subShader == nullptr)
        return -1;
    // Searches from the end, so the last meta pass wins when a sub-shader has several.
    for (int pass = subShader->GetPassCount() - 1; pass >= 0; --pass)
        if (subShader->GetPass(pass).GetPassType() == kMetaPassType)
            return pass;
    return -1;
}

// Draws each object's sub-meshes with the current target and matrices, which the caller must have
// set up. Objects that cannot be drawn are skipped and the rest go on, so the caller gets no
// result to check.
void DrawObjectsWithMetaPass(uint32_t flags, const MetaPassObject* objects, size_t count, int kind, float albedoBoost)
{
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (context == nullptr || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Material* fallback = Material::GetDefaultMaterial();
    // May be -1 when the default material is missing or has no meta pass; materials without one
    // are then reported and skipped.
    const int fallbackPass = FindMetaPass(fallback);
    const int fallbackSubShader = ActiveSubShaderIndex(fallback);

    ShaderPropertySheet& globals = context->properties;
    const int32_t vertexControl = MetaPropertyID("nuvro_MetaVertexControl");
    const int32_t fragmentControl = MetaPropertyID("nuvro_MetaFragmentControl");
    // x selects the baked UVs and y the other set; exactly one of them is 1.
    globals.SetVector(vertexControl, (flags & kMetaPassUseBakedUVs) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0));
    // An albedo render turns the albedo output on even if the flag is missing, whereas emission
    // depends on the flags alone.
    const bool albedo = (flags & kMetaPassOutputAlbedo) != 0 || kind == kMetaPassAlbedo;
    const bool emission = (flags & (kMetaPassOutputRealtimeEmission | kMetaPassOutputBakedEmission)) != 0;
    globals.SetVector(fragmentControl, Vector4f(albedo ? 1.0f : 0.0f, emission ? 1.0f : 0.0f, 0.0f, 0.0f));
    // A boost of zero or less would divide by zero: such a scene renders unboosted.
    globals.SetFloat(MetaPropertyID("nuvro_OneOverOutputBoost"), albedoBoost > 0.0f ? 1.0f / albedoBoost : 1.0f);
    globals.SetFloat(MetaPropertyID("nuvro_MaxOutputValue"), kMaxOutputValue);
    globals.SetFloat(MetaPropertyID("nuvro_UseLinearSpace"), GetActiveColorSpace() == kMetaLinearColorSpace ? 1.0f : 0.0f);

    ITerrainManager* terrains = GetITerrainManager();
    for (size_t i = 0; i < count; ++i)
    {
        const MetaPassObject& object = objects[i];
        // The object may be gone by now, in which case target is null and nothing is collected or
        // drawn.
        Object* target = Object::IDToPointer(object.rendererInstanceID);
        MetaPassDraws draws;
        // The type is compared exactly, so a class derived from MeshRenderer does not take this
        // branch. Any other component is looked up with the terrain manager.
        if (target != nullptr && target->GetTypeInfo() == MeshRenderer::GetTypeStatic())
            CollectMeshRenderer(*static_cast<MeshRenderer*>(target), draws);
        else if (target != nullptr && terrains != nullptr && target->IsDerivedFrom(Nuvro::Component::GetTypeStatic()))
            CollectTerrain(*static_cast<Nuvro::Component*>(target), *terrains, object, draws);

        if (draws.mesh != nullptr && !draws.pairs.empty())
        {
            SetLightmapSTOverride(Vector4f(object.lightmapScaleOffset[0], object.lightmapScaleOffset[1], object.lightmapScaleOffset[2],
                                           object.lightmapScaleOffset[3]));
            for (const auto& [material, subMesh] : draws.pairs)
            {
                Material* drawn = material;
                int pass = FindMetaPass(material);
                int subShader = ActiveSubShaderIndex(material);
                // Material, pass and sub-shader must change together, because the pass index only
                // has meaning within its own sub-shader.
                if (pass < 0)
                {
                    drawn = fallback;
                    pass = fallbackPass;
                    subShader = fallbackSubShader;
                }
                if (drawn == nullptr || pass < 0)
                {
                    PrintConsole("GI: material '%s' does not have Meta pass, and could not find default material. Object '%s' will not be affecting GI.\n",
                                 NameOrNA(drawn != nullptr ? drawn : material), NameOrNA(target));
                    continue;
                }
                // Tests the material actually drawn, so for a replaced material the default
                // material's flags decide.
                if (kind == kMetaPassEmission && !DrawsEmission(flags, drawn->GetLightmapFlags()))
                    continue;
                const uint32_t channels = drawn->SetPass(pass, *context, subShader);
                if (channels == kMetaPassFailed)
                {
                    ErrorStringObject(FormatString("GI: Setting up material '%s' failed. Does your shader have compilation errors? Object '%s' will not be affecting GI.",
                                                   NameOrNA(drawn), NameOrNA(target))
                                          .c_str(),
                                      object.rendererInstanceID);
                    continue;
                }
                if (draws.customProperties != nullptr)
                    device.SetShaderPropertiesShared(*draws.customProperties);
                // The mesh stays in its own space. The pass places it in the target by its
                // lightmap UVs, and the world matrix is there for the shader.
                device.SetWorldMatrix(draws.world);
                DrawMeshSubset(channels, *draws.mesh, subMesh, draws.additionalStreams);
            }
        }
        // Stands outside the mesh test and the sub-mesh loop, so it runs whatever was skipped
        // above. It sets scale 1 and offset 0 rather than the values found before.
        if (draws.terrainMaterial != nullptr)
            draws.terrainMaterial->SetTextureScaleAndOffset(MetaPropertyID("_MainTex"), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    // With both controls at zero, a meta pass drawn later outside this function has neither UV set
    // nor output selected.
    globals.SetVector(vertexControl, Vector4f(0, 0, 0, 0));
    globals.SetVector(fragmentControl, Vector4f(0, 0, 0, 0));
}

// The image decides both the size rendered and the texels read back. Returns false when there is
// no device, buffer pool, image memory or target, or when the readback fails; objects that draw
// nothing do not make it fail.
bool RenderMetaPass(int kind, const MetaPassObject* objects, size_t count, uint32_t flags, ImageReference& image, bool swizzle, float albedoBoost)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (!HasGfxDevice() || pool == nullptr || image.GetImageData() == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool albedo = kind == kMetaPassAlbedo;
    // Texels that no triangle covers keep this colour: black with alpha 0 for albedo, black with
    // alpha 1 for emission.
    const ColorRGBAf clearColour = albedo ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(0, 0, 0, 1);
    // Albedo goes to an 8-bit sRGB target. Emission needs values above 1, so it uses half floats
    // kept linear.
    RenderTexture* target = pool->GetTempBuffer(image.GetWidth(), image.GetHeight(), DepthBufferFormat(0), RenderTextureFormat(albedo ? kMetaByteRenderFormat : kMetaHalfRenderFormat),
                                                albedo ? kMetaSRGBReadWrite : kMetaLinearReadWrite, 0, 1);
    if (target == nullptr)
        return false;
    // A frame is opened only when the caller has none, and only a frame opened here is closed
    // below, so an enclosing frame carries on.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();

    const bool savedSRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(albedo);
    RenderTexture::SetActive(target);
    device.Clear(kGfxClearAll, clearColour, 1.0f, 0);

    // The drawing below overwrites these, so they are read first and put back after the readback.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const bool savedInvert = device.GetInvertProjectionMatrix();
    // The atlas's unit square fills the target, drawn the right way up.
    device.SetInvertProjectionMatrix(false);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));

    DrawObjectsWithMetaPass(flags, objects, count, kind, albedoBoost);
    const bool savedWireframe = device.GetWireframe();
    // Filling only covers texels whose centre lies inside a triangle. Drawing the edges as lines
    // also reaches thin charts and border texels the fill misses. As a result, each object is
    // drawn, and each problem reported, twice.
    device.SetWireframe(true);
    DrawObjectsWithMetaPass(flags, objects, count, kind, albedoBoost);
    device.SetWireframe(savedWireframe);

    // The readback has to come before the target goes back to the pool. Its result is kept, so the
    // state is restored on failure too.
    const bool read = device.ReadbackImage(image, 0, 0, image.GetWidth(), image.GetHeight(), 0, 0);

    device.SetSRGBWrite(savedSRGBWrite);
    device.SetInvertProjectionMatrix(savedInvert);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    pool->ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    // Albedo is read back as A R G B but handed on as R G B A, so each row is reordered in place.
    // A failed read leaves nothing worth reordering.
    if (read && swizzle)
        for (int y = 0; y < image.GetHeight(); ++y)
            SwizzleARGBToRGBA(image.GetRowPtr(y), image.GetWidth(), 1);
    RenderTexture::SetActive(nullptr);
    return read;
}

// With post-processing the destination needs room for the downsampled size: 64 x 32 with one
// downsample gives 32 x 16 texels, or 2048 bytes. Without it the full 64 x 32 texels are copied,
// 8192 bytes. On failure the destination is not written.
bool RenderGIAlbedo(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint8_t* destination, int32_t downsampleCount,
                    int32_t dilateCount, uint32_t flags, bool postProcess, const ChartIndexMap* chartMap, float albedoBoost)
{
    if (!HasGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    if (destination == nullptr || !ValidRenderSize(width, height, downsampleCount, postProcess))
        return false;
    // The destination holds four bytes a texel, whatever else the flags ask for.
    Image image(width, height, kARGB32Image, kMemTempAlloc);
    if (image.GetImageData() == nullptr || !RenderMetaPass(kMetaPassAlbedo, objects, count, flags, image, true, albedoBoost))
        return false;
    const std::vector<uint8_t> texels = PackedTexels<uint8_t>(image);
    // A negative dilate count is treated as none.
    if (postProcess)
        PostProcessAlbedo(texels.data(), width, height, downsampleCount, std::max(dilateCount, 0), destination, ChartsFor(chartMap, width, height));
    else
        std::memcpy(destination, texels.data(), texels.size());
    return true;
}

// Works like the albedo version, but each texel is four 16-bit half floats, so a 64 x 32 copy
// without post-processing takes 16384 bytes.
bool RenderGIEmission(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint16_t* destination, int32_t downsampleCount,
                      int32_t dilateCount, uint32_t flags, bool postProcess, const ChartIndexMap* chartMap, float albedoBoost)
{
    if (destination == nullptr || !ValidRenderSize(width, height, downsampleCount, postProcess))
        return false;
    // Emission is kept in half floats: without an emission output asked for there is
    // nothing to hand on, so nothing is rendered.
    if ((flags & (kMetaPassOutputRealtimeEmission | kMetaPassOutputBakedEmission)) == 0)
        return false;
    Image image(width, height, kRGBAHalfImage, kMemTempAlloc);
    // No swizzle is asked for, as this format already has its components in R G B A order.
    if (image.GetImageData() == nullptr || !RenderMetaPass(kMetaPassEmission, objects, count, flags, image, false, albedoBoost))
        return false;
    const std::vector<uint16_t> texels = PackedTexels<uint16_t>(image);
    if (postProcess)
        PostProcessEmission(texels.data(), width, height, downsampleCount, std::max(dilateCount, 0), destination, ChartsFor(chartMap, width, height));
    else
        std::memcpy(destination, texels.data(), texels.size() * sizeof(uint16_t));
    return true;
}

// Looked up at each render, so a changed setting applies to the next one. Without settings the
// boost is neutral at 1.
float DeviceGIMetaPass::AlbedoBoost()
{
    const GISettings* settings = m_Services.GetGISettings();
    return settings != nullptr ? settings->m_AlbedoBoost : 1.0f;
}

bool DeviceGIMetaPass::RenderAlbedo(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint8_t* destination, const ChartIndexMap* charts)
{
    // One downsample and one dilation. Width and height must therefore be even, or the call
    // returns false. The baked-UV flag is absent, so the other UV set is used.
    return RenderGIAlbedo(width, height, objects, count, destination, 1, 1, kMetaPassOutputAlbedo, true, charts, AlbedoBoost());
}

bool DeviceGIMetaPass::RenderEmission(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint16_t* destination, const ChartIndexMap* charts)
{
    // Asks for realtime emission only, so materials set to baked emission alone are left out and
    // add nothing to the result.
    return RenderGIEmission(width, height, objects, count, destination, 1, 1, kMetaPassOutputRealtimeEmission, true, charts, AlbedoBoost());
}
