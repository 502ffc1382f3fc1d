/*
 * Turns a cascaded shadow map into constants that shaders read and into a screen-sized mask
 * texture. The cascade matrices, split ranges and spheres go straight into the graphics device's
 * built-in parameters, while keywords go into the caller's pass context. The mask code takes its
 * material from the graphics settings and its target from the temporary buffer pool, then draws a
 * full-screen quad whose corners carry view-space rays. It does not write the cascade constants
 * itself, so a caller sets them first, with the same context. It leaves the context's keywords
 * changed: first set for the collecting pass, then for the lighting that samples the mask.
 */
#include "Runtime/Graphics/Shadows/ScreenSpaceShadows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferEventLists.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Instance ID of the collection material, kept between calls and resolved to an object anew for
// each mask; 0 means there is none yet.
int32_t s_ScreenSpaceShadowMaterial = 0;

constexpr const char* kDisabledMessage = "Screenspace cascaded shadow map support is disabled in graphics settings";
// Indices into the light's command buffer lists, run by RunMaskEvent just before and after the
// mask is drawn.
constexpr int kEventBeforeScreenMask = 2;
constexpr int kEventAfterScreenMask = 3;

// Gives -1 for a name the built-in table does not know; the writers skip such a slot. MatrixSlot
// follows the same rule for matrices.
int VectorSlot(const char* name)
{
    int index = -1;
    return FindBuiltinVectorParam(name, &index) ? index : -1;
}

int MatrixSlot(const char* name)
{
    int index = -1;
    return FindBuiltinCameraMatrixParam(name, &index) ? index : -1;
}

// Copies four floats starting at x, so it relies on x, y, z and w lying next to each other. The
// changed flag has to accompany each direct write, because the copy itself tells the device
// nothing.
void WriteBuiltinVector(BuiltinShaderParams& builtins, int slot, const Vector4f& value)
{
    if (slot < 0)
        return;
    std::memcpy(builtins.vectors[slot], &value.x, sizeof(float) * 4);
    builtins.changed = true;
}

// A light without lists, or with no buffers for this event, returns before an execution context is
// built.
void RunMaskEvent(const SharedLightData* light, GfxDevice& device, int event)
{
    const CommandBufferEventLists* lists = light != nullptr ? light->commandBuffers.lists : nullptr;
    if (lists == nullptr || lists->GetBuffers(event).empty())
        return;
    CommandBufferExecutionContext context;
    context.device = &device;
    lists->ExecuteCommandBuffers(event, 0xFFFFFFFFu, context);
}

// Corner order (0,0), (1,0), (1,1), (0,1). The ray function and the quad loop index both tables
// with the same c, so ray c always lands on vertex c; reordering one use alone would twist the
// mask.
constexpr float kCornersX[4] = {0, 1, 1, 0};
constexpr float kCornersY[4] = {0, 0, 1, 1};

// The view-space point of clip position (x, y, z) through the inverse projection,
// with z pointing away from the camera; zero when w vanishes.
Vector3f UnprojectCorner(const Matrix4x4f& inverseProjection, float x, float y, float z)
{
    const Matrix4x4f& m = inverseProjection;
    const float px = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 2) * z + m.Get(0, 3);
    const float py = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 2) * z + m.Get(1, 3);
    const float pz = m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 2) * z + m.Get(2, 3);
    const float w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 2) * z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, 0);
    return Vector3f(px / w, py / w, -pz / w);
}

// p scaled along its own direction until its z reaches `depth` (zero stays zero).
Vector3f ScaleToDepth(const Vector3f& p, float depth)
{
    // For example, p = (1, 0.5, 2) with depth 10 gives a scale of 5 and the result (5, 2.5, 10).
    const float scale = p.z != 0.0f ? depth / p.z : 0.0f;
    return p * scale;
}

// The mask's size: the eye texture's over the camera's viewport when the camera renders
// into the VR device's eye textures (rounded half up), else the camera's pixel viewport.
void SizeMaskTexture(const ScreenSpaceShadowRequest& request, RenderTextureDesc& desc)
{
    IVRDevice* vr = request.stereoToEyeTextures ? GetIVRDevice() : nullptr;
    if (vr == nullptr)
    {
        // The lower bound of 1 keeps a viewport thinner than a pixel from asking for an empty
        // texture.
        desc.width = std::max(1, int(request.camera->viewportPixelWidth));
        desc.height = std::max(1, int(request.camera->viewportPixelHeight));
        return;
    }
    const VREyeTextureDesc eye = vr->GetEyeTextureDesc();
    // For example, half of an eye texture 1513 wide is 756.5, which becomes 757.
    desc.width = std::max(1, int(std::floor(request.viewport.width * float(eye.width) + 0.5f)));
    desc.height = std::max(1, int(std::floor(request.viewport.height * float(eye.height) + 0.5f)));
    // The dimension word of the eye-texture description; one slice per eye for an array.
    if (eye.words[2] == kTexDim2DArray)
    {
        // RenderScreenSpaceShadowMask looks at this dimension again when it binds the target.
        desc.dimension = kTexDim2DArray;
        desc.volumeDepth = 2;
    }
}
} // namespace

void SetCascadedShadowConstants(const Matrix4x4f worldToShadow[4], int cascadeCount, const float splitDistances[5], const Vector4f splitSpheres[4],
                                ShaderPassContext& passContext)
{
    BuiltinShaderParams& builtins = GetGfxDevice().GetBuiltinParams();
    const char* const matrices[3] = {"nuvro_WorldToShadow1", "nuvro_WorldToShadow2", "nuvro_WorldToShadow3"};
    // Matrices 1 to 3 only: worldToShadow[0] is not written here and serves below just for its
    // length.
    for (int i = 0; i < 3; ++i)
        if (const int slot = MatrixSlot(matrices[i]); slot >= 0)
        {
            builtins.matrices[slot] = worldToShadow[i + 1];
            builtins.changed = true;
        }
    // The two vectors are the same five borders shifted by one, so cascade k spans
    // splitDistances[k] to splitDistances[k + 1]. Borders 0, 10, 25, 50, 100 give near (0, 10, 25,
    // 50) and far (10, 25, 50, 100).
    WriteBuiltinVector(builtins, VectorSlot("_LightSplitsNear"), Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    WriteBuiltinVector(builtins, VectorSlot("_LightSplitsFar"), Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    const char* const spheres[4] = {"nuvro_ShadowSplitSpheres0", "nuvro_ShadowSplitSpheres1", "nuvro_ShadowSplitSpheres2", "nuvro_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        WriteBuiltinVector(builtins, VectorSlot(spheres[i]), splitSpheres[i]);
    // Each sphere's w is passed on unchanged, so it must already hold the squared radius.
    WriteBuiltinVector(builtins, VectorSlot("nuvro_ShadowSplitSqRadii"), Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    float lengths[4];
    // The small addend keeps the divisions below finite when an unused cascade has a zero matrix.
    for (int i = 0; i < 4; ++i)
        lengths[i] = Magnitude(worldToShadow[i].GetAxis(0)) + 0.000001f;
    // With first columns of length 0.1 for cascade 0 and 0.05 for cascade 1, the second component
    // is about 2: cascade 1 covers twice the width per unit of its map.
    WriteBuiltinVector(builtins, VectorSlot("nuvro_ShadowCascadeScales"), Vector4f(1.0f, lengths[0] / lengths[1], lengths[0] / lengths[2], lengths[0] / lengths[3]));
    // Both branches write the keyword, so a value left in the context by an earlier light cannot
    // linger.
    if (cascadeCount < 2)
        passContext.keywords.Enable(kKeywordShadowsSingleCascade);
    else
        passContext.keywords.Disable(kKeywordShadowsSingleCascade);
}

// There are three ways to the rays: from the field of view for a stereo camera with an ordinary
// projection, from the eye's own inverse projection for a stereo camera with an explicit one, and
// from the camera record's inverse projection for mono.
void ComputeScreenSpaceShadowRays(const ScreenSpaceShadowRequest& request, int eye, Vector3f rays[4])
{
    const ShadowCullData& camera = *request.camera;
    const float depth = request.farDistance > 0.0f ? request.farDistance : camera.cameraFar;
    if (camera.isStereo != 0 && !request.explicitProjection)
    {
        // The factors reduce to half the field of view in radians. For 60 degrees that is 0.5236,
        // whose tangent is 0.577; at depth 100 the half height is 57.7, and an aspect of 1.5 makes
        // the half width 86.6. Both eyes get these same symmetric rays.
        const double t = std::tan(double(camera.fieldOfView) / 360.0 * 2.0 * 3.1415927 * 0.5);
        const float h = float(double(depth) * t);
        const float w = h * camera.aspect;
        rays[0] = Vector3f(-w, -h, depth);
        rays[1] = Vector3f(w, -h, depth);
        rays[2] = Vector3f(w, h, depth);
        rays[3] = Vector3f(-w, h, depth);
        return;
    }
    if (camera.isStereo != 0)
    {
        Matrix4x4f inverse;
        // Any eye value other than 1 reads the first projection, so the index stays inside the
        // array.
        Matrix4x4f::InvertGeneral(request.stereoProjection[eye == 1 ? 1 : 0], inverse);
        // With a perspective projection the clip depth 0.95 only picks a point on the corner's
        // ray; scaling to depth removes that choice from the result.
        for (int c = 0; c < 4; ++c)
            rays[c] = ScaleToDepth(UnprojectCorner(inverse, 2.0f * kCornersX[c] - 1.0f, 2.0f * kCornersY[c] - 1.0f, 0.95f), depth);
        return;
    }
    // Mono: the viewport corner at view depth `depth`, in the camera's view space.
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(camera.projection, inverse);
    for (int c = 0; c < 4; ++c)
    {
        const Vector3f p = UnprojectCorner(inverse, 2.0f * kCornersX[c] - 1.0f, 2.0f * kCornersY[c] - 1.0f, 1.0f);
        // A corner without a usable z, including one whose w vanished, becomes a ray straight
        // ahead rather than a zero vector.
        rays[c] = p.z != 0.0f ? ScaleToDepth(p, depth) : Vector3f(0, 0, depth);
    }
}

RenderTexture* RenderScreenSpaceShadowMask(const ScreenSpaceShadowRequest& request, ShaderPassContext& passContext)
{
    GraphicsSettings* settings = GetGraphicsSettings();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    Material* material = nullptr;
    if (settings != nullptr)
    {
        const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
        if (entry.m_Mode != 0)
        {
            settings->PrepareBuiltinShaderMaterial(entry, s_ScreenSpaceShadowMaterial, 1);
            // The material can only come from queries, so a non-null material also proves queries
            // non-null; the unguarded calls further down depend on that.
            if (queries != nullptr && s_ScreenSpaceShadowMaterial != 0)
                material = queries->AsMaterial(Object::IDToPointer(s_ScreenSpaceShadowMaterial));
        }
    }
    RenderBufferManager* pool = GetRenderBufferManager();
    if (material == nullptr || request.camera == nullptr || pool == nullptr)
    {
        // Only a missing material is reported; a missing camera record or pool returns null
        // silently.
        if (material == nullptr)
            LogMessageOnce(kDisabledMessage, kLogModeWarning, 0);
        return nullptr;
    }
    // Keywords for the collecting pass, set before ApplyPass receives the context. The soft
    // keyword is off even for soft shadows, because softness is chosen here by the material pass.
    ShaderKeywordSet& keywords = passContext.keywords;
    keywords.Enable(kKeywordShadowsDepth);
    keywords.Disable(kKeywordShadowsScreen);
    keywords.Disable(kKeywordShadowsCube);
    keywords.Disable(kKeywordShadowsSoft);
    if (request.shadowType != 0 && request.shadowProjection == 1)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        keywords.Disable(kKeywordShadowsSplitSpheres);

    const ShadowCullData& camera = *request.camera;
    RenderTextureDesc desc;
    SizeMaskTexture(request, desc);
    desc.depthFormat = 0;
    desc.colorFormat = 0;
    desc.flags = request.allowDynamicResolution ? uint32_t(kRTFlagDynamicScale) : 0u;
    RenderTexture* mask = pool->GetTempBuffer(desc);
    if (mask == nullptr)
        return nullptr;
    mask->SetName("Screenspace ShadowMap");
    GfxDevice& device = GetGfxDevice();
    // An array mask is bound with slice -1 instead of 0, so that the pass is not tied to the first
    // eye's slice.
    RenderTexture::SetActive(mask, 0, -1, desc.dimension == kTexDim2DArray ? -1 : 0, request.renderTargetFlags);
    device.Clear(kGfxClearColor, ColorRGBAf(1, 0, 1, 0), 1.0f, 0);
    LoadOrthoMatrices(device, -1.0f, 100.0f);

    static const int32_t s_ShadowMapTexture = GetPropertyNameID("_ShadowMapTexture");
    // Bound before ApplyPass, which is given these properties along with the keywords.
    if (request.shadowMap != nullptr)
        passContext.properties.SetTextureWithID(s_ShadowMapTexture, request.shadowMap->GetTextureID().m_ID, 2, 0);
    RunMaskEvent(request.light, device, kEventBeforeScreenMask);

    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softWanted = request.shadowType == 2 && SoftShadowsAllowed(quality != nullptr ? &quality->GetCurrent() : nullptr);
    const Matrix4x4f& projection = camera.projection;
    // Tests whether an explicit projection has a bottom row other than (0, 0, 0, 1). An
    // orthographic matrix has exactly that row and gives false; a usual perspective one has (0, 0,
    // -1, 0) and gives true, which asks for a pass that inverts the projection in the pixel
    // shader.
    const bool inverseProjection = request.explicitProjection && !(projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                                                                   projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f);
    int found = -1;
    // The special soft pass is tried first and plain PCF_SOFT only if it is absent. Hard shadows
    // without the inverse need no search and keep -1.
    if (softWanted)
    {
        if (inverseProjection)
            found = queries->FindPassWithTagValue(*material, "ShadowmapFilter", "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS");
        if (found < 0)
            found = queries->FindPassWithTagValue(*material, "ShadowmapFilter", "PCF_SOFT");
    }
    else if (inverseProjection)
        found = queries->FindPassWithTagValue(*material, "ShadowmapFilter", "HardShadow_FORCE_INV_PROJECTION_IN_PS");
    // Not found (-1) falls back to pass 0, the default hard pass. If PCF_SOFT sits at index 2,
    // pass 2 is used.
    const int pass = found >= 1 ? found : 0;
    queries->ApplyPass(*material, pass, passContext);

    // The loop below overwrites both eyes' matrices with the quad's, so they are saved here and
    // restored once the quads are drawn.
    device.SaveStereoMatrices();
    const int rememberedEye = device.GetStereoActiveEye();
    const int stereoMode = device.GetSinglePassStereo();
    const int eyes = stereoMode != 0 ? 2 : 1;
    Vector3f rays[2][4];
    // rays[1] is filled only when a stereo mode is on, and the quad loop reads it only in those
    // modes.
    for (int eye = 0; eye < eyes; ++eye)
    {
        ComputeScreenSpaceShadowRays(request, eye, rays[eye]);
        if (stereoMode != 0)
        {
            Matrix4x4f ortho;
            ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
            device.SetStereoMatrix(eye, kStereoMatrixProjection, ortho);
            device.SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f::identity);
        }
    }
    device.SetWorldMatrix(Matrix4x4f::identity);
    // Mode 1 draws one quad per eye; the other modes draw a single quad.
    const int quads = stereoMode == 1 ? 2 : 1;
    for (int j = 0; j < quads; ++j)
    {
        if (stereoMode == 1)
            device.SetStereoActiveEye(1 << j);
        // In mode 1 each eye reads its own half of the texture across: for the second quad, corner
        // x of 0 and 1 maps to 0.5 and 1.
        const float offset = stereoMode == 1 ? 0.5f * float(j) : 0.0f;
        const float scale = stereoMode == 1 ? 0.5f : 1.0f;
        device.ImmediateBegin(kPrimitiveQuads, 0);
        for (int c = 0; c < 4; ++c)
        {
            const Vector3f& ray = rays[j][c];
            device.ImmediateTexCoord(0, offset + scale * kCornersX[c], kCornersY[c], 0.0f);
            device.ImmediateTexCoord(1, ray.x, ray.y, ray.z);
            // Modes 2 and 3 cover both eyes with one quad, so the second eye's rays travel beside
            // the first eye's in an extra coordinate set.
            if (stereoMode == 2 || stereoMode == 3)
                device.ImmediateTexCoord(2, rays[1][c].x, rays[1][c].y, rays[1][c].z);
            device.ImmediateVertex(kCornersX[c], kCornersY[c], 0.1f);
        }
        device.ImmediateEnd();
    }
    if (stereoMode == 1)
        device.SetStereoActiveEye(rememberedEye);
    device.RestoreStereoMatrices();

    // From here the keywords describe the lighting that follows: screen shadows on and depth
    // shadows off make it sample the mask instead of the cascades.
    if (request.shadowType == 2)
        keywords.Enable(kKeywordShadowsSoft);
    else
        keywords.Disable(kKeywordShadowsSoft);
    if (request.shadowProjection == 1 && request.shadowType != 0)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        keywords.Disable(kKeywordShadowsSplitSpheres);
    keywords.Disable(kKeywordShadowsDepth);
    keywords.Disable(kKeywordShadowsCube);
    keywords.Enable(kKeywordShadowsScreen);
    RunMaskEvent(request.light, device, kEventAfterScreenMask);
    return mask;
}

// Only forgets the ID and does not destroy the material; the next mask prepares the slot again
// from 0.
void ResetScreenSpaceShadowMaterial() { s_ScreenSpaceShadowMaterial = 0; }
