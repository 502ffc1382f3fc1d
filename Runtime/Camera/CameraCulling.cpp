// A camera's cull: validity and rendering path, the "OnPreCull" message with its
// recursion guard, the camera's part of the culling parameters, the renderer lists and
// index lists, the shadow culling record, and the hand-off to the culling driver.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/Camera/CameraMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LODManagers.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Lighting/CameraCullingDriver.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
CameraRenderHooks s_CameraRenderHooks;

// Hierarchy state and the component's own switch must both be on. A camera without a GameObject
// counts as inactive, so no caller has to test for null first.
bool IsCameraActiveAndEnabled(const Camera& camera)
{
    GameObject* gameObject = camera.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && camera.GetEnabled();
}

bool IsCullingGroupSphereVisible(void* buffer, const Vector4f& sphere) { return IsOcclusionSphereVisible(buffer, sphere); }

// The groups targeting the camera see what its cull sees: against the occlusion buffer
// once the query is done, else against the culling planes.
void UpdateCullingGroups(CullResults& results)
{
    // The early return also spares the wait below: with no group registered, the occlusion jobs
    // keep running and nobody syncs on them here.
    if (GetCullingGroupRegistry().empty())
        return;
    // The occlusion buffer is read on this thread below, so the jobs that fill it have to finish
    // first.
    results.occlusionFence.Sync();
    CullingGroupOcclusion occlusion;
    IUmbra* umbra = GetUmbraModule();
    if (results.useOcclusionCulling && umbra != nullptr)
    {
        occlusion.active = true;
        occlusion.isSphereVisible = &IsCullingGroupSphereVisible;
        occlusion.query = const_cast<void*>(umbra->GetOcclusionBuffer(results.occlusionVisibility));
    }
    UpdateCullingGroupsForCamera(results.parameters, results.cameraInstanceID, occlusion, JobFence());
}
} // namespace

// Hands out the one shared instance by reference, so assigning a hook here takes effect for every
// camera. Hooks may be null, and the callers in the camera code test each one before calling it.
CameraRenderHooks& GetCameraRenderHooks() { return s_CameraRenderHooks; }

void ResetCameraRenderHooks() { s_CameraRenderHooks = CameraRenderHooks(); }

bool Camera::IsValidToRender() const
{
    // The viewport is in normalized units, and one that only touches the screen's edge is refused:
    // x = -0.5 with width 0.5 ends at exactly 0 and covers nothing. A rectangle that overlaps the
    // screen in part passes.
    const Rectf& r = m_NormalizedViewPortRect;
    if (r.width <= 1e-5f || r.height <= 1e-5f)
        return false;
    if (r.x >= 1.0f || r.x + r.width <= 0.0f || r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    // Equal planes are refused too, since a frustum without depth has no usable projection.
    if (m_FarClip <= m_NearClip)
        return false;
    if (!m_Orthographic)
    {
        // A perspective projection divides by depth, so its near plane must lie in front of the
        // eye. An orthographic camera skips this test and may have a near plane at or behind its
        // position.
        if (m_NearClip <= 0.0f)
            return false;
        // Only sizes near zero are refused, here and for the orthographic size below. The absolute
        // value lets negative ones through.
        if (std::fabs(m_FieldOfView) < 1e-6f)
            return false;
    }
    else if (std::fabs(m_OrthographicSize) < 1e-6f)
        return false;
    return true;
}

int Camera::CalculateRenderingPath()
{
    int path = m_RenderingPath;
    // The camera defers to the active graphics tier here. Without graphics settings the answer is
    // forward, which needs none of the checks below.
    if (path == kRenderPathUseGraphicsSettings)
    {
        const GraphicsSettings* settings = GetGraphicsSettings();
        path = settings != nullptr ? settings->GetTierSettings(GetGraphicsCaps().activeTier).renderingPath : kRenderPathForward;
    }
    // Only the two deferred paths have requirements to check. Any other value goes back as it is.
    if (path != kRenderPathLegacyDeferred && path != kRenderPathDeferred)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = path == kRenderPathLegacyDeferred ? caps.hasDeferredFinishFirst : caps.hasDeferredFinishSecond;
    // Both deferred paths need their own device capability and a perspective camera. Falling back
    // to forward here keeps Cull and RenderDepthTextures in agreement, as both ask this method.
    if (!supported || m_Orthographic)
        return kRenderPathForward;
    const Matrix4x4f& projection = GetProjectionMatrix();
    // An exact comparison: any nonzero value in element 2 or 6, which a custom projection matrix
    // can have, sends the camera to forward.
    if (projection[2] != 0.0f || projection[6] != 0.0f)
        return kRenderPathForward;
    return path;
}

void Camera::SetReplacementShader(Shader* shader, int32_t tag)
{
    m_ReplacementShader = shader;
    // The instance ID is kept beside the pointer so that GetReplacementShader can tell later
    // whether the shader still exists.
    m_ReplacementShaderID = shader != nullptr ? shader->GetInstanceID() : 0;
    m_ReplacementTag = tag;
}

Shader* Camera::GetReplacementShader() const
{
    // The stored pointer is compared with what its ID resolves to now, and is not dereferenced.
    // Once the shader has been destroyed the two differ and the caller gets null, not a dangling
    // pointer.
    if (m_ReplacementShader == nullptr || Object::IDToPointer(m_ReplacementShaderID) != static_cast<Object*>(m_ReplacementShader))
        return nullptr;
    return m_ReplacementShader;
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // Reads exactly 32 floats, one for each layer, so the caller's array must be that long. For
    // planar culling a 0 stands for "use the far clip plane", see CalculateCullingParameters.
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

void Camera::Cull(CullResults& results, uint32_t flags)
{
    // The two values differ only in bit 2, which follows the camera's occlusion setting. They are
    // added to the caller's flags, so a caller can switch more on but nothing off.
    flags |= m_OcclusionCulling ? 14u : 12u;
    // The bool result is dropped here and in StandaloneCull. A caller learns of a refused cull
    // from results.isValid, which CustomCull sets only when it gets to its end.
    CustomCull(flags, nullptr, 0, results, true);
}

void Camera::StandaloneCull(Shader* replacementShader, int32_t replacementTag, CullResults& results)
{
    // The same bits as in Cull plus bit 1. The replacement shader is passed along for this cull
    // alone and does not touch the one stored on the camera.
    const uint32_t flags = m_OcclusionCulling ? 15u : 13u;
    CustomCull(flags, replacementShader, replacementTag, results, true);
}

bool Camera::FireOnPreCull(uint32_t flags)
{
    RenderManager* manager = GetRenderManager();
    // The current camera is remembered before any callback runs, because a script may render
    // another camera from its message and leave that one current.
    Camera* current = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (GameObject* gameObject = GetGameObject())
        gameObject->SendMessageToComponents(GetCameraMessages().onPreCull, nullptr);
    if (s_CameraRenderHooks.scriptPreCull != nullptr)
        s_CameraRenderHooks.scriptPreCull(*this);
    // Tested after both callbacks on purpose: a script that disables the camera or its object in
    // "OnPreCull" stops this cull, unless the flags ask to cull disabled cameras as well.
    if (!IsCameraActiveAndEnabled(*this) && (flags & kCullFlagEvenWhenDisabled) == 0)
        return false;
    if (manager != nullptr && manager->GetCurrentCamera() != current)
        manager->SetCurrentCamera(current);
    return true;
}

bool Camera::CustomCull(uint32_t flags, Shader* replacementShader, int32_t replacementTag, CullResults& results, bool sendPreCull)
{
    // This test comes before the validity check and the message, so a nested call on the same
    // camera leaves the outer cull's state alone. Culling a different camera from the message is
    // allowed, as the guard is per camera.
    if (m_IsCulling)
    {
        const core::string message = FormatString("Recursive culling with the same camera is not possible for camera with name '%s'.", GetName());
        ErrorStringObject(message.c_str(), GetInstanceID());
        return false;
    }
    // The guard is still down here, so this return has nothing to undo. Every return after it is
    // raised has to lower it again, or the camera would refuse all later culls.
    if (!IsValidToRender())
        return false;
    // The guard is up before "OnPreCull" runs, so a script culling this camera from its
    // own message is refused instead of recursing without end.
    m_IsCulling = true;
    if (sendPreCull && !FireOnPreCull(flags))
    {
        m_IsCulling = false;
        return false;
    }

    EngineRendererScene* scene = FindEngineRendererScene();
    // Occlusion needs the flag, a scene and the occlusion module together. If one is missing the
    // data is null and the cull uses the frustum only.
    results.occlusionData = (flags & kCullFlagOcclusion) != 0 && scene != nullptr && GetUmbraModule() != nullptr
                                ? static_cast<OcclusionKitData*>(scene->GetOcclusionData())
                                : nullptr;
    results.useOcclusionCulling = results.occlusionData != nullptr;
    results.occlusionPortalStates = results.useOcclusionCulling ? static_cast<const uint8_t*>(scene->GetOcclusionQueryData()) : nullptr;
    SetupOcclusionVisibility(results, results.occlusionData);
    // Decided a second time: having occlusion data is not enough, the setup must also have
    // produced a visibility object. UpdateCullingGroups and the culling parameters rely on this
    // final state.
    results.useOcclusionCulling = results.occlusionVisibility != nullptr;
    CalculateCullingParameters(results.parameters);
    results.parameters.occlusionQuery = results.occlusionVisibility;
    // Needs the finished culling parameters, so it cannot move above CalculateCullingParameters. A
    // camera that shows no layer at all skips the terrain work.
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && results.parameters.cullingMask != 0)
    {
        // Results culled again give the records of their earlier cull back first.
        if (results.terrainRecords != nullptr)
            terrains->ReleaseCullRecords(results.terrainRecords);
        results.terrainRecords = terrains->ConnectNeighbors(GetInstanceID(), results.parameters);
    }
    results.cullShadowCasters = (flags & kCullFlagShadowCasters) != 0;
    results.cullReflectionProbes = (flags & kCullFlagReflectionProbes) != 0;
    results.stereo = (flags & kCullFlagStereo) != 0;
    results.renderingPath = CalculateRenderingPath();
    results.cameraInstanceID = GetInstanceID();

    // Moved renderers get their world bounds before culling reads them.
    GetRendererTypeDispatch().UpdateAll(GetRendererScene());
    // Fills the renderer lists, the index lists and the LOD masks in results.parameters. The
    // occlusion jobs and the culling driver are started only after that.
    CullRenderers(results);
    ScheduleOcclusionQueryJobs(results, m_Orthographic, results.customCullingData != nullptr);
    UpdateCullingGroups(results);

    // A shader passed as an argument wins over the one stored on the camera. The tag comes from
    // the same source as the shader, and is 0 when there is no replacement at all.
    results.replacementShader = replacementShader != nullptr ? replacementShader : GetReplacementShader();
    results.replacementTag = replacementShader != nullptr ? replacementTag : (results.replacementShader != nullptr ? m_ReplacementTag : 0);

    if (results.cullShadowCasters)
    {
        // Results that already own a record have it refilled, others get a new one. The block
        // reads results.parameters, so it has to follow CalculateCullingParameters.
        ShadowCullData* data = results.shadowCullData;
        if (data == nullptr)
            data = results.shadowCullData = NuvroNew<ShadowCullData>(kMemTempJobAlloc);
        data->cameraToWorld = GetCameraToWorldMatrix();
        data->worldToClip = GetWorldToClipMatrix();
        // The world-to-clip matrix includes the projection, so a shortcut for rotation and
        // translation would not do; it takes the general inverse.
        Matrix4x4f::InvertGeneral(data->worldToClip, data->clipToWorld);
        data->cullingMatrix = data->worldToClip;
        data->cullingViewProjection = data->worldToClip;
        data->projection = GetProjectionMatrix();
        data->cameraCullingMask = m_CullingMask;
        data->cameraPosition = results.parameters.cullingPosition;
        // The camera looks along its negative z axis. A matrix whose axis is almost zero has no
        // direction to normalize, so a fixed one is used in place of a division by almost zero.
        data->viewDirection = (Magnitude(data->cameraToWorld.GetAxis(2)) < 1e-5f ? Vector3f(0, 0, -1) : -Normalize(data->cameraToWorld.GetAxis(2)));
        data->cameraVelocity = m_Velocity;
        if (GameObject* gameObject = GetGameObject())
            if (Transform* transform = gameObject->QueryComponent<Transform>())
                data->cameraEulerAngles = QuaternionToEuler(transform->GetRotation(), kOrderDefault);
        data->viewWidthAtFar = GetFrustumSize(m_FarClip).x;
        data->viewportPixelWidth = GetPixelRect().width;
        data->viewportPixelHeight = GetPixelRect().height;
        data->isOrthographic = m_Orthographic ? 1 : 0;
        data->orthoSize = m_OrthographicSize;
        // The shadow range and the cascades are fitted between the camera's planes, over
        // its field of view and aspect.
        data->cameraNear = data->projectionNear = m_NearClip;
        data->cameraFar = data->projectionFar = m_FarClip;
        data->fieldOfView = m_FieldOfView;
        data->aspect = m_Aspect;
        data->cameraPixelHeight = float(results.parameters.lodParameters.cameraPixelHeight);
        std::copy(results.parameters.cullingPlanes, results.parameters.cullingPlanes + 6, data->cullingPlanes);
        std::copy(results.parameters.cullingPlanes, results.parameters.cullingPlanes + 6, data->frustumPlanes);
        // The record points back to the results it belongs to, so the results must stay at this
        // address for as long as the record is used.
        data->cullResults = &results;
        // The current quality level decides the shadow projection and how far shadows reach.
        const QualitySettings* quality = GetQualitySettingsPtr();
        // The hooks carry the shadow projection and distance for a process without quality
        // settings.
        const int shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : s_CameraRenderHooks.shadowProjection;
        const float shadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : s_CameraRenderHooks.shadowDistance;
        // Shadows never reach past the far plane: with a far clip of 100 and a shadow distance of
        // 150, 100 is passed.
        PrepareShadowCullData(*data, results.parameters, shadowProjection, std::min(m_FarClip, shadowDistance), m_ProjectionMatrixMode == kProjectionExplicit,
                              GetWorldToCameraMatrix());
    }

    // Scheduled last, when results holds all its inputs. Without a registered driver the
    // scene-only one takes over, so a valid cull is always handed to some driver.
    CameraCullingDriver* driver = GetCameraCullingDriver();
    (driver != nullptr ? *driver : GetSceneOnlyCullingDriver()).ScheduleCulling(results);
    results.isValid = true;
    m_IsCulling = false;
    return true;
}

void Camera::CalculateCullingParameters(CullingParameters& parameters)
{
    parameters.cullingMatrix = GetWorldToClipMatrix();
    const Vector3f position = GetPosition();
    parameters.cullingPosition = position;

    Plane planes[6];
    ComputeClipPlanes(parameters.cullingMatrix, planes);
    float layerBase;
    // Without a custom view matrix the near and far planes are rebuilt from the camera's position
    // and clip distances, replacing those taken from the matrix. With a custom one the extracted
    // planes stay, since position and clip distances need not match it.
    if (m_ImplicitWorldToCameraMatrix)
    {
        const Vector3f column = GetCameraToWorldMatrix().GetAxis(2);
        const Vector3f forward = Magnitude(column) < 1e-5f ? Vector3f(0, 0, 1) : -Normalize(column);
        // At (0, 0, 10) looking along (0, 0, -1) with near 1 and far 100, the dot product is -10.
        // The near plane gets distance 9 and passes through z = 9, the far plane gets 90 and
        // passes through z = -90.
        planes[4] = Plane(forward, -Dot(forward, position) - m_NearClip);
        planes[5] = Plane(-forward, Dot(forward, position) + m_FarClip);
        layerBase = Dot(forward, position);
    }
    else
        layerBase = planes[5].distance - m_FarClip;

    LODParameters lod;
    lod.isOrthographic = m_Orthographic;
    lod.cameraPosition = position;
    lod.fieldOfView = GetFov();
    lod.orthoSize = m_OrthographicSize;
    // The fraction is cut off, not rounded: a height of 719.6 pixels counts as 719 for the LOD
    // choice.
    lod.cameraPixelHeight = int32_t(GetPixelRect().height);
    SetCameraCullingParameters(parameters, lod, m_CullingMask, kDefaultSceneCullingMask, planes, 6);

    if (m_LayerCullSpherical)
    {
        // Spherical distances are measured from the camera, so they are copied without the plane
        // offset. A 0 stays 0 here and is not replaced by the far clip.
        std::copy(m_LayerCullDistances, m_LayerCullDistances + 32, parameters.layerCullDistances);
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // Planar distances are stored as far plane distances, not as lengths. In the example above
        // layerBase is -10: a layer distance of 50 gives 40, a plane at z = -40, and a 0 gives 90,
        // the camera's own far plane.
        for (int layer = 0; layer < 32; ++layer)
            parameters.layerCullDistances[layer] = layerBase + (m_LayerCullDistances[layer] != 0.0f ? m_LayerCullDistances[layer] : m_FarClip);
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

void Camera::CullRenderers(CullResults& results)
{
    CullingParameters& parameters = results.parameters;
    // Emptied first because the branches below fill only the lists they have data for. Otherwise a
    // reused CullResults would keep pointers from its earlier cull.
    for (RendererCullList& list : parameters.renderers)
        list = RendererCullList();
    EngineRendererScene* engineScene = FindEngineRendererScene();
    // The engine's scene keeps static and dynamic nodes apart and fills two lists. Any other scene
    // has a single range, which goes into the dynamic list, and only when it has nodes, as the
    // address of element 0 is taken.
    if (EngineRendererScene* scene = engineScene; scene != nullptr && GetRendererScene() == scene)
    {
        parameters.renderers[kStaticRendererList] = {scene->GetBounds(), scene->GetNodes(), scene->GetStaticCount()};
        parameters.renderers[kDynamicRendererList] = {scene->GetDynamicBounds(), scene->GetDynamicPartNodes(), scene->GetDynamicPartCount()};
    }
    else if (RendererScene* scene = GetRendererScene(); scene != nullptr && scene->GetNodeCount() > 0)
        parameters.renderers[kDynamicRendererList] = {&scene->GetWorldBounds(0), &scene->GetNode(0), scene->GetNodeCount()};
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && results.terrainRecords != nullptr)
    {
        // Index 0 holds the trees and index 1 the terrain patches, here and in the lists array
        // below. The arrays live in results because the renderer lists point straight into them;
        // growing them after this method would leave those pointers stale.
        for (int i = 0; i < 2; ++i)
        {
            results.terrainBounds[i].clear();
            results.terrainNodes[i].clear();
        }
        terrains->AddTreeRenderers(*results.terrainRecords, results.terrainBounds[0], results.terrainNodes[0]);
        terrains->AddTerrainPatches(*results.terrainRecords, parameters.sceneMask, results.terrainBounds[1], results.terrainNodes[1]);
        const int lists[2] = {kTerrainTreeRendererList, kTerrainPatchRendererList};
        for (int i = 0; i < 2; ++i)
        {
            // Bounds and nodes go index for index; a longer one of the two is cut.
            const int32_t count = int32_t(std::min(results.terrainBounds[i].size(), results.terrainNodes[i].size()));
            if (count > 0)
                parameters.renderers[lists[i]] = {results.terrainBounds[i].data(), results.terrainNodes[i].data(), count};
        }
    }
    AllocateCameraIndexLists(results);
    ComputeCameraLODs(results);
}

void Camera::ComputeCameraLODs(CullResults& results)
{
    const LODManagerSlots& registry = GetLODManagerSlots();
    // Pending transform changes are applied before any LOD is computed, so groups moved this frame
    // are measured at their new place.
    if (registry.sceneManager != nullptr)
        registry.sceneManager->ApplyTransformChanges();
    // At least one slot, because slot 0 is written below even when the registry counts none.
    const int32_t slotCount = std::max(registry.slotCount, 1);
    dynamic_array<LODManager*> slots(kMemTempAlloc);
    slots.resize_initialized(size_t(slotCount), nullptr);
    slots[0] = registry.sceneManager;
    // Terrains put their tree cullers into the same slot array, so that one loop handles the
    // scene's LOD groups and the trees alike.
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && results.terrainRecords != nullptr)
        terrains->CollectTreeCustomCullers(*results.terrainRecords, slots.data(), slotCount);
    const TimeManager* timeManager = GetTimeManagerPtr();
    const double time = timeManager != nullptr ? timeManager->GetCurTime() : 0.0;
    results.lodData.clear();
    // Cleared before the resize so that every entry starts from its default. A slot without a
    // manager keeps that default, and the index in these arrays stays equal to the slot number.
    results.lodData.resize_initialized(size_t(slotCount), RenderNodeLodData());
    results.lodVisibility.clear();
    results.lodVisibility.resize_initialized(size_t(slotCount), LODVisibility());
    for (int32_t i = 0; i < slotCount; ++i)
    {
        if (slots[size_t(i)] == nullptr)
            continue;
        RenderNodeLodData& entry = results.lodData[size_t(i)];
        entry = slots[size_t(i)]->ComputeCameraLOD(GetInstanceID(), results.parameters.lodParameters, time);
        slots[size_t(i)]->PurgeCameras();
        results.lodVisibility[size_t(i)].activeMasks = entry.activeLodMasks;
        // Without masks the count is forced to 0, so a reader that trusts the count never follows
        // the null pointer.
        results.lodVisibility[size_t(i)].groupCount = entry.activeLodMasks != nullptr ? entry.count : 0;
    }
    // The parameters point into results.lodVisibility, which must not be resized while they are in
    // use.
    results.parameters.lodVisibility = results.lodVisibility.data();
    results.parameters.lodVisibilityCount = slotCount;
}

namespace
{
CameraMessages* s_CameraMessages = nullptr;
}

void CreateCameraMessages()
{
    // Creates the messages once; later calls do nothing. GetCameraMessages goes through here too,
    // so it works even if nobody created them beforehand.
    if (s_CameraMessages == nullptr)
        s_CameraMessages = NuvroNew<CameraMessages>(kMemPermanent);
}

const CameraMessages& GetCameraMessages()
{
    CreateCameraMessages();
    return *s_CameraMessages;
}
