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
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferEventLists.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
int32_t s_ScreenSpaceShadowMaterial = 0;

constexpr const char* kDisabledMessage = "Screenspace cascaded shadow map support is disabled in graphics settings";
constexpr int kEventBeforeScreenMask = 2;
constexpr int kEventAfterScreenMask = 3;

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

void WriteBuiltinVector(BuiltinShaderParams& builtins, int slot, const Vector4f& value)
{
    if (slot < 0)
        return;
    std::memcpy(builtins.vectors[slot], &value.x, sizeof(float) * 4);
    builtins.changed = true;
}

void RunMaskEvent(const SharedLightData* light, GfxDevice& device, int event)
{
    const CommandBufferEventLists* lists = light != nullptr ? light->commandBuffers.lists : nullptr;
    if (lists == nullptr || lists->GetBuffers(event).empty())
        return;
    CommandBufferExecutionContext context;
    context.device = &device;
    lists->ExecuteCommandBuffers(event, 0xFFFFFFFFu, context);
}

// The camera-space ray through viewport corner (cx, cy), reaching view depth `depth`, with
// z pointing away from the camera.
Vector3f CornerRay(const Matrix4x4f& inverseProjection, float cx, float cy, float depth)
{
    const float x = 2.0f * cx - 1.0f, y = 2.0f * cy - 1.0f;
    const float px = inverseProjection.Get(0, 0) * x + inverseProjection.Get(0, 1) * y + inverseProjection.Get(0, 2) + inverseProjection.Get(0, 3);
    const float py = inverseProjection.Get(1, 0) * x + inverseProjection.Get(1, 1) * y + inverseProjection.Get(1, 2) + inverseProjection.Get(1, 3);
    const float pz = inverseProjection.Get(2, 0) * x + inverseProjection.Get(2, 1) * y + inverseProjection.Get(2, 2) + inverseProjection.Get(2, 3);
    const float w = inverseProjection.Get(3, 0) * x + inverseProjection.Get(3, 1) * y + inverseProjection.Get(3, 2) + inverseProjection.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, depth);
    const Vector3f p(px / w, py / w, pz / w);
    const float scale = std::fabs(p.z) > 1e-7f ? depth / -p.z : 0.0f;
    return Vector3f(p.x * scale, p.y * scale, depth);
}
} // namespace

void SetCascadedShadowConstants(const Matrix4x4f worldToShadow[4], int cascadeCount, const float splitDistances[5], const Vector4f splitSpheres[4],
                                ShaderPassContext& passContext)
{
    BuiltinShaderParams& builtins = GetGfxDevice().GetBuiltinParams();
    const char* const matrices[3] = {"nuvro_WorldToShadow1", "nuvro_WorldToShadow2", "nuvro_WorldToShadow3"};
    for (int i = 0; i < 3; ++i)
        if (const int slot = MatrixSlot(matrices[i]); slot >= 0)
        {
            builtins.matrices[slot] = worldToShadow[i + 1];
            builtins.changed = true;
        }
    WriteBuiltinVector(builtins, VectorSlot("_LightSplitsNear"), Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    WriteBuiltinVector(builtins, VectorSlot("_LightSplitsFar"), Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    const char* const spheres[4] = {"nuvro_ShadowSplitSpheres0", "nuvro_ShadowSplitSpheres1", "nuvro_ShadowSplitSpheres2", "nuvro_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        WriteBuiltinVector(builtins, VectorSlot(spheres[i]), splitSpheres[i]);
    WriteBuiltinVector(builtins, VectorSlot("nuvro_ShadowSplitSqRadii"), Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    float lengths[4];
    for (int i = 0; i < 4; ++i)
        lengths[i] = Magnitude(worldToShadow[i].GetAxis(0)) + 0.000001f;
    WriteBuiltinVector(builtins, VectorSlot("nuvro_ShadowCascadeScales"), Vector4f(1.0f, lengths[0] / lengths[1], lengths[0] / lengths[2], lengths[0] / lengths[3]));
    if (cascadeCount < 2)
        passContext.keywords.Enable(kKeywordShadowsSingleCascade);
    else
        passContext.keywords.Disable(kKeywordShadowsSingleCascade);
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
            if (queries != nullptr && s_ScreenSpaceShadowMaterial != 0)
                material = queries->AsMaterial(Object::IDToPointer(s_ScreenSpaceShadowMaterial));
        }
    }
    RenderBufferManager* pool = GetRenderBufferManager();
    if (material == nullptr || request.camera == nullptr || pool == nullptr)
    {
        if (material == nullptr)
            LogMessageOnce(kDisabledMessage, kLogModeWarning, 0);
        return nullptr;
    }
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
    desc.width = std::max(1, int(camera.viewportPixelWidth));
    desc.height = std::max(1, int(camera.viewportPixelHeight));
    desc.depthFormat = 0;
    desc.colorFormat = 0;
    desc.flags = 0;
    RenderTexture* mask = pool->GetTempBuffer(desc);
    if (mask == nullptr)
        return nullptr;
    mask->SetName("Screenspace ShadowMap");
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(mask, 0, -1, 0, request.renderTargetFlags);
    device.Clear(kGfxClearColor, ColorRGBAf(1, 0, 1, 0), 1.0f, 0);
    LoadOrthoMatrices(device, -1.0f, 100.0f);

    static const int32_t s_ShadowMapTexture = GetPropertyNameID("_ShadowMapTexture");
    if (request.shadowMap != nullptr)
        passContext.properties.SetTextureWithID(s_ShadowMapTexture, request.shadowMap->GetTextureID().m_ID, 2, 0);
    RunMaskEvent(request.light, device, kEventBeforeScreenMask);

    const BuildSettings* build = GetBuildSettings();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softWanted = (build == nullptr || (build->HasShadows() && build->HasSoftShadows())) && request.shadowType == 2 && quality != nullptr &&
                            quality->GetCurrent().shadowDistance > 0.0f && !GetGraphicsCaps().softShadowsUnsupported && quality->GetCurrent().shadows >= 2;
    const Matrix4x4f& projection = camera.projection;
    const bool inverseProjection = request.explicitProjection && !(projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                                                                   projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f);
    int found = -1;
    if (softWanted)
    {
        if (inverseProjection)
            found = queries->FindPassWithTagValue(*material, "ShadowmapFilter", "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS");
        if (found < 0)
            found = queries->FindPassWithTagValue(*material, "ShadowmapFilter", "PCF_SOFT");
    }
    else if (inverseProjection)
        found = queries->FindPassWithTagValue(*material, "ShadowmapFilter", "HardShadow_FORCE_INV_PROJECTION_IN_PS");
    const int pass = found >= 1 ? found : 0;
    queries->ApplyPass(*material, pass, passContext);

    device.SaveStereoMatrices();
    const int stereoMode = device.GetSinglePassStereo();
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(projection, inverse);
    const float cornersX[4] = {0, 1, 1, 0};
    const float cornersY[4] = {0, 0, 1, 1};
    Vector3f rays[4];
    for (int c = 0; c < 4; ++c)
        rays[c] = CornerRay(inverse, cornersX[c], cornersY[c], camera.cameraFar);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const int quads = stereoMode == 1 ? 2 : 1;
    for (int j = 0; j < quads; ++j)
    {
        if (stereoMode == 1)
            device.SetStereoActiveEye(1 << j);
        const float offset = stereoMode == 1 ? 0.5f * float(j) : 0.0f;
        const float scale = stereoMode == 1 ? 0.5f : 1.0f;
        device.ImmediateBegin(kPrimitiveQuads, 0);
        for (int c = 0; c < 4; ++c)
        {
            device.ImmediateTexCoord(0, offset + scale * cornersX[c], cornersY[c], 0.0f);
            device.ImmediateTexCoord(1, rays[c].x, rays[c].y, rays[c].z);
            if (stereoMode == 2 || stereoMode == 3)
                device.ImmediateTexCoord(2, rays[c].x, rays[c].y, rays[c].z);
            device.ImmediateVertex(cornersX[c], cornersY[c], 0.1f);
        }
        device.ImmediateEnd();
    }
    if (stereoMode == 1)
        device.SetStereoActiveEye(3);
    device.RestoreStereoMatrices();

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

void ResetScreenSpaceShadowMaterial() { s_ScreenSpaceShadowMaterial = 0; }
