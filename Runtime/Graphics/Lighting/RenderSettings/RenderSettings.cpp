/*
 * Holds a scene's fog, ambient, halo, cookie and reflection settings, serializes them, and pushes
 * them into global shader state, the graphics device and the reflection probes.
 * ApplyRenderSettings is the main path: it runs after a load or an active-scene change, and does
 * nothing unless this object is the manager registered for kRenderSettings. It derives
 * m_FinalAmbientProbe and m_IndirectSpecularColor from the stored fields, so those two go stale if
 * their sources change without another update. Other lighting code reaches the active settings
 * through function pointers installed when the class is initialized, and each of those handles
 * there being no settings object.
 */
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/CubemapSHProjection.h"
#include "Runtime/Graphics/Lighting/Presentation/LightPresentation.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

// Handed to the type registry by address in RegisterRenderSettingsClass.
TypeRecord RenderSettings::s_Type;

namespace
{
constexpr int kLinearSpace = 1;
constexpr const char* kDefaultSpotCookieName = "Soft.psd";

bool IsLinearSpace() { return GetActiveColorSpace() == kLinearSpace; }

// Alpha is passed through unconverted, since it is not a colour channel.
ColorRGBAf GammaToLinearRGB(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// Red, green and blue in linear space when the project renders in it.
ColorRGBAf ToActiveSpace(const ColorRGBAf& color) { return IsLinearSpace() ? GammaToLinearRGB(color) : color; }

// True only for a non-zero ID that IDToPointer can turn into an object. It does not dereference
// the PPtr, so unlike GetActiveSpotCookie it does not ask for a load.
bool Resolves(const PPtr<Object>& reference) { return reference.GetInstanceID() != 0 && Object::IDToPointer(reference.GetInstanceID()) != nullptr; }

// Returns 0, the null instance ID, when no Texture2D type is registered, so callers can wrap the
// result in a PPtr without checking it.
int32_t FindSpotCookieResource()
{
    const TypeRecord* texture2D = FindTypeByName("Texture2D");
    return texture2D != nullptr ? GetBuiltinResourceRegistry().GetResourceInstanceID(texture2D, kDefaultSpotCookieName) : 0;
}

// A name that is not a built-in vector, or an index outside the table, is skipped silently. This
// writes the slot but does not raise the device's changed flag, so callers must set that once
// after their last write.
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    int index = -1;
    if (!FindBuiltinVectorParam(name, &index) || index < 0 || index >= kBuiltinVectorCount)
        return;
    float* slot = device.GetBuiltinParams().vectors[index];
    slot[0] = value.x, slot[1] = value.y, slot[2] = value.z, slot[3] = value.w;
}

Vector4f ToVector(const ColorRGBAf& color) { return Vector4f(color.r, color.g, color.b, color.a); }

// Null clears the property.
void SetGlobalTexture(ShaderPropertySheet& sheet, const char* name, const Texture* texture)
{
    if (texture == nullptr)
    {
        sheet.SetTexture(TexturePropertyName(GetPropertyNameID(name)), nullptr);
        return;
    }
    const TextureShaderSource source(*texture);
    sheet.SetTexture(TexturePropertyName(GetPropertyNameID(name)), &source);
}

// The settings keep their textures as untyped PPtr<Object>, so the type is checked before the
// cast. A null, unresolved or non-texture reference gives null, which lets the caller choose a
// fallback.
Texture* ResolveTexture(const PPtr<Object>& reference)
{
    Object* object = reference.GetInstanceID() != 0 ? Object::IDToPointer(reference.GetInstanceID()) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Texture::GetTypeStatic()) ? static_cast<Texture*>(object) : nullptr;
}

// Visits the 27 coefficients, nine for each of three colour channels, as named floats. The names,
// including the padding space in "sh[ 0]", are part of the serialized layout and must not be
// tidied.
template<typename Fields>
void TransferSH(Fields& fields, const char* name, SphericalHarmonicsL2& probe)
{
    static const char* const kNames[27] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
                                           "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
                                           "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    fields.Record(name, "SphericalHarmonicsL2", &probe, [&] {
        for (int i = 0; i < 27; ++i)
            fields.Basic(kNames[i], probe.sh[i]);
    });
}

// The nearest power of two (a tie rounds up), 0 for 0.
uint32_t RoundToNearestPowerOfTwo(uint32_t value)
{
    // The loop finds the smallest power not below the value, and the result is that or its half.
    // For 100 it compares 36 (from 64) with 28 (to 128) and returns 128; for 96 both distances are
    // 32, and the strict comparison picks 128. The arithmetic is 64-bit so that the shift can pass
    // 2^31 without wrapping to 0 and ending the loop early.
    uint64_t power = value == 0 ? 0 : 1;
    while (power != 0 && power < value)
        power <<= 1;
    const uint64_t below = power / 2;
    return uint32_t(uint64_t(value) - below < power - uint64_t(value) ? below : power);
}

// The trilight gradient projected as a cube whose side faces are the equator colour:
// each face a 2 x 2 image of 8-bit texels.
void ProjectGradientCube(SphericalHarmonicsL2& probe, const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground)
{
    // The colour pointers refer to the function's parameters, so a Face must not outlive the call.
    // The two axes u and v span the face and direction points out through its centre.
    struct Face
    {
        const ColorRGBAf* color;
        Vector3f u, v, direction;
    };
    const Face faces[6] = {
        {&equator, Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},  {&equator, Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
        {&sky, Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},         {&ground, Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
        {&equator, Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},    {&equator, Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    };
    // All six faces are projected into this one array, which therefore has to start at zero.
    float coefficients[27] = {};
    for (const Face& face : faces)
    {
        // Channels are clamped before quantizing, so anything above 1 saturates at 255 and
        // brighter colours are lost on this path. For example, 0.5 becomes 127.5 and rounds to
        // 128.
        auto toByte = [](float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
        const ColorRGBAf& color = *face.color;
        uint8_t texels[16];
        for (int t = 0; t < 4; ++t)
        {
            // Bytes are laid out alpha, red, green, blue, and this order has to agree with the
            // format given to the image below. Two texels of 4 bytes make the 8-byte row, and two
            // rows fill the 16 bytes.
            texels[t * 4 + 0] = toByte(color.a);
            texels[t * 4 + 1] = toByte(color.r);
            texels[t * 4 + 2] = toByte(color.g);
            texels[t * 4 + 3] = toByte(color.b);
        }
        const ImageReference image(2, 2, 8, TextureFormat(5), texels);
        ProjectCubeFaceToSH(coefficients, image, face.u, face.v, face.direction, false);
    }
    std::copy(coefficients, coefficients + 27, probe.sh);
}

// The pointer refers to a member of the settings object, so it is valid only while that object
// lives, and its contents change at the next UpdateFinalAmbientProbe.
const SphericalHarmonicsL2* GetActiveAmbientProbe()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? &settings->GetFinalAmbientProbe() : nullptr;
}

Texture* GetActiveSpotCookie()
{
    // Dereferenced, so that a cookie still in its file (the engine's soft spot, which is
    // read only when first asked for) is loaded.
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? PPtr<Texture>(settings->m_SpotCookie.GetInstanceID()).Get() : nullptr;
}

void SetupActiveAmbient(GfxDevice& device)
{
    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient(device);
}

// Falls back to one bounce without settings, the same number ResetToDefaults assigns.
int GetActiveReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->m_ReflectionBounces : 1;
}

// The two arguments exist only to match the activeSceneChanged callback signature. The settings
// are looked up afresh, so the ones applied are those active when the callback runs.
void ApplyActiveRenderSettings(int, int)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->ApplyRenderSettings();
}

void InitializeRenderSettingsClass()
{
    // Data stored under the earlier names is matched to the current ones. UpgradeFromOlderVersion
    // relies on the first of these when it asks for "m_AmbientLight".
    RegisterRenamedSerializedField("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterRenamedSerializedField("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    GetGlobalCallbacks().activeSceneChanged.Register(&ApplyActiveRenderSettings);
    SceneLightingFunctions& lighting = GetSceneLightingFunctions();
    lighting.getAmbientProbe = &GetActiveAmbientProbe;
    lighting.getDefaultSpotCookie = &GetActiveSpotCookie;
    lighting.setupAmbient = &SetupActiveAmbient;
    lighting.getReflectionBounces = &GetActiveReflectionBounces;
}

void CleanupRenderSettingsClass()
{
    GetGlobalCallbacks().activeSceneChanged.Unregister(&ApplyActiveRenderSettings);
    SceneLightingFunctions& lighting = GetSceneLightingFunctions();
    // Each pointer is cleared only if it is still the one installed here, so a replacement
    // installed by other code in the meantime is kept.
    if (lighting.getAmbientProbe == &GetActiveAmbientProbe)
        lighting.getAmbientProbe = nullptr;
    if (lighting.getDefaultSpotCookie == &GetActiveSpotCookie)
        lighting.getDefaultSpotCookie = nullptr;
    if (lighting.setupAmbient == &SetupActiveAmbient)
        lighting.setupAmbient = nullptr;
    if (lighting.getReflectionBounces == &GetActiveReflectionBounces)
        lighting.getReflectionBounces = nullptr;
}
} // namespace

// ResetToDefaults does not touch either probe, so they are zeroed here to avoid reading
// indeterminate coefficients before a load or an update.
RenderSettings::RenderSettings(MemLabelId label, int creationMode) : LevelGameManager(label, creationMode)
{
    m_AmbientProbe.SetZero();
    m_FinalAmbientProbe.SetZero();
}

// Assigns fields only and pushes nothing to the device; ApplyRenderSettings has to run for the
// values to show. References such as the skybox material, custom reflection and sun keep what they
// held.
void RenderSettings::ResetToDefaults()
{
    m_Fog = false;
    m_FogMode = kFogExponentialSquared;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_SubtractiveShadowColor = ColorRGBAf(0.42f, 0.478f, 0.627f, 1.0f);
    m_UseRadianceAmbientProbe = false;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_SpotCookie = PPtr<Object>(FindSpotCookieResource());
    m_HaloTexture = PPtr<Object>();
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
}

void RenderSettings::CheckConsistency()
{
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    // Rounding comes before clamping, and both limits are powers of two, so the result is one as
    // well: 100 gives 128, 3000 gives 2048 and 0 gives 16.
    m_DefaultReflectionResolution = int32_t(std::clamp(RoundToNearestPowerOfTwo(uint32_t(m_DefaultReflectionResolution)), 16u, 2048u));
    // Keeps the linear fog range positive, because ApplyFog divides by it. A start of 10 with an
    // end of 5 moves the end to 10.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

// One field list drives the type tree, the writer and both readers, so they cannot drift apart.
// Order, names and Align calls define the stored layout: a change to any of them needs a higher
// version and, where old data must be converted, a step in UpgradeFromOlderVersion.
// m_FinalAmbientProbe is left out because it is recomputed from the other fields.
template<typename Fields>
void RenderSettings::TransferFields(Fields& fields)
{
    fields.Version(9);
    fields.Basic("m_Fog", m_Fog);
    fields.Align();
    fields.Value("m_FogColor", m_FogColor);
    fields.Basic("m_FogMode", m_FogMode);
    fields.Basic("m_FogDensity", m_FogDensity);
    fields.Basic("m_LinearFogStart", m_LinearFogStart);
    fields.Basic("m_LinearFogEnd", m_LinearFogEnd);
    fields.Value("m_AmbientSkyColor", m_AmbientSkyColor);
    fields.Value("m_AmbientEquatorColor", m_AmbientEquatorColor);
    fields.Value("m_AmbientGroundColor", m_AmbientGroundColor);
    fields.Basic("m_AmbientIntensity", m_AmbientIntensity);
    fields.Basic("m_AmbientMode", m_AmbientMode);
    fields.Align();
    fields.Value("m_SubtractiveShadowColor", m_SubtractiveShadowColor);
    fields.Reference("m_SkyboxMaterial", m_SkyboxMaterial, "Material");
    fields.Basic("m_HaloStrength", m_HaloStrength);
    fields.Basic("m_FlareStrength", m_FlareStrength);
    fields.Basic("m_FlareFadeSpeed", m_FlareFadeSpeed);
    fields.Reference("m_HaloTexture", m_HaloTexture, "Texture2D");
    fields.Reference("m_SpotCookie", m_SpotCookie, "Texture2D");
    fields.Basic("m_DefaultReflectionMode", m_DefaultReflectionMode);
    fields.Basic("m_DefaultReflectionResolution", m_DefaultReflectionResolution);
    fields.Basic("m_ReflectionBounces", m_ReflectionBounces);
    fields.Basic("m_ReflectionIntensity", m_ReflectionIntensity);
    fields.Reference("m_CustomReflection", m_CustomReflection, "Cubemap");
    TransferSH(fields, "m_AmbientProbe", m_AmbientProbe);
    fields.Reference("m_GeneratedSkyboxReflection", m_GeneratedSkyboxReflection, "Cubemap");
    fields.Reference("m_Sun", m_Sun, "Light");
    fields.Value("m_IndirectSpecularColor", m_IndirectSpecularColor);
    fields.Basic("m_UseRadianceAmbientProbe", m_UseRadianceAmbientProbe);
}

void RenderSettings::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Super::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void RenderSettings::WriteToStream(StreamWriteTransfer& transfer)
{
    Super::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

// Reads the fields in exactly the current layout, with no upgrade step. Data of older versions has
// to come through ReadWithTypeTree.
void RenderSettings::ReadFromStream(StreamReadTransfer& transfer)
{
    Super::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void RenderSettings::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Super::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
    // Must follow TransferFields, since the upgrade steps rework values that have just been read.
    UpgradeFromOlderVersion(transfer);
}

// Visits only the object references, listed by hand. A reference added to TransferFields has to be
// added here too, or it will not be remapped.
void RenderSettings::RemapReferences(RemapTransfer& transfer)
{
    Super::RemapReferences(transfer);
    RemapFields fields(transfer);
    fields.Reference("m_SkyboxMaterial", m_SkyboxMaterial, "Material");
    fields.Reference("m_HaloTexture", m_HaloTexture, "Texture2D");
    fields.Reference("m_SpotCookie", m_SpotCookie, "Texture2D");
    fields.Reference("m_CustomReflection", m_CustomReflection, "Cubemap");
    fields.Reference("m_GeneratedSkyboxReflection", m_GeneratedSkyboxReflection, "Cubemap");
    fields.Reference("m_Sun", m_Sun, "Light");
}

// The steps run from oldest to newest and build on each other, so data from version 1 passes
// through all of them. Keep the order when adding a step.
void RenderSettings::UpgradeFromOlderVersion(CheckedReadTransfer& transfer)
{
    CheckedReadFields fields(transfer);
    if (transfer.IsStoredVersionAtMost(1))
    {
        // One ambient colour, read under its former name when that is what is stored.
        fields.Value("m_AmbientLight", m_AmbientSkyColor);
        m_AmbientEquatorColor = m_AmbientSkyColor;
        m_AmbientGroundColor = m_AmbientSkyColor;
        m_AmbientMode = kAmbientFlat;
    }
    // Flat mode takes its colour from the sky field, as UpdateFinalAmbientProbe does, while data
    // up to version 4 supplies it in the equator field. For version 1 data the two are already
    // equal, so this changes nothing.
    if (transfer.IsStoredVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.IsStoredVersionAtMost(5))
    {
        // The intensity is re-encoded because UpdateFinalAmbientProbe applies GammaToLinearSpace
        // to it. This has to precede the next step, which multiplies the colours by the converted
        // value.
        if (m_AmbientMode != kAmbientTrilight && IsLinearSpace())
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
    if (transfer.IsStoredVersionAtMost(6))
    {
        // Bakes the intensity into the colours, alpha included, because flat and trilight ambient
        // no longer apply it separately. With an intensity of 2, a red of 0.2 becomes 0.4.
        for (ColorRGBAf* color : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
            *color = ColorRGBAf(color->r * m_AmbientIntensity, color->g * m_AmbientIntensity, color->b * m_AmbientIntensity, color->a * m_AmbientIntensity);
    }
    if (transfer.IsStoredVersionAtMost(7))
        fields.Value("m_MixedShadowColor", m_SubtractiveShadowColor);
    if (transfer.IsStoredVersionAtMost(8))
        m_UseRadianceAmbientProbe = false;
}

// Settings loaded for a scene that is not active are not applied here; the activeSceneChanged
// callback applies them if they become the active ones.
void RenderSettings::OnLoaded(int mode)
{
    if (mode == 0 && GetManagerFromContext(kRenderSettings) == this)
        ApplyRenderSettings();
}

// Safe to repeat whenever settings change, as it recomputes derived values from the stored fields
// each time. The shader property parts are skipped when there is no global pass context, while the
// rest still runs.
void RenderSettings::ApplyRenderSettings()
{
    if (GetManagerFromContext(kRenderSettings) != this)
        return;
    if (ShaderPassContext* context = GetGlobalShaderPassContext())
    {
        // Neutral values for light shaders drawn outside a light's own set-up.
        ShaderPropertySheet& properties = context->properties;
        SetGlobalTexture(properties, "_LightTextureB0", GetAttenuationTexture());
        SetGlobalTexture(properties, "_LightTexture0", GetBuiltinWhiteTexture());
        SetGlobalTexture(properties, "_ShadowMapTexture", GetBuiltinWhiteTexture());
        properties.SetFloat(GetPropertyNameID("_LightAsQuad"), 0.0f);
        properties.SetVector(GetPropertyNameID("_LightPos"), Vector4f(0, 0, 0, 1));
        properties.SetVector(GetPropertyNameID("_LightDir"), Vector4f(0, 0, 1, 0));
        for (const char* name : {"_LightColor", "nuvro_Lightmap_HDR", "nuvro_DynamicLightmap_HDR"})
            properties.SetVector(GetPropertyNameID(name), Vector4f(0, 0, 0, 0));
    }
    // A missing cookie falls back to the built-in one. If that cannot be found either, the
    // reference stays null.
    if (!Resolves(m_SpotCookie))
        m_SpotCookie = PPtr<Object>(FindSpotCookieResource());
    UpdateFinalAmbientProbe();
    ApplyFog();
    // The halo falloff: the settings' texture, else the built-in one.
    if (ShaderPassContext* context = GetGlobalShaderPassContext())
    {
        const Texture* halo = ResolveTexture(m_HaloTexture);
        SetGlobalTexture(context->properties, "_HaloFalloff", halo != nullptr ? halo : static_cast<const Texture*>(GetHaloTexture()));
    }
    // Every light registers its halo and flare again with the current strengths.
    if (void (*refresh)(int) = GetLightPresentation().refreshLightHalosAndFlares)
        refresh(0);
    ApplyDefaultReflection();
    UpdateIndirectSpecularColor();
}

void RenderSettings::ApplyDefaultReflection()
{
    if (GetManagerFromContext(kRenderSettings) != this)
        return;
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
        return;
    // Mode 0 selects the generated skybox cubemap and every other value the custom one. Only the
    // instance ID is passed on, which is 0 if no cubemap is assigned.
    const PPtr<Object>& cubemap = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection;
    probes->SetDefaultReflection(cubemap.GetInstanceID(), m_ReflectionIntensity);
}

// Writes global fog state without checking which settings object is active, so call it on the
// active one; ApplyRenderSettings makes that check first. The numeric parameters and the keywords
// are two separate outputs that have to describe the same mode.
void RenderSettings::ApplyFog()
{
    const int32_t mode = m_Fog ? m_FogMode : 0;
    // With fog off, the range is far away and the density and params are zero.
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    Vector4f params(0, 0, 0, 0);
    if (mode != 0)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        float inverse = 0.0f;
        if (mode == kFogLinear)
        {
            const float range = end - start;
            // A range too small to divide by yields zero instead of infinity. This can occur even
            // after CheckConsistency: near 1,000,000 a float cannot represent an extra 0.01, so
            // start and end stay equal.
            inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
        }
        // 1 / sqrt(ln 2) and 1 / ln 2: shaders evaluate the exponential modes in base 2.
        params = Vector4f(density * 1.2011224f, density * 1.442695f, mode == kFogLinear ? -inverse : 0.0f, mode == kFogLinear ? end * inverse : 0.0f);
    }
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        SetBuiltinVector(device, "nuvro_FogStart", Vector4f(start, start, start, start));
        SetBuiltinVector(device, "nuvro_FogEnd", Vector4f(end, end, end, end));
        SetBuiltinVector(device, "nuvro_FogDensity", Vector4f(density, density, density, density));
        SetBuiltinVector(device, "nuvro_FogParams", params);
        SetBuiltinVector(device, "nuvro_FogColor", ToVector(ToActiveSpace(m_FogColor)));
        device.GetBuiltinParams().changed = true;
    }
    if (ShaderPassContext* context = GetGlobalShaderPassContext())
    {
        const char* const names[3] = {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"};
        // All three keywords are switched off first, so at most one is on afterwards and changing
        // mode leaves no old variant selected.
        for (const char* name : names)
            if (const int index = ShaderKeywordRegistry::GetOrCreate(name); index != kInvalidShaderKeyword)
                context->keywords.Disable(index);
        // The range check protects the names[mode - 1] lookup, which depends on the fog modes
        // being numbered from 1 in the order of the array. Mode 0, or an unknown stored mode,
        // leaves every fog keyword off.
        if (mode >= kFogLinear && mode <= kFogExponentialSquared)
            if (const int index = ShaderKeywordRegistry::GetOrCreate(names[mode - 1]); index != kInvalidShaderKeyword)
                context->keywords.Enable(index);
    }
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

// Half of the sky colour in the active space, alpha included. In gamma space the default sky red
// of 0.212 gives 0.106.
ColorRGBAf RenderSettings::GetLightModelAmbient() const
{
    const ColorRGBAf sky = ToActiveSpace(m_AmbientSkyColor);
    return ColorRGBAf(sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f, sky.a * 0.5f);
}

void RenderSettings::SetupAmbient(GfxDevice& device) const
{
    SetBuiltinVector(device, "glstate_lightmodel_ambient", ToVector(GetLightModelAmbient()));
    SetBuiltinVector(device, "nuvro_AmbientSky", ToVector(ToActiveSpace(m_AmbientSkyColor)));
    SetBuiltinVector(device, "nuvro_AmbientEquator", ToVector(ToActiveSpace(m_AmbientEquatorColor)));
    SetBuiltinVector(device, "nuvro_AmbientGround", ToVector(ToActiveSpace(m_AmbientGroundColor)));
    // Passed without conversion because UpdateIndirectSpecularColor already produces it in the
    // active colour space; converting again would darken it in linear projects.
    SetBuiltinVector(device, "nuvro_IndirectSpecColor", ToVector(m_IndirectSpecularColor));
    SetBuiltinVector(device, "nuvro_ShadowColor", ToVector(ToActiveSpace(m_SubtractiveShadowColor)));
    device.GetBuiltinParams().changed = true;
}

// The result is in linear space whatever the project's colour space, hence GammaToLinearRGB here
// and not ToActiveSpace. Skybox mode without a resolvable material behaves as flat, and any mode
// not tested for is treated as trilight.
void RenderSettings::UpdateFinalAmbientProbe()
{
    m_FinalAmbientProbe.SetZero();
    const bool skyboxWithMaterial = m_AmbientMode == kAmbientSkybox && Resolves(m_SkyboxMaterial);
    if (skyboxWithMaterial)
    {
        // The only branch that uses m_AmbientIntensity. Custom mode below copies the stored probe
        // unscaled.
        m_FinalAmbientProbe.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    if (m_AmbientMode == kAmbientCustom)
    {
        m_FinalAmbientProbe = m_AmbientProbe;
        return;
    }
    const ColorRGBAf sky = GammaToLinearRGB(m_AmbientSkyColor);
    const ColorRGBAf equator = GammaToLinearRGB(m_AmbientEquatorColor);
    const ColorRGBAf ground = GammaToLinearRGB(m_AmbientGroundColor);
    if (m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox)
        m_FinalAmbientProbe.AddAmbient(sky);
    else if (m_UseRadianceAmbientProbe)
    {
        // The equator colour is the uniform base, and lights from above and below add only the
        // difference to sky and ground. With a sky of 0.5 and an equator of 0.3 the upper light is
        // 0.2; a darker ground gives a negative light. If all three colours match, both lights are
        // zero and the result is flat ambient.
        m_FinalAmbientProbe.AddAmbient(equator);
        m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(sky.r - equator.r, sky.g - equator.g, sky.b - equator.b, sky.a - equator.a));
        m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0, -1, 0),
                                                ColorRGBAf(ground.r - equator.r, ground.g - equator.g, ground.b - equator.b, ground.a - equator.a));
    }
    else
        ProjectGradientCube(m_FinalAmbientProbe, sky, equator, ground);
}

// Approximates the skybox reflection by one colour, taken from the first coefficient of each
// channel of m_AmbientProbe. It reads the stored probe and not the final one, so ambient mode and
// ambient intensity have no effect here.
void RenderSettings::UpdateIndirectSpecularColor()
{
    if (!Resolves(m_SkyboxMaterial))
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    float channels[3];
    for (int c = 0; c < 3; ++c)
    {
        // Scaling happens in linear space, before any gamma encoding: a coefficient of 0.4 at
        // intensity 0.5 gives 0.2, which is then encoded for gamma projects. Alpha carries the
        // reflection intensity itself.
        channels[c] = m_AmbientProbe.GetCoefficient(c, 0) * m_ReflectionIntensity;
        if (!IsLinearSpace())
            channels[c] = LinearToGammaSpace(channels[c]);
    }
    m_IndirectSpecularColor = ColorRGBAf(channels[0], channels[1], channels[2], m_ReflectionIntensity);
}

// Null when no manager is registered or the registered one is of another type, so callers have to
// check the result.
RenderSettings* GetRenderSettings()
{
    Object* manager = GetManagerFromContext(kRenderSettings);
    return manager != nullptr && manager->IsDerivedFrom(RenderSettings::GetTypeStatic()) ? static_cast<RenderSettings*>(manager) : nullptr;
}

// The fraction of fog, from 0 at the viewer towards 1 far away. Density 0.01 at distance 100 gives
// x = 1 and an amount of about 0.632, the complement of the 0.368 that remains visible.
float ComputeExpSquaredFogAmount(float density, float distance)
{
    const float x = density * distance;
    return 1.0f - std::exp(-(x * x));
}

// The initialize and cleanup hooks tie the scene callback and the lighting function pointers to
// the lifetime of the class registration.
void RegisterRenderSettingsClass()
{
    ObjectClassDescription description{&RenderSettings::s_Type, LevelGameManager::GetTypeStatic(), "RenderSettings", "", "Core", 104,
                                       sizeof(RenderSettings), &ProduceObjectOfType<RenderSettings>};
    description.initialize = &InitializeRenderSettingsClass;
    description.cleanup = &CleanupRenderSettingsClass;
    RegisterObjectClass(description);
}
