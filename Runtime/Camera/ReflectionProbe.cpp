/*
 * Holds the settings of a reflection probe and decides which texture stands for its reflection.
 * Loading and registering hand the probe to the ReflectionProbeUpdates manager and schedule
 * refreshes for realtime probes, according to their refresh mode. CreateProbeTexture builds a
 * render texture from the settings and the device's formats, while GetTexture picks between
 * target, realtime, baked and custom textures. One field list, TransferFields, serves writing,
 * both kinds of reading and the type tree. The manager may be absent, and the code here then skips
 * the calls to it.
 */
#include "Runtime/Camera/ReflectionProbe.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbeUpdates.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

TypeRecord ReflectionProbe::s_Type;

namespace
{
constexpr uint32_t kProbeEnumMetaFlags = 0x800000;
constexpr uint32_t kProbeBitFieldMetaFlags = 0x400001;
constexpr uint32_t kProbeTextureHideFlags = 61;
constexpr int kProbeLinearColorSpace = 1;
constexpr int kProbeTextureDimension2D = 2;
constexpr int kProbeTextureDimensionCube = 4;
constexpr int kProbeTrilinearFilter = 2;
constexpr int kProbeLoadedFromCode = 4;
constexpr int kProbeRendererGLES20 = 8;

// Decides for UseHDR whether the device's default HDR format really counts as HDR. A format
// outside the list gives false, and the probe then uses the default non-HDR format even with m_HDR
// set.
bool IsHDRProbeFormat(RenderTextureFormat format)
{
    switch (format)
    {
    case 2:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 22:
        return true;
    default:
        return false;
    }
}

// Gives null for ID 0, for an ID without a live object and for an object of another type, so the
// cast is made only after the type check.
RenderTexture* ResolveRenderTexture(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
}
} // namespace

// Follows the sRGB curve below 1 and a plain power of 1/2.2 above it; zero and negative values
// give 0. For example 0.001 becomes 0.01292 on the linear part, 0.5 becomes about 0.735 and 2
// becomes about 1.37. Exactly 1 is returned unchanged, without rounding from the power function.
float ConvertLinearProbeIntensityToGamma(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

ReflectionProbe::ReflectionProbe(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}

ReflectionProbe::~ReflectionProbe() = default;

// Sets the plain settings and the render ID. The custom and baked texture references and the
// realtime texture are not assigned here.
void ReflectionProbe::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Type = kReflectionProbeCube;
    m_Mode = kReflectionProbeBaked;
    m_RefreshMode = kReflectionProbeRefreshOnLoad;
    m_TimeSlicingMode = kReflectionProbeSliceAllFacesTogether;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_BoxSize = Vector3f(10, 10, 10);
    m_BoxOffset = Vector3f(0, 0, 0);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_CullingMask = 0xFFFFFFFFu;
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_Importance = 1;
    m_RenderID = kReflectionProbeNoRenderID;
}

// Brings loaded or scripted values into the ranges the rest of the class expects. The near plane
// has to be settled before the far plane, because the far limit is derived from it: near 0 and far
// 0 end as 0.01 and 0.01001.
void ReflectionProbe::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_Resolution = std::max(m_Resolution, 2);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // replaced as well. The far plane check below uses the same form.
    if (!(m_NearClip > 0.01f))
        m_NearClip = 0.01f;
    m_ShadowDistance = std::max(m_ShadowDistance, 0.0f);
    if (!(m_FarClip > m_NearClip + 0.00001f))
        m_FarClip = m_NearClip + 0.00001f;
    m_IntensityMultiplier = std::max(m_IntensityMultiplier, 0.0f);
    m_BlendDistance = std::max(m_BlendDistance, 0.0f);
    // The template argument is spelled out because the literal 0 is an int and the types would not
    // match otherwise.
    m_Importance = std::max<int16_t>(m_Importance, 0);
}

void ReflectionProbe::OnLoaded(int mode)
{
    Behaviour::OnLoaded(mode);
    m_NeedsUpdate = true;
    // Only probes that refresh on load are scheduled here. Those refreshing every frame are
    // scheduled in RegisterWithManager.
    if (m_Mode == kReflectionProbeRealtime && m_RefreshMode == kReflectionProbeRefreshOnLoad)
        if (ReflectionProbeUpdates* manager = GetReflectionProbeUpdates())
            manager->ScheduleTask(kReflectionProbeTaskFullRefresh, *this, kReflectionProbeAllFaces);
    if (m_Mode == kReflectionProbeRealtime && m_HDR)
    {
        GfxDevice* device = GetUncheckedGfxDevice();
        // Without a device the generic HDR format is used for the support check, so the check
        // still has a format to ask about.
        const RenderTextureFormat format = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : RenderTextureFormat(kRTFormatDefaultHDR);
        if (!GetGraphicsCaps().IsFormatSupported(GetGraphicsFormatForRenderTextureFormat(format, false), kUsageRender, 0))
        {
            WarningStringObject("HDR Render Texture not supported, disabling HDR on reflection probe.", GetInstanceID());
            // Changes the setting itself, so UseHDR returns false from now on and later textures
            // of this probe use the non-HDR format.
            m_HDR = false;
        }
    }
}

void ReflectionProbe::RegisterWithManager()
{
    ReflectionProbeUpdates* manager = GetReflectionProbeUpdates();
    if (manager == nullptr)
        return;
    // The probe is added before the manager is asked whether it is enabled and before a task is
    // scheduled for it.
    manager->AddProbe(*this);
    m_NeedsUpdate = true;
    if (m_Mode == kReflectionProbeRealtime && m_RefreshMode == kReflectionProbeRefreshEveryFrame && manager->IsEnabled(*this))
        manager->ScheduleTask(kReflectionProbeTaskFullRefresh, *this, kReflectionProbeAllFaces);
}

// The realtime texture is released even when there is no manager, since the probe holds it itself.
void ReflectionProbe::UnregisterFromManager()
{
    if (ReflectionProbeUpdates* manager = GetReflectionProbeUpdates())
        manager->RemoveProbe(*this);
    ReleaseRealtimeTexture();
}

RenderTexture* ReflectionProbe::GetLiveTargetTexture() const { return ResolveRenderTexture(m_TargetTexture); }

// Returns an instance ID, or 0 for an unknown mode after logging an error. A realtime probe
// prefers a live target texture, then its own texture once that has a result, and otherwise the
// baked one, so a texture that has not been rendered yet is never handed out.
int32_t ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
    case kReflectionProbeBaked:
        return m_BakedTexture.GetInstanceID();
    case kReflectionProbeRealtime:
        if (RenderTexture* target = GetLiveTargetTexture())
            return target->GetInstanceID();
        if (m_RealtimeTexture != nullptr && m_HasRealtimeResult)
            return m_RealtimeTexture->GetInstanceID();
        return m_BakedTexture.GetInstanceID();
    case kReflectionProbeCustom:
        return m_CustomBakedTexture.GetInstanceID();
    default:
        ErrorStringObject(FormatString("Unknown probe mode: %d", m_Mode).c_str(), GetInstanceID());
        return 0;
    }
}

// The offset is added along the world axes; the transform's rotation and scale play no part.
// Position (1, 2, 3) with offset (0, 1, 0) gives (1, 3, 3), and without a game object or transform
// the result is the offset alone.
Vector3f ReflectionProbe::GetProbePosition() const
{
    Vector3f position(0, 0, 0);
    if (GameObject* gameObject = GetGameObject())
        if (Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent()))
            position = transform->GetPosition();
    return position + m_BoxOffset;
}

// Half the box size per axis, made positive so that a negative size still gives usable extents: 10
// gives 5, and -4 gives 2.
Vector3f ReflectionProbe::GetBoxExtents() const
{
    return Vector3f(std::fabs(m_BoxSize.x * 0.5f), std::fabs(m_BoxSize.y * 0.5f), std::fabs(m_BoxSize.z * 0.5f));
}

// Values for decoding the texture GetTexture currently selects, scaled by the intensity
// multiplier. When that ID leads to no live texture, they come from a generic setting that depends
// on the active colour space, so the result is defined in either case.
Vector4f ReflectionProbe::GetTextureHDRDecodeValues() const
{
    const int32_t id = GetTexture();
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    const Texture* texture = object != nullptr && object->Is<Texture>() ? static_cast<const Texture*>(object) : nullptr;
    const TextureDecodeValues values = texture != nullptr ? GetTextureDecodeValuesForTexture(texture, m_IntensityMultiplier)
                                                          : GetTextureDecodeValues(0, false, GetActiveColorSpace() == kProbeLinearColorSpace, m_IntensityMultiplier);
    return Vector4f(values.x, values.y, values.z, values.w);
}

// The setting alone is not enough: there must be a device, and its default HDR format must be in
// the list of IsHDRProbeFormat.
bool ReflectionProbe::UseHDR() const
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return m_HDR && device != nullptr && IsHDRProbeFormat(device->GetDefaultHDRRenderTextureFormat());
}

bool ReflectionProbe::ProbeTexturesUseMipMaps()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxDevice* device = GetUncheckedGfxDevice();
    // The lowest OpenGL ES level renders into other mips only with both capabilities.
    if (device != nullptr && int(device->GetRenderer()) == kProbeRendererGLES20)
        return caps.hasMipmappedRenderTextures && caps.hasMipLevelBias;
    return caps.hasMipmappedRenderTextures;
}

// Creates a texture matching the current settings and returns it without storing it in
// m_RealtimeTexture, so keeping it is up to the caller. useMipMaps is a request that a target
// texture without mips turns off.
RenderTexture* ReflectionProbe::CreateProbeTexture(bool useMipMaps)
{
    const bool hdr = UseHDR();
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a device the generic format constants stand in; with one, its own default for HDR or
    // non-HDR is taken.
    const RenderTextureFormat format = device == nullptr ? (hdr ? kRTFormatDefaultHDR : kRTFormatDefault)
                                       : hdr            ? device->GetDefaultHDRRenderTextureFormat()
                                                        : device->GetDefaultRenderTextureFormat();
    int size = m_Resolution;
    if (RenderTexture* target = GetLiveTargetTexture())
    {
        // A live target texture overrides m_Resolution with its width. The size limits below apply
        // to this value too.
        size = target->GetDesc().width;
        if (useMipMaps)
            useMipMaps = target->GetMipMap();
    }
    // Sizes from 16 to 2048 pass unchanged. 15 or less is replaced by the minimum and 2049 or more
    // by the maximum, each with a warning naming the probe.
    if (size <= 15)
    {
        WarningStringObject(FormatString("The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.",
                                         GetMinBakedCubemapResolution(), GetName())
                                .c_str(),
                            GetInstanceID());
        size = GetMinBakedCubemapResolution();
    }
    else if (size > 2048)
    {
        WarningStringObject(FormatString("The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.",
                                         GetMaxBakedCubemapResolution(), GetName())
                                .c_str(),
                            GetInstanceID());
        size = GetMaxBakedCubemapResolution();
    }
    // The description is filled in completely before Create is called, so the texture is created
    // with its final size, format and dimension.
    RenderTexture* texture = NewObject<RenderTexture>(kMemTexture);
    texture->ResetToDefaults();
    texture->SetHideFlags(kProbeTextureHideFlags);
    texture->SetName(GetName());
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetFormat(format);
    texture->SetDepthFormat(0);
    texture->SetDimension(m_Type == kReflectionProbeCube ? kProbeTextureDimensionCube : kProbeTextureDimension2D);
    // sRGB conversion is wanted only for non-HDR textures in linear colour space; HDR textures are
    // read and written without it.
    texture->SetSRGBReadWrite(!hdr && GetActiveColorSpace() == kProbeLinearColorSpace);
    texture->SetMipMap(useMipMaps);
    // Mip levels are not generated automatically, so a texture with mips needs its lower levels
    // filled explicitly.
    texture->SetAutoGenerateMips(false);
    if (useMipMaps)
        texture->SetFilterMode(kProbeTrilinearFilter);
    texture->SetAnisoLevel(0);
    texture->Create();
    texture->OnLoaded(kProbeLoadedFromCode);
    return texture;
}

// Can be called without a realtime texture; the flag and the pointers are cleared either way, and
// GetTexture then falls back to the target or baked texture.
void ReflectionProbe::ReleaseRealtimeTexture()
{
    if (m_RealtimeTexture != nullptr)
        Object::DestroyPersistentAware(m_RealtimeTexture);
    m_HasRealtimeResult = false;
    m_RealtimeTexture = nullptr;
    m_RenderData = nullptr;
    // Comes after the members are cleared, so a manager asking for the probe's texture no longer
    // sees the destroyed one. A negative culling index skips the call.
    if (m_CullingIndex >= 0)
        if (ReflectionProbeUpdates* manager = GetReflectionProbeUpdates())
            manager->UpdateProbeTexture(*this);
}

// The order of the calls is the order of the data in the stream, so moving, adding or removing a
// field changes the stored layout. Runtime state such as the realtime texture and the render ID is
// not stored.
template<typename Fields>
void ReflectionProbe::TransferFields(Fields& fields)
{
    fields.Version(2);
    fields.Basic("m_Type", m_Type, kProbeEnumMetaFlags);
    fields.Basic("m_Mode", m_Mode, kProbeEnumMetaFlags);
    fields.Basic("m_RefreshMode", m_RefreshMode, kProbeEnumMetaFlags);
    fields.Basic("m_TimeSlicingMode", m_TimeSlicingMode, kProbeEnumMetaFlags);
    fields.Basic("m_Resolution", m_Resolution);
    fields.Basic("m_UpdateFrequency", m_UpdateFrequency, kProbeEnumMetaFlags);
    fields.Value("m_BoxSize", m_BoxSize);
    fields.Value("m_BoxOffset", m_BoxOffset);
    fields.Basic("m_NearClip", m_NearClip);
    fields.Basic("m_FarClip", m_FarClip);
    fields.Basic("m_ShadowDistance", m_ShadowDistance);
    fields.Basic("m_ClearFlags", m_ClearFlags);
    fields.Value("m_BackGroundColor", m_BackGroundColor);
    // The mask is stored as a nested record with a version of its own, separate from the probe's
    // version 2.
    fields.Record("m_CullingMask", "BitField", &m_CullingMask, [&] {
        fields.Version(2);
        fields.Basic("m_Bits", m_CullingMask, kProbeBitFieldMetaFlags);
    });
    fields.Basic("m_IntensityMultiplier", m_IntensityMultiplier);
    fields.Basic("m_BlendDistance", m_BlendDistance);
    fields.Basic("m_HDR", m_HDR);
    fields.Basic("m_BoxProjection", m_BoxProjection);
    fields.Basic("m_RenderDynamicObjects", m_RenderDynamicObjects);
    fields.Basic("m_UseOcclusionCulling", m_UseOcclusionCulling);
    fields.Basic("m_Importance", m_Importance);
    // Pads after the one-byte flags and the 16-bit importance, so the references that follow start
    // aligned.
    fields.Align();
    fields.Reference("m_CustomBakedTexture", m_CustomBakedTexture, "Texture");
    fields.Reference("m_BakedTexture", m_BakedTexture, "Texture");
    // Data of version 1 holds the intensity in linear form, so it is converted after reading: a
    // stored 0.5 becomes about 0.735. Only the checked read is asked for a stored version; the
    // other transfers compile without this step.
    if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
            m_IntensityMultiplier = ConvertLinearProbeIntensityToGamma(m_IntensityMultiplier);
}

// The base class fields come first here and in the three functions below. Reading has to use the
// same order as writing.
void ReflectionProbe::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void ReflectionProbe::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void ReflectionProbe::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void ReflectionProbe::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

// Visits just the references instead of running TransferFields. A reference added there must be
// added here too, or it would keep its old ID after remapping.
void ReflectionProbe::RemapReferences(RemapTransfer& transfer)
{
    Behaviour::RemapReferences(transfer);
    RemapFields fields(transfer);
    fields.Reference("m_CustomBakedTexture", m_CustomBakedTexture, "Texture");
    fields.Reference("m_BakedTexture", m_BakedTexture, "Texture");
}

// Registers the type under Behaviour, together with its instance size and the function that
// produces new probes.
void RegisterReflectionProbeClass()
{
    RegisterObjectClass({&ReflectionProbe::s_Type, Behaviour::GetTypeStatic(), "ReflectionProbe", "", "Core", 215, sizeof(ReflectionProbe),
                         &ProduceObjectOfType<ReflectionProbe>});
}
