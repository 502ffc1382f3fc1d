/*
 * Draws GI debug views on the current device: a texture with a border, a selection's lightmap UV
 * layout in wireframe, and a wire box. The Compute functions and GetDebugDecodeParameters only
 * calculate; the drawing functions turn their results into device calls. A draw first sets up a
 * cached debug material through one of the pass setters, which returns a vertex channel mask or a
 * negative value, and goes on only when the mask is not negative. Those materials and the device's
 * lightmap scale-offsets are shared between draws, so a pass has to be set right before the
 * geometry that uses it.
 */
#include "Runtime/GI/Enlighten/GIDebugViews.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Mesh/MeshDrawing.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

// Fits the texture to the screen at its own aspect when scale is above 0. With a scale of 0 or
// less the texture's size is taken as it is and the screen's size plays no part.
GIOverlayViewports ComputeGIOverlayViewports(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth, int32_t screenHeight, float scale)
{
    GIOverlayViewports result;
    result.scaled = scale > 0.0f;
    // An empty texture is caught before the aspect is computed, since both the aspect and the
    // width derived from it are divisions that need non-zero sizes.
    if (result.scaled && (textureWidth <= 0 || textureHeight <= 0))
    {
        result.width = 0;
        result.height = 0;
    }
    else if (result.scaled)
    {
        // Ten pixels are kept free on each axis before scaling. At scale 1 a 1024 x 768 screen
        // gives floor(1014.5) = 1014 by floor(758.5) = 758.
        const float availableHeight = std::floor((float(screenHeight) - 10.0f + 0.5f) * scale);
        const float availableWidth = std::floor((float(screenWidth) - 10.0f + 0.5f) * scale);
        const float aspect = float(textureHeight) / float(textureWidth);
        // The height is settled first, from whichever axis limits it. A 256 x 64 texture has
        // aspect 0.25, so the width allows floor(253.5) = 253, which is below 758 and wins. A
        // screen smaller than the margin makes the available sizes negative, and the clamp turns
        // that into 0.
        const float height = std::max(0.0f, std::min(std::floor(aspect * availableWidth), availableHeight));
        // The width follows from the rounded height, so the aspect holds to within a pixel: 253 /
        // 0.25 = 1012, not the 1014 available.
        const float width = std::floor(height / aspect);
        // Both are bounded by the screen size, so they fit an int32.
        result.height = int32_t(height);
        // The cap also leaves room for the + 2 added to the border's size below.
        result.width = int32_t(std::min(width, float(INT32_MAX / 2)));
    }
    else
    {
        result.width = textureWidth;
        result.height = textureHeight;
    }
    // The border starts one pixel before the texture and is two pixels larger, so one pixel shows
    // on each side once the texture is drawn over it.
    const int32_t border[4] = {4, 4, result.width + 2, result.height + 2};
    const int32_t texture[4] = {5, 5, result.width, result.height};
    std::copy(border, border + 4, result.border);
    std::copy(texture, texture + 4, result.texture);
    return result;
}

// Types 5, 6 and 8 to 14 count as baked; 7 and any other number take the realtime path. The
// texture pass and both UV layout functions decide through this switch, so a new type added here
// changes the texture and the layout over it together.
bool IsBakedGITextureType(int32_t type)
{
    switch (type)
    {
        case 5:
        case 6:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14: return true;
        default: return false;
    }
}

// Chooses how a texture type is shown. SetTextureUVPass copies the result into the material's
// properties.
GIDebugDecode GetDebugDecodeParameters(int32_t type, const Vector4f& bakedDecode, bool deviceSamplesRGB9e5, bool gammaColorSpace)
{
    GIDebugDecode result;
    result.staticUV = IsBakedGITextureType(type);
    // Baked lightmaps take the caller's decode values as they are and return early, so the fixed
    // values and the colour space below don't touch them.
    if (type == kGITextureBaked)
    {
        result.decode = bakedDecode;
        result.convertToLinear = false;
        return result;
    }
    result.decode = Vector4f(-1.0f, 1.0f, 0.0f, 0.0f);
    // Only irradiance depends on the device's format support: without it x becomes 5, and the
    // other three components keep their values.
    if (type == kGITextureIrradiance && !deviceSamplesRGB9e5)
        result.decode.x = 5.0f;
    // Two conditions have to meet: an emissive or irradiance texture, and a gamma colour space. In
    // another colour space the same texture is left unconverted.
    result.convertToLinear = (type == kGITextureEmissive || type == kGITextureIrradiance) && gammaColorSpace;
    return result;
}

namespace
{
// Blue serves both the wire box and a UV layout that is not highlighted.
const ColorRGBAf kBoxBlue(0.2f, 111.0f / 255.0f, 244.0f / 255.0f, 95.0f / 255.0f);
const ColorRGBAf kHighlightYellow(250.0f / 255.0f, 250.0f / 255.0f, 0.0f, 95.0f / 255.0f);

const ColorRGBAf kBorderWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kBorderOrange(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f);

// Made once from the shader when it can first be found; looked up again until then. The
// cached ID is trusted only while it still names a material of that shader, since
// instance IDs are reused once the object model restarts.
Material* DebugMaterial(PPtr<Material>& cache, const char* shaderName)
{
    // The cast gives null if the ID now belongs to an object of another type, and the name check
    // below turns down a material of another shader. In both cases a new material is made and
    // replaces the cached ID.
    Material* cached = cache.GetInstanceID() != 0 ? dynamic_cast<Material*>(Object::IDToPointer(cache.GetInstanceID())) : nullptr;
    if (cached != nullptr && cached->GetShader() != nullptr && std::strcmp(cached->GetShader()->GetName(), shaderName) == 0)
        return cached;
    // Without a mapper or the shader the cache is left alone and null is returned, so a later call
    // can still succeed once the shader is there.
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    // A failed creation stores ID 0, which the test at the top treats as nothing cached.
    cache = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
    return material;
}

Material* UnlitColorMaterial()
{
    // Each of these three functions has a cache of its own. Sharing one would make the shader name
    // check fail whenever the draws alternate, and a new material would be created each time.
    static PPtr<Material> s_Material;
    return DebugMaterial(s_Material, "Unlit/Color");
}

Material* TextureUVMaterial()
{
    static PPtr<Material> s_Material;
    return DebugMaterial(s_Material, "Hidden/GIDebug/TextureUV");
}

Material* UV1sAsPositionsMaterial()
{
    static PPtr<Material> s_Material;
    return DebugMaterial(s_Material, "Hidden/GIDebug/UV1sAsPositions");
}

// The scale-offset of the renderer's (or terrain's) realtime lightmap UVs inside its
// system, from the active scene mapping; false without a record.
bool RealtimeScaleOffsetInSystem(int32_t instanceID, Vector4f& st)
{
    // When there is no record st is not written, so a caller can fill it with a fallback first and
    // ignore the result, as both UV layout functions do.
    LightmapSettingsManager* lightmaps = GetLightmapSettingsManager();
    const EnlightenRendererInformation* record = lightmaps != nullptr ? lightmaps->GetEnlightenSceneMapping().GetRendererInfo(instanceID) : nullptr;
    if (record == nullptr)
        return false;
    const float* v = record->dynamicLightmapSTInSystem;
    st = Vector4f(v[0], v[1], v[2], v[3]);
    return true;
}

// Runs the draws in wireframe and puts the device's flag back as it was.
template<typename Draw>
void DrawInWireframe(Draw draw)
{
    GfxDevice& device = GetGfxDevice();
    // The earlier flag is read before it is changed, so a caller already drawing in wireframe
    // stays in it afterwards.
    const bool saved = device.GetWireframe();
    device.SetWireframe(true);
    draw(device);
    device.SetWireframe(saved);
}

// Looked up at each use rather than kept: these draws are rare, and a kept ID would
// outlive a restart of the property names.
int32_t PropertyID(const char* name) { return GetPropertyNameID(name); }

// The result is 64 bits wide so that a 32-bit channel mask fits beside -1. A mask of 0 is a
// success, so callers must compare with 0 by sign and not test for truth.
int64_t ApplyFirstPass(Material& material)
{
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (context == nullptr)
        return -1;
    const uint32_t channels = material.SetPass(0, *context, 0);
    // All bits set is the value taken as failure; a mask with just its top bit set still comes out
    // positive.
    return channels == 0xFFFFFFFFu ? -1 : int64_t(channels);
}

// The unit square as one quad, each corner also its texture coordinate on every unit.
void DrawUnitQuad(GfxDevice& device, int64_t channels)
{
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Callers pass a mask they have already found not to be negative, so the narrowing to int does
    // not meet the -1.
    device.ImmediateBegin(kPrimitiveQuads, int(channels));
    for (const auto& corner : kCorners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}
}

// Overwrites the values in place and does not save the earlier ones. Each pass setter that depends
// on them calls this again with its own st.
void SetLightmapSTOverride(const Vector4f& st)
{
    if (!HasGfxDevice())
        return;
    BuiltinShaderParams& params = GetGfxDevice().GetBuiltinParams();
    for (const char* name : {"nuvro_LightmapST", "nuvro_DynamicLightmapST"})
    {
        int index = -1;
        // A name the device doesn't know is skipped, and the other one is still written.
        if (!FindBuiltinVectorParam(name, &index) || index < 0)
            continue;
        float* v = params.vectors[index];
        v[0] = st.x, v[1] = st.y, v[2] = st.z, v[3] = st.w;
    }
    // Writing through the vectors pointer bypasses any setter, so the change has to be flagged by
    // hand.
    params.changed = true;
}

int64_t SetUV1sAsPositionsPass(const ColorRGBAf& colour, const Vector4f& lightmapST, bool realtimeUVs)
{
    Material* material = UV1sAsPositionsMaterial();
    if (material == nullptr)
        return -1;
    // The material is reused between calls, so both properties are written each time; one left out
    // would keep the value of the previous draw.
    material->SetColor(PropertyID("_Color"), colour);
    material->SetFloat(PropertyID("_StaticUV1"), realtimeUVs ? 0.0f : 1.0f);
    // The scale-offset goes in before the pass is applied, so that it is in place when SetPass
    // runs.
    SetLightmapSTOverride(lightmapST);
    return ApplyFirstPass(*material);
}

void DrawRendererUVLayout(int32_t textureType, MeshRenderer& renderer, bool highlight)
{
    if (!HasGfxDevice())
        return;
    const bool staticUV = IsBakedGITextureType(textureType);
    // The identity scale-offset is the fallback: it stays for a realtime type without a scene
    // mapping record and for a baked type on a statically batched renderer.
    Vector4f st(1.0f, 1.0f, 0.0f, 0.0f);
    const RendererData& data = renderer.GetRendererData();
    if (!staticUV)
        RealtimeScaleOffsetInSystem(renderer.GetInstanceID(), st);
    else if (!renderer.IsStaticBatched())
        st = Vector4f(data.lightmapTilingOffset[0], data.lightmapTilingOffset[1], data.lightmapTilingOffset[2], data.lightmapTilingOffset[3]);
    const int64_t channels = SetUV1sAsPositionsPass(highlight ? kHighlightYellow : kBoxBlue, st, !staticUV);
    if (channels < 0)
        return;
    // The renderer alone in a queue of its own, drawn slot by slot as the render loops
    // draw its node; the queue gives back what the node holds when it goes.
    RenderNodeQueue queue;
    queue.nodes.resize(1);
    // The scratch buffer takes its pages from the queue's allocator. Being declared after the
    // queue it is destroyed before it, and that order has to stay.
    PagedScratchBuffer scratch(queue.pageAllocator);
    scratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
    RenderNodePrepareContext context;
    context.scratch = &scratch;
    if (renderer.AddAsRenderNode(queue.nodes.data(), context) != 0)
        return;
    // Raised only after the renderer has filled the node, so the early return above does not count
    // an unfilled one.
    queue.filledCount = 1;
    const RenderNode& node = queue.nodes[0];
    if (node.draw == nullptr)
        return;
    DrawInWireframe([&](GfxDevice& device) {
        // The world matrix stays at the node's after this function; DrawGITextureOverlay puts the
        // earlier one back.
        device.SetWorldMatrix(node.localToWorld);
        // The sub-mesh comes from the slot and is not the slot's number: a renderer batched with
        // two sub-meshes from sub-mesh 2 draws 2, 3, 3 for three slots.
        for (uint32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
            node.draw(queue, 0, uint32_t(channels), int(data.SubMeshOfSlot(slot)));
    });
}

void DrawTerrainUVLayout(int32_t textureType, Object& terrain, bool highlight)
{
    ITerrainManager* terrains = GetITerrainManager();
    if (!HasGfxDevice() || terrains == nullptr)
        return;
    const bool staticUV = IsBakedGITextureType(textureType);
    // Scale 1 and offset 0 hold unless the terrain manager writes other values.
    float values[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    if (staticUV)
        terrains->GetBakedLightmapScaleOffset(terrain.GetInstanceID(), values);
    else
        terrains->GetRealtimeLightmapScaleOffset(terrain.GetInstanceID(), values);
    Vector4f st(values[0], values[1], values[2], values[3]);
    // For realtime types a record in the scene mapping takes precedence over the terrain manager's
    // values, which remain in st when there is none.
    if (!staticUV)
        RealtimeScaleOffsetInSystem(terrain.GetInstanceID(), st);
    const int64_t channels = SetUV1sAsPositionsPass(highlight ? kHighlightYellow : kBoxBlue, st, !staticUV);
    // The mesh is asked for only once the pass is applied, so a missing material and a missing
    // mesh both end at the check below.
    Mesh* mesh = channels >= 0 ? terrains->GetTerrainGIMesh(terrain.GetInstanceID()) : nullptr;
    if (mesh == nullptr)
        return;
    DrawInWireframe([&](GfxDevice&) { DrawMeshSubset(uint32_t(channels), *mesh, 0, nullptr); });
}

int64_t SetTextureUVPass(const Texture& texture, int32_t textureType, const Vector4f& lightmapST, const Vector4f& decodeValues, float exposure)
{
    Material* material = TextureUVMaterial();
    if (material == nullptr)
        return -1;
    const bool deviceSamplesRGB9e5 = GetGraphicsCaps().IsFormatSupported(GraphicsFormat(73), kUsageSample, 0);
    // Any colour space value other than 1 is treated as gamma.
    const GIDebugDecode decode = GetDebugDecodeParameters(textureType, decodeValues, deviceSamplesRGB9e5, GetActiveColorSpace() != 1);
    // This replaces whatever scale-offset an earlier draw left in the device, and the UV layout
    // pass replaces it in turn. The texture's quad must therefore be drawn before a layout pass is
    // set.
    SetLightmapSTOverride(lightmapST);
    material->SetTexture(PropertyID("_MainTex"), texture.GetInstanceID());
    material->SetFloat(PropertyID("_StaticUV1"), decode.staticUV ? 1.0f : 0.0f);
    material->SetVector(PropertyID("_Decode_HDR"), decode.decode);
    material->SetFloat(PropertyID("_ConvertToLinearSpace"), decode.convertToLinear ? 1.0f : 0.0f);
    material->SetFloat(PropertyID("_Exposure"), exposure);
    return ApplyFirstPass(*material);
}

// Draws back to front: border, texture, then the selection's layout, each over the one before.
bool DrawGITextureOverlay(const Texture* texture, float scale, int32_t textureType, int32_t screenWidth, int32_t screenHeight, const Vector4f& bakedDecode,
                          Object* target)
{
    if (texture == nullptr || !HasGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Everything the overlay changes is put back as it was, viewport first.
    const RectInt savedViewport = device.GetViewport();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    const GIOverlayViewports view = ComputeGIOverlayViewports(texture->GetDataWidth(), texture->GetDataHeight(), screenWidth, screenHeight, scale);
    Matrix4x4f projection;
    // The projection spans 0 to 1 on both axes. With identity view and world matrices the unit
    // quad then fills the current viewport, so the viewport alone decides where it lands.
    projection.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));

    const int64_t borderChannels = SetUnlitColorPass(view.scaled ? kBorderWhite : kBorderOrange);
    if (borderChannels >= 0)
    {
        device.SetViewport(RectInt{view.border[0], view.border[1], view.border[2], view.border[3]});
        DrawUnitQuad(device, borderChannels);
    }
    // The identity scale-offset shows the whole texture, not the part belonging to one object.
    const int64_t textureChannels = SetTextureUVPass(*texture, textureType, Vector4f(1.0f, 1.0f, 0.0f, 0.0f), bakedDecode, 0.0f);
    if (textureChannels >= 0)
    {
        device.SetViewport(RectInt{view.texture[0], view.texture[1], view.texture[2], view.texture[3]});
        DrawUnitQuad(device, textureChannels);
    }
    // The selection's UV layout over the scaled texture, in the texture's viewport.
    if (borderChannels >= 0 && textureChannels >= 0 && view.scaled && target != nullptr)
    {
        // A mesh renderer is recognised by its type. Any other component counts as a terrain only
        // if the terrain manager has a GI mesh for its ID, so other targets get no layout.
        ITerrainManager* terrains = GetITerrainManager();
        if (target->IsDerivedFrom(MeshRenderer::GetTypeStatic()))
            DrawRendererUVLayout(textureType, *static_cast<MeshRenderer*>(target), true);
        else if (terrains != nullptr && target->IsDerivedFrom(Nuvro::Component::GetTypeStatic()) && terrains->GetTerrainGIMesh(target->GetInstanceID()) != nullptr)
            DrawTerrainUVLayout(textureType, *target, true);
    }

    device.SetViewport(savedViewport);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    return borderChannels >= 0 && textureChannels >= 0;
}

// Works in the space of the bounds it is given. An axis with zero extent stays flat, since the
// growth is a factor and not a fixed distance.
GIWireBoxBatches ComputeGIWireBox(const AABB& bounds)
{
    const Vector3f grown = bounds.m_Extent * 1.01f;
    const Vector3f low = bounds.m_Center - grown;
    const Vector3f high = bounds.m_Center + grown;
    GIWireBoxBatches box;
    // Read together, the two tables walk round the face: (low, low), (high, low), (high, high),
    // (low, high). Neighbouring corners differ on one axis only, so no line crosses the face
    // diagonally.
    const float xs[4] = {low.x, high.x, high.x, low.x};
    const float zs[4] = {low.z, low.z, high.z, high.z};
    // The index wraps at 4, so the fifth point repeats the first and closes the loop.
    for (int i = 0; i < 5; ++i)
    {
        box.bottom[i] = Vector3f(xs[i % 4], low.y, zs[i % 4]);
        box.top[i] = Vector3f(xs[i % 4], high.y, zs[i % 4]);
    }
    for (int i = 0; i < 4; ++i)
    {
        box.edges[i][0] = Vector3f(xs[i], low.y, zs[i]);
        box.edges[i][1] = Vector3f(xs[i], high.y, zs[i]);
    }
    return box;
}

int64_t SetUnlitColorPass(const ColorRGBAf& colour)
{
    Material* material = UnlitColorMaterial();
    if (material == nullptr)
        return -1;
    material->SetColor(PropertyID("_Color"), colour);
    return ApplyFirstPass(*material);
}

void DrawWireBox(const AABB& bounds)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f saved = device.GetWorldMatrix();
    // The corners are already in world space, so a world matrix left by an earlier draw would move
    // them a second time.
    device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    if (SetUnlitColorPass(kBoxBlue) < 0)
    {
        device.SetWorldMatrix(saved);
        return;
    }
    const GIWireBoxBatches box = ComputeGIWireBox(bounds);
    auto batch = [&device](const Vector3f* points, int count) {
        device.ImmediateBegin(kPrimitiveLines, 0);
        for (int i = 0; i < count; ++i)
            device.ImmediateVertex(points[i].x, points[i].y, points[i].z);
        device.ImmediateEnd();
    };
    batch(box.bottom, 5);
    batch(box.top, 5);
    for (const auto& edge : box.edges)
        batch(edge, 2);
    device.SetWorldMatrix(saved);
}

void DrawGIOverlayForTarget(Texture2D& texture, Object& target, int32_t textureType)
{
    // A mesh renderer shows its world box, a terrain its bounds around its position.
    if (target.GetTypeInfo() == MeshRenderer::GetTypeStatic())
        DrawWireBox(static_cast<const BaseRenderer&>(static_cast<MeshRenderer&>(target)).GetWorldAABB());
    else if (target.IsDerivedFrom(Nuvro::Component::GetTypeStatic()))
    {
        GameObject* gameObject = static_cast<Nuvro::Component&>(target).GetGameObject();
        ITerrainManager* terrains = GetITerrainManager();
        AABB bounds;
        // The bounds are looked up by the game object's ID, while the GI mesh and scale-offsets
        // are looked up by the component's own.
        if (gameObject != nullptr && terrains != nullptr && terrains->GetTerrainBounds(gameObject->GetInstanceID(), bounds))
        {
            // Only the position is added; the object's rotation and scale do not affect the box.
            // Without a transform the bounds are used as they came.
            if (Transform* transform = gameObject->QueryComponent<Transform>())
                bounds.m_Center += transform->GetPosition();
            DrawWireBox(bounds);
        }
    }
    ScreenManager* screen = GetScreenManagerPtr();
    const LightmapSettingsManager* lightmaps = GetLightmapSettingsManager();
    const Vector4f decode = lightmaps != nullptr ? lightmaps->GetLightmapDecodeValues() : Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // Without a screen manager the size is 0 x 0, which the viewport computation clamps to an
    // empty texture area. A target that is neither renderer nor terrain still gets the texture,
    // without box or layout.
    DrawGITextureOverlay(&texture, 1.0f, textureType, screen != nullptr ? screen->GetWidth() : 0, screen != nullptr ? screen->GetHeight() : 0, decode, &target);
}
