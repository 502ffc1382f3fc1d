/*
 * Keeps a light's settings in a reference-counted SharedLightData record, derives from them the
 * values that rendering, halos and flares read, and serializes and animates them. Edits go through
 * UnshareData, which copies the record while someone else still holds it, so those holders keep
 * the old values. A typical setter writes one setting, validates it where needed and calls
 * SettingsChanged, which notifies the LightListManager, recomputes the derived values and then
 * updates the halo and flare. Loading fills the raw fields through TransferFields, and OnLoaded
 * afterwards brings the derived values in line.
 */
#include "Runtime/Graphics/Lighting/Light/Light.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightSetup.h"
#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferEventLists.h"
#include "Runtime/Graphics/Lighting/Light/LightListManager.h"
#include "Runtime/Graphics/Lighting/Presentation/LightPresentation.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

// Filled in when RegisterLightClass passes its address to the type registry.
TypeRecord Light::s_Type;

namespace
{
constexpr uint32_t kLightBitFieldMetaFlags = 0x400001;
constexpr int kLinearColorSpace = 1;

// Without graphics settings the answer is false, which selects the gamma branch of
// ComputeLightFinalColor.
bool LightsUseLinearIntensity()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}

float ClampBelowAndAbove(float value, float low, float high)
{
    if (value < low)
        return low;
    return value > high ? high : value;
}

// Zero counts as positive. SetSharedLightTransform relies on this: a factor of 0 would make the
// light's matrix impossible to invert.
float SignOf(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

// Id 0 means no cookie. Callers must also expect null for an id whose texture cannot be found.
Texture* ResolveCookie(int32_t instanceID)
{
    return instanceID != 0 ? PPtr<Texture>(instanceID).Get() : nullptr;
}

// The cookie description: texture id, dimension, size, texel size and the HDR decode
// values of the texture's usage (its sRGB flag counts only in linear colour space).
void FillCookieDescription(SharedLightData& data)
{
    // The bytes are cleared first, so a light without a cookie ends up with an all-zero
    // description instead of the previous texture's.
    std::memset(data.cookie.bytes, 0, sizeof(data.cookie.bytes));
    Texture* texture = ResolveCookie(data.cookieID);
    if (texture == nullptr)
        return;
    const int32_t words[4] = {int32_t(texture->GetTextureID().m_ID), int32_t(texture->GetDimension()), texture->GetDataWidth(), texture->GetDataHeight()};
    // A 256 x 128 texture gives 1/256 and 1/128. A size of 0 gives 0 instead of a division by
    // zero.
    const float texel[2] = {words[2] > 0 ? 1.0f / float(words[2]) : 0.0f, words[3] > 0 ? 1.0f / float(words[3]) : 0.0f};
    const TextureDecodeValues decode = GetTextureDecodeValuesForTexture(texture, 1.0f);
    const float decodeValues[4] = {decode.x, decode.y, decode.z, decode.w};
    // The four integers take bytes 0 to 15 and the two texel sizes bytes 16 to 23. The decode
    // values have their own fixed offset, which must stay at 24 or above so that the parts do not
    // overlap.
    std::memcpy(data.cookie.bytes, words, sizeof(words));
    std::memcpy(data.cookie.bytes + sizeof(words), texel, sizeof(texel));
    std::memcpy(data.cookie.bytes + kCookieDecodeValuesOffset, decodeValues, sizeof(decodeValues));
}

struct PresentationStrengths
{
    float halo = 0.5f;
    float flare = 1.0f;
    float flareFadeSpeed = 3.0f;
};

// The render settings' strengths, or their defaults without render settings.
PresentationStrengths GetPresentationStrengths()
{
    PresentationStrengths strengths;
    if (const RenderSettings* settings = GetRenderSettings())
    {
        strengths.halo = settings->m_HaloStrength;
        strengths.flare = settings->m_FlareStrength;
        strengths.flareFadeSpeed = settings->m_FlareFadeSpeed;
    }
    return strengths;
}

// The final colour as halos and flares take it: in gamma space.
ColorRGBAf GetPresentationColor(const SharedLightData& data)
{
    ColorRGBAf color = data.finalColor;
    // Alpha is passed on unconverted. In the other colour space the colour is used as it is.
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
    return color;
}

// The flare type is looked up by name, so an id counts as a flare only while a type called "Flare"
// is registered and the object derives from it. Id 0, an unknown object and a missing type all
// give false.
bool IsFlareAsset(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    const TypeRecord* flare = object != nullptr ? FindTypeByName("Flare") : nullptr;
    return flare != nullptr && object->IsDerivedFrom(flare);
}

// Installed as a callback by InitializeLightClass. The caller passes the intensity mode in, so the
// graphics settings are not asked again for each light.
void LightsRecalculateAllColors(bool linearIntensity)
{
    if (LightListManager* manager = GetLightListManager())
        for (Light* light : manager->GetAllLights())
            light->UpdateFinalColor(linearIntensity);
}

// The light settings the animation binding reads and writes.
float GetAnimatedLightValue(Object* object, LightAnimatedProperty property);
void SetAnimatedLightValue(Object* object, LightAnimatedProperty property, float value);
} // namespace

// Writes the defaults, including derived values, as constants without running
// PrecalcSharedLightData. If a default changes here, the derived constants that depend on it have
// to change too.
void ResetSharedLightData(SharedLightData& data)
{
    data.shadowType = 0;
    data.shadowResolution = -1;
    data.shadowCustomResolution = -1;
    data.shadowNormalBias = 0.4f;
    data.shadowNearPlane = 0.2f;
    data.settings = LightSettings();
    data.type = kLightPoint;
    data.areaSize[0] = data.areaSize[1] = 1.0f;
    // Cotangent and inverse cosine of 15 degrees, the half angle of a 30 degree cone, as
    // PrecalcSharedLightData would compute them.
    data.cotanHalfSpotAngle = 3.7320508f;
    data.invCosHalfSpotAngle = 1.0352762f;
    data.renderMode = kLightRenderModeAuto;
    data.lightmapping = 4;
    data.shadowCasterMode = 0;
    data.hasCookie = 0;
    data.drawHalo = 0;
    data.cullingMask = 0xFFFFFFFFu;
    data.colorTemperature = 6570.0f;
    data.useColorTemperature = 0;
    data.finalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The area formula of PrecalcSharedLightData for a 1 x 1 light at intensity 1: 0.5 * sqrt(1 /
    // 0.005 - 1) = 0.5 * sqrt(199), about 7.0534.
    data.areaRange = 7.0533681f;
    data.bounceIntensity = 1.0f;
    std::memset(data.cookie.bytes, 0, 4);
    // The render-facing copies follow the settings.
    data.color[0] = data.color[1] = data.color[2] = 1.0f;
    data.intensity = data.settings.intensity;
    data.range = data.settings.range;
    data.spotAngle = data.settings.spotAngle;
    data.cookieSize = data.settings.cookieSize;
    data.shadowStrength = data.settings.shadowStrength;
    data.shadowBias = data.settings.shadowBias;
    data.giLight.RefreshFalloffTable();
}

// Forces the stored settings into their valid ranges and drops a cookie that does not suit the
// light type. It changes settings only; the derived values follow when PrecalcSharedLightData
// runs, so callers validate first and refresh afterwards.
void ValidateSharedLightData(SharedLightData& data)
{
    if (Texture* cookie = ResolveCookie(data.cookieID))
    {
        const bool cube = cookie->GetDimension() == kTexDimCUBE;
        // Point lights need a cube texture and the other types must not have one; either mismatch
        // clears the cookie. A cookie id that does not resolve to a texture never gets here and is
        // kept.
        if ((data.type == kLightPoint) != cube)
            data.cookieID = 0;
        else if (data.type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", data.instanceID);
            data.cookieID = 0;
        }
    }
    data.type = std::clamp(data.type, int32_t(kLightSpot), int32_t(kLightDisc));
    // Accepted values are 1, 2 and 4; anything else becomes 4.
    if (data.lightmapping != 1 && data.lightmapping != 2 && data.lightmapping != 4)
        data.lightmapping = 4;
    // Comes after the check above because rectangle and disc lights take 2 whatever was stored.
    if (data.type == kLightRectangle || data.type == kLightDisc)
        data.lightmapping = 2;

    LightSettings& settings = data.settings;
    settings.range = std::max(settings.range, 0.0f);
    settings.intensity = std::max(settings.intensity, 0.0f);
    data.areaSize[0] = std::max(data.areaSize[0], 0.0f);
    data.areaSize[1] = std::max(data.areaSize[1], 0.0f);
    CheckLightSettingsConsistency(settings);

    settings.shadowBias = ClampBelowAndAbove(settings.shadowBias, 0.0f, 10.0f);
    data.shadowNormalBias = ClampBelowAndAbove(data.shadowNormalBias, 0.0f, 3.0f);
    // The lower bound follows the range up to a cap: range 5 gives 0.05, while range 20 would give
    // 0.2 and is held at 0.1. The range is therefore clamped before this line.
    data.shadowNearPlane = ClampBelowAndAbove(data.shadowNearPlane, std::min(settings.range * 0.01f, 0.1f), 10.0f);
    settings.shadowStrength = ClampBelowAndAbove(settings.shadowStrength, 0.0f, 1.0f);
    data.bounceIntensity = std::max(data.bounceIntensity, 0.0f);
}

// The two modes differ in where intensity enters. For a channel of 0.5 at intensity 2, the linear
// mode converts 0.5 and doubles the result, while the other mode converts the product 1.0. Colour
// temperature has an effect in the linear mode only.
void ComputeLightFinalColor(SharedLightData& data, bool linearIntensity)
{
    const ColorRGBAf& color = data.settings.color;
    const float intensity = data.settings.intensity;
    if (linearIntensity)
    {
        const ColorRGBAf tint = data.useColorTemperature ? ColorTemperatureToRGB(data.colorTemperature) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        data.finalColor = ColorRGBAf(tint.r * GammaToLinearSpace(color.r) * intensity, tint.g * GammaToLinearSpace(color.g) * intensity,
                                     tint.b * GammaToLinearSpace(color.b) * intensity, tint.a * color.a * intensity);
    }
    else
        data.finalColor = ColorRGBAf(GammaToLinearSpace(intensity * color.r), GammaToLinearSpace(intensity * color.g),
                                     GammaToLinearSpace(intensity * color.b), intensity * color.a);
}

// Recomputes the values derived from the settings. It has to run after a change to colour,
// intensity, range, angle, area size or transform, or the renderer goes on reading the previous
// values. The final colour comes first because the render-facing colour is divided out of it.
void PrecalcSharedLightData(SharedLightData& data, bool linearIntensity)
{
    ComputeLightFinalColor(data, linearIntensity);
    const LightSettings& settings = data.settings;
    // Half the cone angle in radians: 30 degrees gives 15 / 360 * 2 * 3.1415927, about 0.2618.
    const float halfAngle = (settings.spotAngle * 0.5f / 360.0f) * 2.0f * 3.1415927f;
    data.cotanHalfSpotAngle = std::cos(halfAngle) / std::sin(halfAngle);
    data.invCosHalfSpotAngle = 1.0f / std::cos(halfAngle);
    // Below the cut-off intensity the root's argument turns negative: the range is then 0
    // instead of NaN, so no NaN reaches shadows or the GI keys.
    data.areaRange = std::max(data.areaSize[0], data.areaSize[1]) * 0.5f * std::sqrt(std::max(settings.intensity / 0.005f - 1.0f, 0.0f));

    // What culling and the render loops read: the final colour as colour x intensity.
    data.intensity = settings.intensity;
    // Dividing the intensity out again makes data.color times data.intensity equal the final
    // colour. At intensity 0 the scale is 0, so the colour turns black and nothing is divided by
    // zero.
    const float scale = settings.intensity > 0.0f ? 1.0f / settings.intensity : 0.0f;
    data.color[0] = data.finalColor.r * scale;
    data.color[1] = data.finalColor.g * scale;
    data.color[2] = data.finalColor.b * scale;
    data.range = settings.range;
    data.spotAngle = settings.spotAngle;
    data.cookieSize = settings.cookieSize;
    data.shadowStrength = settings.shadowStrength;
    data.shadowBias = settings.shadowBias;
    // The values the render loops hand the shaders (colour in the player's colour space,
    // position or direction, range and attenuation) follow the light's.
    PrecalcLightShaderData(data, GetActiveColorSpace());
}

// Takes position and rotation from the transform but keeps just the sign of its scale. A scale of
// (2, -3, 1) becomes (1, -1, 1), so mirroring survives while distances in light space stay in
// world units.
void SetSharedLightTransform(SharedLightData& data, Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    const Vector3f scale = transform.GetLossyScale();
    const Vector3f sign(SignOf(scale.x), SignOf(scale.y), SignOf(scale.z));
    data.lightToWorld.SetTRS(position, rotation, sign);
    // If the inversion fails, identity replaces whatever the inverse matrix held before.
    if (!Matrix4x4f::InvertAffine(data.lightToWorld, data.worldToLight))
        data.worldToLight = Matrix4x4f(Matrix4x4f::IdentityTag());
}

// m_Data is set here and stays non-null until CleanupBeforeDestroy; the methods in between use it
// without a check.
Light::Light(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_ManagerNode(this), m_Data(new SharedLightData()) {}

// After CleanupBeforeDestroy the pointer is null, so the reference is not released a second time.
Light::~Light()
{
    if (m_Data != nullptr)
        m_Data->Release();
}

void Light::CleanupBeforeDestroy()
{
    Behaviour::CleanupBeforeDestroy();
    if (m_Data != nullptr)
    {
        // Releasing the record does not destroy it while others hold a reference, so the attached
        // command buffers are cleared explicitly.
        if (m_Data->commandBuffers.lists != nullptr)
            m_Data->commandBuffers.lists->ClearAll();
        m_Data->Release();
    }
    m_Data = nullptr;
}

// Makes m_Data the light's own before it is changed. With a count of 1 nothing happens; otherwise
// the light moves to a copy and gives up its reference to the old record. A reference to the
// record obtained before this call may then point to the old one, so fetch it again afterwards.
void Light::UnshareData()
{
    if (m_Data->refCount.load(std::memory_order_acquire) == 1)
        return;
    SharedLightData* copy = new SharedLightData(*m_Data);
    // The light keeps the very buffers attached to it; readers of the old record get
    // copies of them.
    if (CommandBufferEventLists* lists = m_Data->commandBuffers.lists)
    {
        // The lists change sides: the copy takes the original object and the old record receives
        // the duplicate. A pointer from GetCommandBuffers therefore still names the light's own
        // lists after unsharing.
        copy->commandBuffers.lists = lists;
        m_Data->commandBuffers.lists = new CommandBufferEventLists(*lists);
    }
    m_Data->Release();
    m_Data = copy;
}

// An event outside 0 to kLightEventCount - 1 is ignored before anything is copied. The lists are
// created with the first buffer, so lights without command buffers have none.
void Light::AddCommandBuffer(int event, RenderingCommandBuffer& buffer, uint32_t shadowPassMask)
{
    if (event < 0 || event >= kLightEventCount)
        return;
    UnshareData();
    if (m_Data->commandBuffers.lists == nullptr)
        m_Data->commandBuffers.lists = new CommandBufferEventLists(kLightEventCount);
    m_Data->commandBuffers.lists->Add(event, buffer, shadowPassMask);
}

void Light::RemoveCommandBuffers(int event)
{
    UnshareData();
    if (CommandBufferEventLists* lists = m_Data->commandBuffers.lists)
        lists->Clear(event);
}

void Light::RemoveAllCommandBuffers()
{
    UnshareData();
    if (CommandBufferEventLists* lists = m_Data->commandBuffers.lists)
        lists->ClearAll();
}

// Null until a command buffer has been added.
const CommandBufferEventLists* Light::GetCommandBuffers() const { return m_Data->commandBuffers.lists; }

// The way to get a writable record. Writing through m_Data without this step would change values
// that other holders are reading.
SharedLightData& Light::EditSharedData()
{
    UnshareData();
    return *m_Data;
}

LightSettings& Light::EditSettings()
{
    return EditSharedData().settings;
}

// Setters call this after writing and validating, because the derived values are computed from
// whatever the settings hold at that moment.
void Light::SettingsChanged()
{
    NotifyChanged();
    RefreshDerivedState();
}

void Light::NotifyChanged()
{
    if (LightListManager* manager = GetLightListManager())
        manager->DispatchLightChanged(*this);
}

// The order matters: SetupHalo and SetupFlare take their colour from finalColor, which
// PrecalcSharedLightData has just written.
void Light::RefreshDerivedState()
{
    SharedLightData& data = EditSharedData();
    data.hasCookie = ResolveCookie(data.cookieID) != nullptr ? 1 : 0;
    PrecalcSharedLightData(data, LightsUseLinearIntensity());
    SetupHalo();
    SetupFlare();
}

// Brings the halo in line with the light's current state and can be called repeatedly. When the
// conditions hold, the halo is created once and then updated under the same handle; when one
// fails, an existing halo is deleted. Handle 0 means there is none.
void Light::SetupHalo()
{
    HaloManager* halos = GetLightPresentation().halos;
    GameObject* gameObject = GetGameObject();
    if (halos != nullptr && m_Data->drawHalo != 0 && gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled())
    {
        const float strength = GetPresentationStrengths().halo;
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo(kHaloOwnerLight);
        // AddHalo may yield no handle. The light then goes without a halo, and the next call tries
        // again.
        if (m_HaloHandle == 0)
            return;
        const ColorRGBAf color = GetPresentationColor(*m_Data);
        const float scale = LinearToGammaSpace(strength);
        const ColorRGBAf scaled(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
        const bool area = m_Data->type == kLightRectangle || m_Data->type == kLightDisc;
        // Area lights are sized by their longer side, others by their range. With a strength of
        // 0.5 and a range of 10 the halo size is 5.
        const float sizeBase = area ? std::max(m_Data->areaSize[0], m_Data->areaSize[1]) : m_Data->settings.range;
        halos->UpdateHalo(m_HaloHandle, static_cast<Transform*>(gameObject->GetTransformComponent()), ColorRGBA32::FromColorRGBAf(scaled),
                          1u << (gameObject->GetLayer() & 31), *m_Data, strength * sizeBase);
        return;
    }
    if (m_HaloHandle != 0)
    {
        if (halos != nullptr)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

// Works like SetupHalo, except that the flare asset decides whether there is a flare and that -1
// marks a missing handle, so 0 is a valid one.
void Light::SetupFlare()
{
    FlareManager* flares = GetLightPresentation().flares;
    GameObject* gameObject = GetGameObject();
    if (flares != nullptr && IsFlareAsset(m_Flare.GetInstanceID()) && gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled())
    {
        // Pending transform changes in the light list are applied before the flare entry is
        // filled.
        EnsureTransformUpToDate();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares->AddFlare(kFlareOwnerLight);
        const PresentationStrengths strengths = GetPresentationStrengths();
        FlareEntryUpdate update;
        update.flareID = m_Flare.GetInstanceID();
        update.transform = static_cast<Transform*>(gameObject->GetTransformComponent());
        update.directional = m_Data->type == kLightDirectional;
        update.color = GetPresentationColor(*m_Data);
        update.layerMask = 1u << (gameObject->GetLayer() & 31);
        update.ignoreLayers = 6; // layers 1 and 2
        update.brightness = strengths.flare;
        update.fadeSpeed = strengths.flareFadeSpeed;
        flares->UpdateFlare(m_FlareHandle, update);
        return;
    }
    if (m_FlareHandle != -1)
    {
        if (flares != nullptr)
            flares->ReleaseFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// Id 0 or an object that is not a flare makes SetupFlare release the current flare.
void Light::SetFlare(int32_t flareInstanceID)
{
    m_Flare = PPtr<Object>(flareInstanceID);
    SetupFlare();
}

// Mode 0 refreshes both, 1 halos only and 2 flares only. Other values do nothing.
void RefreshLightHalosAndFlares(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    LightListManager* manager = GetLightListManager();
    if (manager == nullptr)
        return;
    for (Light* light : manager->GetAllLights())
    {
        if (mode != 2)
            light->SetupHalo();
        if (mode != 1)
            light->SetupFlare();
    }
}

// Recomputes the derived values for the given intensity mode without notifying the manager or
// updating the halo and flare.
ColorRGBAf Light::UpdateFinalColor(bool linearIntensity)
{
    SharedLightData& data = EditSharedData();
    PrecalcSharedLightData(data, linearIntensity);
    return data.finalColor;
}

void Light::SetColor(const ColorRGBAf& color)
{
    EditSettings().color = color;
    SettingsChanged();
}

// Negative intensities are stored as 0 here, so this setter needs no CheckConsistency call.
void Light::SetIntensity(float intensity)
{
    EditSettings().intensity = intensity < 0.0f ? 0.0f : intensity;
    SettingsChanged();
}

void Light::SetRange(float range)
{
    SetLightRange(*this, range);
}

void Light::SetSpotAngle(float degrees)
{
    EditSettings().spotAngle = degrees;
    // Validation comes before SettingsChanged, so the cone values are derived from the checked
    // angle.
    CheckConsistency();
    SettingsChanged();
}

void Light::SetCookieSize(float size)
{
    EditSettings().cookieSize = size;
    CheckConsistency();
    SettingsChanged();
}

void Light::SetShadowStrength(float strength)
{
    SetLightShadowStrength(*this, strength);
}

void Light::SetShadowBias(float bias)
{
    EditSettings().shadowBias = bias;
    SettingsChanged();
}

// A new type can change other settings during validation: rectangle and disc force the
// lightmapping value to 2, and a cookie of the wrong dimension is cleared.
void Light::SetType(int32_t type)
{
    EditSharedData().type = type;
    CheckConsistency();
    SettingsChanged();
}

void Light::SetCookie(int32_t textureInstanceID)
{
    EditSharedData().cookieID = textureInstanceID;
    // Validation may reset the cookie id to 0, so the description is filled after it. The other
    // way round, it could describe a texture that the light has just rejected.
    CheckConsistency();
    FillCookieDescription(*m_Data);
    SettingsChanged();
}

// One outdated light makes the manager process the changed lights together.
void Light::EnsureTransformUpToDate()
{
    LightListManager* manager = GetLightListManager();
    if (manager != nullptr && !manager->IsTransformUpToDate(*this))
        manager->UpdateChangedLightTransforms();
}

// The derived values are recomputed as well, because the shader data includes the light's position
// or direction.
void Light::TransformChanged()
{
    SharedLightData& data = EditSharedData();
    if (GameObject* gameObject = GetGameObject())
        if (Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent()))
            SetSharedLightTransform(data, *transform);
    PrecalcSharedLightData(data, LightsUseLinearIntensity());
}

// Completes a light whose fields have just been read. The instance id is stored in the record
// because validation errors are reported against it. The manager is notified last, when the
// derived values and the cookie description are ready.
void Light::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    SharedLightData& data = EditSharedData();
    data.instanceID = GetInstanceID();
    GameObject* gameObject = GetGameObject();
    // The transform is read here only if bit 0 of loadMode is clear and the light is enabled on an
    // active object. Otherwise the matrices keep their values until RegisterWithManager or
    // TransformChanged sets them.
    if ((loadMode & 1) == 0 && GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy())
        if (Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent()))
            SetSharedLightTransform(data, *transform);
    RefreshDerivedState();
    FillCookieDescription(*m_Data);
    NotifyChanged();
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    ValidateSharedLightData(EditSharedData());
}

void Light::ResetToDefaults()
{
    ResetSharedLightData(EditSharedData());
}

// The matrices are set before AddLight, so the manager receives a light with a current transform.
// The list check keeps a repeated call from adding the light twice.
void Light::RegisterWithManager()
{
    SharedLightData& data = EditSharedData();
    if (GameObject* gameObject = GetGameObject())
        if (Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent()))
            SetSharedLightTransform(data, *transform);
    LightListManager* manager = GetLightListManager();
    if (manager != nullptr && !m_ManagerNode.IsInList())
        manager->AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::UnregisterFromManager()
{
    LightListManager* manager = GetLightListManager();
    if (manager != nullptr && m_ManagerNode.IsInList())
        manager->RemoveLight(*this);
    const LightPresentation& presentation = GetLightPresentation();
    // The handles are released directly because SetupHalo and SetupFlare would keep them while the
    // object is still active and enabled. A handle is reset even when its manager is gone.
    if (m_HaloHandle != 0)
    {
        if (presentation.halos != nullptr)
            presentation.halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        if (presentation.flares != nullptr)
            presentation.flares->ReleaseFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// Describes the serialized layout once for writing, reading, building the type tree and checked
// reading. The order of the calls is the stored order, so moving, adding or removing a field
// changes the format. It works on m_Data directly, which is why the reading callers unshare first.
template<typename Fields>
void Light::TransferFields(Fields& fields)
{
    SharedLightData& data = *m_Data;
    LightSettings& settings = data.settings;
    fields.Version(8);
    // These flags can become true only in a checked read; in the other passes the upgrade steps
    // are skipped. They overlap: data of version 4 sets atMost5, atMost6 and atMost7 but not
    // atMost2.
    bool atMost2 = false, atMost5 = false, atMost6 = false, atMost7 = false;
    if constexpr (std::is_same_v<Fields, CheckedReadFields>)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        atMost2 = transfer.IsStoredVersionAtMost(2);
        atMost5 = transfer.IsStoredVersionAtMost(5);
        atMost6 = transfer.IsStoredVersionAtMost(6);
        atMost7 = transfer.IsStoredVersionAtMost(7);
    }
    fields.Basic("m_Type", data.type);
    fields.Value("m_Color", settings.color);
    fields.Basic("m_Intensity", settings.intensity);
    fields.Basic("m_Range", settings.range);
    fields.Basic("m_SpotAngle", settings.spotAngle);
    if (!atMost2)
        fields.Basic("m_CookieSize", settings.cookieSize);
    // The stored record combines fields that live in two structures in memory: strength and bias
    // come from the settings, the rest from the shared data.
    fields.Record("m_Shadows", "ShadowSettings", &data.shadowType, [&] {
        fields.Basic("m_Type", data.shadowType);
        fields.Basic("m_Resolution", data.shadowResolution);
        fields.Basic("m_CustomResolution", data.shadowCustomResolution);
        fields.Basic("m_Strength", settings.shadowStrength);
        fields.Basic("m_Bias", settings.shadowBias);
        fields.Basic("m_NormalBias", data.shadowNormalBias);
        fields.Basic("m_NearPlane", data.shadowNearPlane);
    });
    // The record holds a plain id, so it is wrapped in a reference for the transfer and copied
    // back, because the transfer may replace it.
    PPtr<Object> cookie(data.cookieID);
    fields.Reference("m_Cookie", cookie, "Texture");
    data.cookieID = cookie.GetInstanceID();
    // Stored as a bool but kept as an integer, hence the temporary. The Align call after it pads
    // the stream before the next field.
    bool drawHalo = data.drawHalo != 0;
    fields.Basic("m_DrawHalo", drawHalo);
    data.drawHalo = drawHalo ? 1 : 0;
    fields.Align();
    bool actuallyLightmapped = data.bakingOutput.isBaked != 0;
    if (atMost6)
        fields.Basic("m_ActuallyLightmapped", actuallyLightmapped);
    LightBakingOutput& baking = data.bakingOutput;
    fields.Record("m_BakingOutput", "LightBakingOutput", &baking, [&] {
        fields.Version(2);
        bool oldMask = false;
        if constexpr (std::is_same_v<Fields, CheckedReadFields>)
            oldMask = fields.GetTransfer().IsStoredVersionAtMost(1);
        // Old baking data has one bit mask in place of separate fields. The lowest set bit among 0
        // to 3 decides: mask 8 gives bake type 1 with mixed mode 2, mask 0x20001 gives type 1 with
        // mode 0, mask 1 alone keeps type 4 but counts as baked, and mask 0 leaves the light
        // unbaked.
        if (oldMask)
        {
            baking.isBaked = 0;
            baking.probeOcclusionLightIndex = baking.occlusionMaskChannel = -1;
            baking.lightmapBakeType = 4;
            int32_t mask = 0;
            fields.Basic("lightmapBakeMask", mask);
            if ((mask & 1) != 0)
            {
                baking.isBaked = 1;
                if ((mask & (1 << 17)) != 0)
                {
                    baking.lightmapBakeType = 1;
                    baking.mixedLightingMode = 0;
                }
            }
            else if ((mask & 2) != 0)
            {
                baking.lightmapBakeType = 2;
                baking.isBaked = 1;
            }
            else if ((mask & 4) != 0)
            {
                baking.lightmapBakeType = 1;
                baking.mixedLightingMode = 1;
                baking.isBaked = 1;
            }
            else if ((mask & 8) != 0)
            {
                baking.lightmapBakeType = 1;
                baking.mixedLightingMode = 2;
                baking.isBaked = 1;
            }
            // Leaves only this record's function, so the newer fields are not looked up in old
            // data; the transfer goes on with m_Flare.
            return;
        }
        fields.Basic("probeOcclusionLightIndex", baking.probeOcclusionLightIndex);
        fields.Basic("occlusionMaskChannel", baking.occlusionMaskChannel);
        fields.Record("lightmapBakeMode", "LightmapBakeMode", &baking.lightmapBakeType, [&] {
            fields.Basic("lightmapBakeType", baking.lightmapBakeType);
            fields.Basic("mixedLightingMode", baking.mixedLightingMode);
        });
        bool isBaked = baking.isBaked != 0;
        fields.Basic("isBaked", isBaked);
        baking.isBaked = isBaked ? 1 : 0;
        fields.Align();
    });
    fields.Reference("m_Flare", m_Flare, "Flare");
    fields.Basic("m_RenderMode", data.renderMode);
    fields.Record("m_CullingMask", "BitField", &data.cullingMask, [&] {
        fields.Version(2);
        fields.Basic("m_Bits", data.cullingMask, kLightBitFieldMetaFlags);
    });
    fields.Basic("m_Lightmapping", data.lightmapping);
    fields.Basic("m_LightShadowCasterMode", data.shadowCasterMode);
    fields.Record("m_AreaSize", "Vector2f", data.areaSize, [&] {
        fields.Basic("x", data.areaSize[0]);
        fields.Basic("y", data.areaSize[1]);
    });
    fields.Basic("m_BounceIntensity", data.bounceIntensity);
    fields.Basic("m_ColorTemperature", data.colorTemperature);
    bool useTemperature = data.useColorTemperature != 0;
    fields.Basic("m_UseColorTemperature", useTemperature);
    data.useColorTemperature = useTemperature ? 1 : 0;
    fields.Align();

    // Such data has no cookie size, so it is derived from the angle: 30 degrees gives 60. This has
    // to wait until the spot angle has been read.
    if (atMost2)
        settings.cookieSize = settings.spotAngle * 2.0f;
    // Replaces the baking output with what the single stored flag tells: baked with type 2, or
    // unbaked with type 4.
    if (atMost6)
    {
        baking.probeOcclusionLightIndex = baking.occlusionMaskChannel = -1;
        if (actuallyLightmapped)
        {
            baking.lightmapBakeType = 2;
            baking.isBaked = 1;
        }
        else
        {
            baking.lightmapBakeType = 4;
            baking.mixedLightingMode = 2;
            baking.isBaked = 0;
        }
    }
    // Doubling comes before the conversion, which is applied in linear colour space only. A stored
    // 1 becomes 2 in gamma space, and the gamma-encoded value of 2 in linear space.
    if (atMost5)
    {
        settings.intensity *= 2.0f;
        if (GetActiveColorSpace() == kLinearColorSpace)
            settings.intensity = LinearToGammaSpace(settings.intensity);
    }
    if (atMost7)
    {
        data.colorTemperature = 6570.0f;
        data.useColorTemperature = 0;
    }
}

void Light::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

// The record is unshared before TransferFields overwrites it. The final colour and the
// render-facing copies still hold their earlier values afterwards; OnLoaded recomputes them.
void Light::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    UnshareData();
    StreamReadFields fields(transfer);
    TransferFields(fields);
    m_Data->giLight.RefreshFalloffTable();
}

void Light::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void Light::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    UnshareData();
    CheckedReadFields fields(transfer);
    TransferFields(fields);
    m_Data->giLight.RefreshFalloffTable();
}

// Visits just the two object references, with the same names and types as in TransferFields. A
// reference added there has to be added here too, or its id will not be remapped.
void Light::RemapReferences(RemapTransfer& transfer)
{
    Behaviour::RemapReferences(transfer);
    UnshareData();
    RemapFields fields(transfer);
    PPtr<Object> cookie(m_Data->cookieID);
    fields.Reference("m_Cookie", cookie, "Texture");
    m_Data->cookieID = cookie.GetInstanceID();
    fields.Reference("m_Flare", m_Flare, "Flare");
    m_Data->giLight.RefreshFalloffTable();
}

namespace
{
// Returns the stored settings, not the values derived for rendering. An object that is not a light
// and an unknown property both read as 0, and the halo flag reads as 1 or 0.
float GetAnimatedLightValue(Object* object, LightAnimatedProperty property)
{
    const Light* light = dynamic_cast<Light*>(object);
    if (light == nullptr)
        return 0.0f;
    const SharedLightData& data = light->GetSharedData();
    const LightSettings& settings = data.settings;
    switch (property)
    {
        case kLightColorR: return settings.color.r;
        case kLightColorG: return settings.color.g;
        case kLightColorB: return settings.color.b;
        case kLightColorA: return settings.color.a;
        case kLightCookieSize: return settings.cookieSize;
        case kLightDrawHalo: return data.drawHalo != 0 ? 1.0f : 0.0f;
        case kLightIntensity: return settings.intensity;
        case kLightRange: return settings.range;
        case kLightShadowStrength: return settings.shadowStrength;
        case kLightShadowBias: return settings.shadowBias;
        case kLightShadowNormalBias: return data.shadowNormalBias;
        case kLightShadowNearPlane: return data.shadowNearPlane;
        case kLightSpotAngle: return settings.spotAngle;
        case kLightColorTemperature: return data.colorTemperature;
        default: return 0.0f;
    }
}

void SetAnimatedLightValue(Object* object, LightAnimatedProperty property, float value)
{
    Light* light = dynamic_cast<Light*>(object);
    if (light == nullptr)
        return;
    // Relies on the four colour properties being consecutive and coming first in the enum; the
    // offset from kLightColorR is then the channel index 0 to 3.
    if (property <= kLightColorA)
    {
        // One channel is changed in a copy of the whole colour, so the other three keep their
        // values and SetColor does the refresh.
        ColorRGBAf color = light->GetSettings().color;
        float* channels[4] = {&color.r, &color.g, &color.b, &color.a};
        *channels[property - kLightColorR] = value;
        light->SetColor(color);
        return;
    }
    // These setters validate and notify by themselves, so the function returns at once instead of
    // reaching the second notification below.
    switch (property)
    {
        case kLightCookieSize: light->SetCookieSize(value); return;
        case kLightIntensity: light->SetIntensity(value); return;
        case kLightRange: light->SetRange(value); return;
        case kLightSpotAngle: light->SetSpotAngle(value); return;
        default: break;
    }
    // The shadow values and the halo flag are stored unclamped and reported.
    SharedLightData& data = light->EditSharedData();
    switch (property)
    {
        case kLightDrawHalo: data.drawHalo = value != 0.0f ? 1 : 0; break;
        case kLightShadowStrength: data.settings.shadowStrength = value; break;
        case kLightShadowBias: data.settings.shadowBias = value; break;
        case kLightShadowNormalBias: data.shadowNormalBias = value; break;
        case kLightShadowNearPlane: data.shadowNearPlane = value; break;
        case kLightColorTemperature: data.colorTemperature = value; break;
        default: break;
    }
    light->NotifyChanged();
    // The temperature can enter the final colour, so the derived values are computed again.
    if (property == kLightColorTemperature)
        light->RefreshDerivedState();
}

// Installed by InitializeLightClass as the function that frees a record's command buffer lists.
void DestroyCommandBufferLists(CommandBufferEventLists* lists) { delete lists; }

// Runs through the class registration. It creates the light list manager and installs the
// callbacks through which other parts of the engine reach lights.
void InitializeLightClass()
{
    RegisterRenamedSerializedField("Light", "m_IndirectIntensity", "m_BounceIntensity");
    // The colour is written as "m_Color"; data that names it "m_ColorFilter" still reads.
    RegisterRenamedSerializedField("Light", "m_ColorFilter", "m_Color");
    SetRecalculateAllLightColorsFunction(&LightsRecalculateAllColors);
    CreateLightListManager();
    LightAnimationAccess access;
    access.get = &GetAnimatedLightValue;
    access.set = &SetAnimatedLightValue;
    RegisterLightAnimationBinding(Light::GetTypeStatic(), access);
    GetLightPresentation().refreshLightHalosAndFlares = &RefreshLightHalosAndFlares;
    LightCommandBufferListsDestroyer() = &DestroyCommandBufferLists;
}

void CleanupLightClass()
{
    // The callback is cleared only if it is still this one, so a replacement installed by someone
    // else stays in place.
    if (GetLightPresentation().refreshLightHalosAndFlares == &RefreshLightHalosAndFlares)
        GetLightPresentation().refreshLightHalosAndFlares = nullptr;
    CleanupLightAnimationBinding();
    DestroyLightListManager();
    SetRecalculateAllLightColorsFunction(nullptr);
}
} // namespace

// Registers the type under Behaviour and hands over the functions that create a light and that set
// up and clean up the class.
void RegisterLightClass()
{
    RegisterObjectClass({&Light::s_Type, Behaviour::GetTypeStatic(), "Light", "", "Core", 108, sizeof(Light), &ProduceObjectOfType<Light>, &InitializeLightClass,
                         nullptr, &CleanupLightClass});
}
