#include "Runtime/Graphics/Shadows/EngineShadowRendering.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Graphics/Shadows/ShadowMapRendering.h"
#include "Runtime/Graphics/Shadows/ShadowSetup.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// What the mask reads of the camera beyond its cull record: how its projection was made,
// its far distance, its eyes' projections and whether it renders into the VR device's
// eye textures (a stereo camera without a target while the device has an eye texture).
void DescribeCamera(Camera& camera, ScreenSpaceShadowRequest& request)
{
    request.explicitProjection = camera.GetProjectionMatrixMode() == kProjectionExplicit;
    request.farDistance = request.explicitProjection ? camera.GetProjectionFar() : camera.GetFar();
    request.viewport = camera.GetNormalizedViewportRect();
    request.allowDynamicResolution = camera.GetAllowDynamicResolution();
    if (!camera.GetStereoEnabled())
        return;
    for (int eye = 0; eye < 2; ++eye)
        request.stereoProjection[eye] = camera.GetStereoProjectionMatrix(eye);
    IVRDevice* vr = GetIVRDevice();
    request.stereoToEyeTextures = vr != nullptr && camera.GetTargetTexture() == nullptr && vr->GetEyeTexture(0) != nullptr;
}
} // namespace

EngineShadowRendering::~EngineShadowRendering() { ReleaseShadowMapJobHeader(m_LastRendered); }

ShadowCasterData* EngineShadowRendering::CullShadowCasters(const ActiveLight& light, const ShadowCullData* cullData, const Vector3f& receiverMin,
                                                           const Vector3f& receiverMax)
{
    if (cullData == nullptr || cullData->cullResults == nullptr)
        return nullptr;
    return PrepareShadowMap(*cullData->cullResults, light, MinMaxAABB(receiverMin, receiverMax));
}

bool EngineShadowRendering::RenderShadowMap(const ActiveLight&, ShadowCasterData& casters, CachedShadowMap& out)
{
    ShadowMapJobHeader& header = static_cast<ShadowMapJobHeader&>(casters);
    ShaderPassContext passContext;
    RenderTexture* map = ::RenderShadowMap(header, passContext, 0);
    out = CachedShadowMap();
    if (map == nullptr)
        return false;
    out.shadowMap = map;
    for (int s = 0; s < kMaxShadowSplits; ++s)
    {
        out.worldToShadow[s] = header.worldToShadow[s];
        out.splitSpheres[s] = header.splitSpheres[s];
    }
    std::copy(header.splitDistances, header.splitDistances + kMaxShadowSplits + 1, out.splitDistances);
    out.cascadeCount = header.cascadeCount;
    header.AddRef();
    ReleaseShadowMapJobHeader(m_LastRendered);
    m_LastRendered = &header;
    return true;
}

Texture* EngineShadowRendering::CollectScreenSpaceShadows(const ActiveLight& light, const CachedShadowMap& record, int shadowType, int shadowProjection,
                                                          ShaderPassContext& passContext)
{
    if (m_LastRendered == nullptr || m_LastRendered->light != light.light)
        return nullptr;
    // The collection reads the camera's depth and the light's constants the loop set; its
    // own "_ShadowMapTexture" (the cascades) stays in a copy, so that the pass that samples
    // the mask does not find the map there. Only the keywords it chose go back.
    ShaderPassContext collection;
    collection.CopyFrom(passContext);
    SetCascadedShadowConstants(record.worldToShadow, record.cascadeCount, record.splitDistances, record.splitSpheres, collection);
    ScreenSpaceShadowRequest request;
    request.camera = &m_LastRendered->camera;
    request.light = light.light;
    request.shadowMap = record.shadowMap;
    request.shadowType = shadowType;
    request.shadowProjection = shadowProjection;
    const CullResults* results = m_LastRendered->camera.cullResults;
    if (Camera* camera = results != nullptr ? dynamic_cast<Camera*>(Object::IDToPointer(results->cameraInstanceID)) : nullptr)
        DescribeCamera(*camera, request);
    RenderTexture* mask = RenderScreenSpaceShadowMask(request, collection);
    if (mask != nullptr)
        passContext.keywords = collection.keywords;
    return mask;
}

void EngineShadowRendering::SetupCascadeConstants(const CachedShadowMap& record, ShaderPassContext& passContext)
{
    SetCascadedShadowConstants(record.worldToShadow, record.cascadeCount, record.splitDistances, record.splitSpheres, passContext);
}

void EngineShadowRendering::ReleaseTemporaryTexture(Texture* texture)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (texture != nullptr && pool != nullptr)
        pool->ReleaseTempBuffer(static_cast<RenderTexture*>(texture));
}

void EngineShadowRendering::ReleaseShadowCasterData(ShadowCasterData* casters)
{
    ShadowMapJobHeader* header = static_cast<ShadowMapJobHeader*>(casters);
    // The collection's reference goes with the loop's: the run that rendered the map ends.
    if (header != nullptr && header == m_LastRendered)
    {
        m_LastRendered = nullptr;
        header->Release();
    }
    ReleaseShadowMapJobHeader(header);
}

EngineShadowRendering& GetEngineShadowRendering()
{
    static EngineShadowRendering s_Rendering;
    return s_Rendering;
}
