/*
 * Fits a box around renderers, lays a grid of probes over it, keeps the 3D textures for that grid
 * and packs the result into a record for rendering. UpdateBounds must run before UpdateResolution,
 * which sizes the grid from the box, and RecreateTextures must follow, as it sizes the textures
 * from the grid. FillRenderRecord then reads the box, the grid and the textures of the current
 * buffer. A changed box or grid sets m_Dirty, except in play mode with a non-zero refresh mode.
 * Class initialisation creates the manager that volumes register with, and class cleanup destroys
 * it.
 */
#include "Runtime/Graphics/Lighting/ProxyVolume/LightProbeProxyVolume.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Lighting/ProxyVolume/ProxyVolumeManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

TypeRecord LightProbeProxyVolume::s_Type;

namespace
{
constexpr float kMinProbesPerUnit = 0.01f;
constexpr float kMaxProbesPerUnit = 1.0f;
// Compared with the squared length of a renderer's extent, so it skips boxes whose half diagonal
// is below about 0.00035 units.
constexpr float kNegligibleRendererExtent = 1.1920929e-7f;

constexpr uint32_t kSHTextureHideFlags = 61;

// Textures are held by instance ID and looked up on each use, so one that has been destroyed
// elsewhere gives null instead of a stale pointer. An ID that now belongs to another type of
// object gives null too.
Texture3D* ResolveTexture(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Texture3D::GetTypeStatic()) ? static_cast<Texture3D*>(object) : nullptr;
}

// Clears the caller's ID even when the texture is already gone, so calling it again does nothing.
void DestroyTexture(int32_t& instanceID)
{
    if (Texture3D* texture = ResolveTexture(instanceID))
        Object::DestroyPersistentAware(texture);
    instanceID = 0;
}

bool HasSize(const Texture3D* texture, int width, int height, int depth)
{
    return texture != nullptr && texture->GetDataWidth() == width && texture->GetDataHeight() == height && texture->GetDataDepth() == depth;
}

// A bilinear, clamped float volume without mipmaps.
Texture3D* CreateSHTexture(const char* name, int width, int height, int depth)
{
    Texture3D* texture = NewObject<Texture3D>(kMemTexture);
    texture->ResetToDefaults();
    texture->SetHideFlags(kSHTextureHideFlags);
    texture->SetName(name);
    GLTextureSettings& settings = texture->GetSettingsForLoading();
    settings.m_FilterMode = kTexFilterBilinear;
    settings.m_Aniso = 0;
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
    // Without storage the texture object is of no use, so it is destroyed here and the caller has
    // nothing to release on null.
    if (!texture->InitializeStorage(width, height, depth, kTexFormatRGBAFloat, false))
    {
        Object::DestroyPersistentAware(texture);
        return nullptr;
    }
    texture->ApplySettings();
    return texture;
}

// Makes both textures of a pair anew unless both exist at the size; false when one could
// not be made (the pair is then empty).
bool MaintainPair(int32_t ids[2], const char* name, int width, int height, int depth)
{
    // Reusing a pair that fits keeps its contents; a change on any axis replaces both textures, so
    // the two buffers have the same size.
    if (HasSize(ResolveTexture(ids[0]), width, height, depth) && HasSize(ResolveTexture(ids[1]), width, height, depth))
        return true;
    DestroyTexture(ids[0]);
    DestroyTexture(ids[1]);
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        Texture3D* texture = CreateSHTexture(name, width, height, depth);
        if (texture == nullptr)
        {
            DestroyTexture(ids[0]);
            DestroyTexture(ids[1]);
            return false;
        }
        // Stored at once, so that if the second texture fails, the cleanup above finds the first
        // by its ID and destroys it.
        ids[buffer] = texture->GetInstanceID();
    }
    return true;
}

void InitializeLightProbeProxyVolumeClass() { EngineLightProbeProxyVolumeManager::Create(); }
void CleanupLightProbeProxyVolumeClass() { EngineLightProbeProxyVolumeManager::Destroy(); }

uint32_t ClampCustomResolution(uint32_t value) { return std::clamp(value, 1u, kMaxProxyVolumeResolution); }

// Finds the first power of two not below n, then takes the one beneath if that is strictly nearer;
// ties go up. For 5, p is 8 and the distances are 1 and 3, giving 4; for 6 they are 2 and 2,
// giving 8. Zero is returned early and stays zero.
uint32_t NearestPowerOfTwo(uint32_t n)
{
    if (n == 0)
        return 0;
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    return n - p / 2 < p - n ? p / 2 : p;
}

// Works from an inverted box (minimum at infinity, maximum at minus infinity), where the first
// point becomes both corners.
void ExtendBox(Vector3f& minimum, Vector3f& maximum, const Vector3f& point)
{
    minimum = Vector3f(std::min(minimum.x, point.x), std::min(minimum.y, point.y), std::min(minimum.z, point.z));
    maximum = Vector3f(std::max(maximum.x, point.x), std::max(maximum.y, point.y), std::max(maximum.z, point.z));
}

// Walks the hierarchy depth first, appending to the list. An inactive object ends the walk for its
// whole subtree, so nothing below it adds to the box.
void CollectOptedInRenderers(Transform& transform, std::vector<Renderer*>& out)
{
    GameObject* gameObject = transform.GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject->GetComponentAt(i);
        if (component != nullptr && component->IsDerivedFrom(Renderer::GetTypeStatic()))
        {
            Renderer* renderer = static_cast<Renderer*>(component);
            if (renderer->GetLightProbeUsage() == kLightProbeUsageProxyVolume)
                out.push_back(renderer);
        }
    }
    for (Transform* child : transform.GetChildrenInternal())
        if (child != nullptr)
            CollectOptedInRenderers(*child, out);
}
} // namespace

uint32_t ComputeAutomaticProxyVolumeResolution(float size, float probesPerUnit)
{
    const float density = std::clamp(probesPerUnit, kMinProbesPerUnit, kMaxProbesPerUnit);
    const float scaled = size * density + 0.5f;
    // Huge boxes still end at the cap; the count is not computed past it.
    const uint32_t n = scaled >= 65536.0f ? 65536u : scaled > 0.0f ? uint32_t(scaled) : 0u;
    return std::min(std::max(NearestPowerOfTwo(n), 1u), kMaxProxyVolumeResolution);
}

LightProbeProxyVolume::LightProbeProxyVolume(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}

void LightProbeProxyVolume::ResetToDefaults()
{
    m_BoundingBoxMode = kProxyVolumeBoxAutomaticLocal;
    m_ResolutionMode = 0;
    m_RefreshMode = 0;
    m_QualityMode = 1;
    m_ResolutionX = m_ResolutionY = m_ResolutionZ = 2;
    m_ResolutionProbesPerUnit = 0.25f;
    const float infinity = std::numeric_limits<float>::infinity();
    // An infinite size marks a custom box that has not been set yet; InitializeCustomBox replaces
    // it with a fitted one.
    m_BoundingBoxSize = Vector3f(infinity, infinity, infinity);
    m_BoundingBoxOrigin = Vector3f(0, 0, 0);
    m_ProbePositionMode = 0;
    m_Dirty = true;
}

// The single field list behind reading, writing and the type tree, so the three agree on names and
// order. A field added or moved here changes the serialized layout for all of them.
template<typename Fields>
void LightProbeProxyVolume::TransferFields(Fields& fields)
{
    fields.Basic("m_BoundingBoxMode", m_BoundingBoxMode);
    fields.Basic("m_ResolutionX", m_ResolutionX);
    fields.Basic("m_ResolutionY", m_ResolutionY);
    fields.Basic("m_ResolutionZ", m_ResolutionZ);
    fields.Basic("m_ResolutionProbesPerUnit", m_ResolutionProbesPerUnit);
    fields.Value("m_BoundingBoxSize", m_BoundingBoxSize);
    fields.Value("m_BoundingBoxOrigin", m_BoundingBoxOrigin);
    fields.Basic("m_ResolutionMode", m_ResolutionMode);
    fields.Basic("m_ProbePositionMode", m_ProbePositionMode);
    fields.Basic("m_RefreshMode", m_RefreshMode);
    fields.Basic("m_QualityMode", m_QualityMode);
}

void LightProbeProxyVolume::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void LightProbeProxyVolume::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void LightProbeProxyVolume::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void LightProbeProxyVolume::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

// Brings loaded values into range: custom resolutions to at least 1 and at most the cap, and the
// density to 0.01 to 1.
void LightProbeProxyVolume::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_ResolutionX = ClampCustomResolution(m_ResolutionX);
    m_ResolutionY = ClampCustomResolution(m_ResolutionY);
    m_ResolutionZ = ClampCustomResolution(m_ResolutionZ);
    // Written as a negated comparison so that NaN, which fails every comparison, is also replaced
    // by the minimum.
    if (!(m_ResolutionProbesPerUnit >= kMinProbesPerUnit))
        m_ResolutionProbesPerUnit = kMinProbesPerUnit;
    m_ResolutionProbesPerUnit = std::min(m_ResolutionProbesPerUnit, kMaxProbesPerUnit);
    InitializeCustomBox();
}

// Fits an unset custom box once. The fitted size is finite, so later calls return early and the
// box then stays as it is until it is edited. With no renderers to fit, the fallback gives a size
// of 1 on each axis and an origin of 0.
void LightProbeProxyVolume::InitializeCustomBox()
{
    const float infinity = std::numeric_limits<float>::infinity();
    if (m_BoundingBoxMode != kProxyVolumeBoxCustom || m_BoundingBoxSize != Vector3f(infinity, infinity, infinity))
        return;
    Vector3f minimum, maximum;
    CollectRendererBounds(true, minimum, maximum);
    m_BoundingBoxSize = maximum - minimum;
    m_BoundingBoxOrigin = (maximum + minimum) * 0.5f;
}

// Encloses the opted-in renderers at and below this object, in local or world space. The return
// value tells whether any renderer counted; when none did, the output is still a valid unit cube.
bool LightProbeProxyVolume::CollectRendererBounds(bool local, Vector3f& minimum, Vector3f& maximum)
{
    const float infinity = std::numeric_limits<float>::infinity();
    minimum = Vector3f(infinity, infinity, infinity);
    maximum = Vector3f(-infinity, -infinity, -infinity);
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
    std::vector<Renderer*> renderers;
    if (transform != nullptr)
        CollectOptedInRenderers(*transform, renderers);
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f(Matrix4x4f::IdentityTag{});
    bool any = false;
    for (Renderer* renderer : renderers)
    {
        const AABB& bounds = renderer->GetWorldAABB();
        if (SqrMagnitude(bounds.m_Extent) <= kNegligibleRendererExtent)
            continue;
        any = true;
        if (!local)
        {
            ExtendBox(minimum, maximum, bounds.GetMin());
            ExtendBox(minimum, maximum, bounds.GetMax());
            continue;
        }
        // A world box is generally tilted in local space, so its minimum and maximum alone would
        // not bound it and all eight corners are transformed. The bits of the index choose the
        // sides: corner 5 is binary 101, which is +x, -y, +z.
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f point(bounds.m_Center.x + ((corner & 1) ? bounds.m_Extent.x : -bounds.m_Extent.x),
                                 bounds.m_Center.y + ((corner & 2) ? bounds.m_Extent.y : -bounds.m_Extent.y),
                                 bounds.m_Center.z + ((corner & 4) ? bounds.m_Extent.z : -bounds.m_Extent.z));
            ExtendBox(minimum, maximum, worldToLocal.MultiplyPoint3(point));
        }
    }
    if (!any)
    {
        // The unit cube sits on the object in either space: at zero in local space, at the
        // transform's position in world space.
        const Vector3f centre = local || transform == nullptr ? Vector3f(0, 0, 0) : transform->GetPosition();
        minimum = centre - Vector3f(0.5f, 0.5f, 0.5f);
        maximum = centre + Vector3f(0.5f, 0.5f, 0.5f);
    }
    return any;
}

// Gives the matrix that takes m_Bounds to world space. The output is written even when the result
// is false: it is then the identity, which suits world-space bounds, so a caller may ignore the
// result.
bool LightProbeProxyVolume::GetVolumeToWorldMatrix(Matrix4x4f& out)
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
    if (transform == nullptr || (m_BoundingBoxMode != kProxyVolumeBoxAutomaticLocal && m_BoundingBoxMode != kProxyVolumeBoxCustom))
    {
        out = Matrix4x4f(Matrix4x4f::IdentityTag{});
        return false;
    }
    out = transform->GetLocalToWorldMatrix();
    if (m_BoundingBoxMode == kProxyVolumeBoxCustom)
    {
        Matrix4x4f translation(Matrix4x4f::IdentityTag{});
        // The origin is applied before the object's own transform. With an origin of (1, 0, 0) and
        // a scale of 2, the box centre lies 2 units along the object's x axis.
        translation.SetTranslate(m_BoundingBoxOrigin);
        Matrix4x4f combined;
        MultiplyMatrices4x4(out, translation, combined);
        out = combined;
    }
    return true;
}

Matrix4x4f LightProbeProxyVolume::GetWorldToVolumeMatrix()
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f(Matrix4x4f::IdentityTag{});
    if (m_BoundingBoxMode != kProxyVolumeBoxCustom)
        return worldToLocal;
    Matrix4x4f translation(Matrix4x4f::IdentityTag{});
    // Subtracted after the point is in local space, so the custom box's origin lands on zero, the
    // centre UpdateBounds gives its bounds.
    translation.SetTranslate(-m_BoundingBoxOrigin);
    Matrix4x4f combined;
    MultiplyMatrices4x4(translation, worldToLocal, combined);
    return combined;
}

// Recomputes the box for the current mode and compares its world-space corners with the last ones,
// so moving the object counts as a change just as resizing the box does.
void LightProbeProxyVolume::UpdateBounds()
{
    // Has to come first, or an unset custom box would give infinite extents below.
    InitializeCustomBox();
    Vector3f minimum, maximum;
    switch (m_BoundingBoxMode)
    {
    case kProxyVolumeBoxCustom:
        // Centred on zero because the volume matrices already carry the custom origin; adding it
        // here would apply it twice.
        m_Bounds = AABB(Vector3f(0, 0, 0), m_BoundingBoxSize * 0.5f);
        break;
    case kProxyVolumeBoxAutomaticWorld:
        CollectRendererBounds(false, minimum, maximum);
        m_Bounds = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
        break;
    default:
        CollectRendererBounds(true, minimum, maximum);
        m_Bounds = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
        break;
    }
    Matrix4x4f volumeToWorld;
    GetVolumeToWorldMatrix(volumeToWorld);
    const float infinity = std::numeric_limits<float>::infinity();
    Vector3f worldMin(infinity, infinity, infinity), worldMax(-infinity, -infinity, -infinity);
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f point(m_Bounds.m_Center.x + ((corner & 1) ? m_Bounds.m_Extent.x : -m_Bounds.m_Extent.x),
                             m_Bounds.m_Center.y + ((corner & 2) ? m_Bounds.m_Extent.y : -m_Bounds.m_Extent.y),
                             m_Bounds.m_Center.z + ((corner & 4) ? m_Bounds.m_Extent.z : -m_Bounds.m_Extent.z));
        ExtendBox(worldMin, worldMax, volumeToWorld.MultiplyPoint3(point));
    }
    if (!(m_RefreshMode != 0 && IsPlayModeActive()) && (worldMin != m_WorldMin || worldMax != m_WorldMax))
        m_Dirty = true;
    // Stored even when the change was not flagged, so each call compares with the call before it.
    m_WorldMin = worldMin;
    m_WorldMax = worldMax;
}

// Derives the probe count per axis from m_Bounds, so UpdateBounds must have run since the last
// change to the box.
void LightProbeProxyVolume::UpdateResolution()
{
    Vector3f size = m_Bounds.m_Extent * 2.0f;
    if (m_BoundingBoxMode == kProxyVolumeBoxAutomaticLocal || m_BoundingBoxMode == kProxyVolumeBoxCustom)
        if (GameObject* gameObject = GetGameObject())
            if (Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent()))
            {
                // Local extents are scaled so that the density counts per scaled unit, with the
                // absolute value taken because a mirrored axis has a negative scale. A local size
                // of 8 at scale -2 counts as 16, which at 0.25 probes per unit gives 4 probes.
                const Vector3f scale = transform->GetLocalScale();
                size = Vector3f(size.x * std::fabs(scale.x), size.y * std::fabs(scale.y), size.z * std::fabs(scale.z));
            }
    uint32_t result[3];
    if (m_ResolutionMode != 0)
    {
        result[0] = std::max(m_ResolutionX, 1u);
        result[1] = std::max(m_ResolutionY, 1u);
        result[2] = std::max(m_ResolutionZ, 1u);
    }
    else
    {
        result[0] = ComputeAutomaticProxyVolumeResolution(size.x, m_ResolutionProbesPerUnit);
        result[1] = ComputeAutomaticProxyVolumeResolution(size.y, m_ResolutionProbesPerUnit);
        result[2] = ComputeAutomaticProxyVolumeResolution(size.z, m_ResolutionProbesPerUnit);
    }
    // The grid is capped before anything is sized from it.
    for (int axis = 0; axis < 3; ++axis)
    {
        const uint32_t capped = std::min(result[axis], kMaxProxyVolumeResolution);
        if (!(m_RefreshMode != 0 && IsPlayModeActive()) && capped != m_Resolution[axis])
            m_Dirty = true;
        m_Resolution[axis] = capped;
    }
}

// In probe position mode 0 the box is widened so that the outermost texel centres fall on the
// faces of the real bounds. With 4 probes and an extent of 3 the extent becomes 4, and the outer
// centres lie at 4 * 3/4 = 3. An axis with one probe is left alone, which also avoids dividing by
// zero.
AABB LightProbeProxyVolume::GetSamplingBox() const
{
    AABB box = m_Bounds;
    if (m_ProbePositionMode == 0)
    {
        float* extents[3] = {&box.m_Extent.x, &box.m_Extent.y, &box.m_Extent.z};
        for (int axis = 0; axis < 3; ++axis)
            if (m_Resolution[axis] > 1)
                *extents[axis] *= float(m_Resolution[axis]) / float(m_Resolution[axis] - 1);
    }
    return box;
}

LightProbeProxyVolumeRecord LightProbeProxyVolume::FillRenderRecord() const
{
    const Texture3D* combined = GetCombinedTexture(m_BufferIndex);
    // Until the current buffer has a combined texture there is nothing to sample, so the shared
    // default record is used.
    if (combined == nullptr)
        return GetDefaultProxyVolumeRecord();
    LightProbeProxyVolumeRecord record;
    record.texture = uint32_t(combined->GetTextureID().m_ID);
    const Texture3D* realtime = GetRealtimeTexture(m_BufferIndex);
    // The realtime pair exists only while realtime lighting is active; at other times the built-in
    // 3D texture fills the slot.
    record.alternateTexture = realtime != nullptr ? uint32_t(realtime->GetTextureID().m_ID) : uint32_t(GetBuiltinDefaultTextureID(kTexDim3D).m_ID);
    float texelY = 0.0f;
    combined->GetTexelSize(record.texelSize, texelY);
    const AABB box = GetSamplingBox();
    record.center = box.m_Center;
    record.extents = box.m_Extent;
    // The cast is needed only because the matrix getter is not const; it assigns no member of the
    // volume.
    record.worldToObject = const_cast<LightProbeProxyVolume*>(this)->GetWorldToVolumeMatrix();
    record.volumeSpace = m_BoundingBoxMode == kProxyVolumeBoxAutomaticLocal || m_BoundingBoxMode == kProxyVolumeBoxCustom;
    record.quality = m_QualityMode == 1;
    return record;
}

Texture3D* LightProbeProxyVolume::GetCombinedTexture(uint32_t buffer) const { return buffer < 2 ? ResolveTexture(m_CombinedTextures[buffer]) : nullptr; }

Texture3D* LightProbeProxyVolume::GetRealtimeTexture(uint32_t buffer) const { return buffer < 2 ? ResolveTexture(m_RealtimeTextures[buffer]) : nullptr; }

// Makes the texture pairs match the current grid, with four texels per probe along the width: a
// grid of 8 x 4 x 2 needs textures of 32 x 4 x 2. False means that a needed pair could not be
// made, though the other pair may still exist.
bool LightProbeProxyVolume::RecreateTextures(bool realtimeActive)
{
    // The grid is capped when it is computed; the sizes below never pass 4 x 32.
    const int width = 4 * int(m_Resolution[0]), height = int(m_Resolution[1]), depth = int(m_Resolution[2]);
    bool made = MaintainPair(m_CombinedTextures, "LPPV_CombinedSHCoefficients", width, height, depth);
    if (!realtimeActive)
    {
        // Released as soon as realtime lighting is off, so the memory is not held for a pair that
        // is not needed.
        DestroyTexture(m_RealtimeTextures[0]);
        DestroyTexture(m_RealtimeTextures[1]);
    }
    else if (!MaintainPair(m_RealtimeTextures, "LPPV_RealtimeSHCoefficients", width, height, depth))
        made = false;
    return made;
}

// The volume owns its textures through their IDs, so they must be destroyed here, before the base
// class cleans up.
void LightProbeProxyVolume::CleanupBeforeDestroy()
{
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        DestroyTexture(m_CombinedTextures[buffer]);
        DestroyTexture(m_RealtimeTextures[buffer]);
    }
    Behaviour::CleanupBeforeDestroy();
}

// Does nothing when there is no manager, so the volume is then not registered.
void LightProbeProxyVolume::RegisterWithManager()
{
    if (EngineLightProbeProxyVolumeManager* manager = GetEngineLightProbeProxyVolumeManager())
        manager->AddVolume(*this);
}

void LightProbeProxyVolume::UnregisterFromManager()
{
    if (EngineLightProbeProxyVolumeManager* manager = GetEngineLightProbeProxyVolumeManager())
        manager->RemoveVolume(*this);
    // Reset even when the manager has already been destroyed, so the volume never keeps an index
    // into a list that is gone.
    m_ManagerIndex = -1;
}

void RegisterLightProbeProxyVolumeClass()
{
    // The manager's lifetime is tied to the class through these callbacks: it is created when the
    // class is initialised and destroyed at class cleanup.
    RegisterObjectClass({&LightProbeProxyVolume::s_Type, Behaviour::GetTypeStatic(), "LightProbeProxyVolume", "", "Core", 259, sizeof(LightProbeProxyVolume),
                         &ProduceObjectOfType<LightProbeProxyVolume>, &InitializeLightProbeProxyVolumeClass, nullptr, &CleanupLightProbeProxyVolumeClass});
}
