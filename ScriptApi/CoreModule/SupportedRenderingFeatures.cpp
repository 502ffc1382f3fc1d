/*
 * Keeps one current set of rendering features and answers the engine's lighting questions from its
 * bit masks. The set hangs on a strong handle tagged with the runtime generation that made it, and
 * active() creates a default set when there is none for the present generation. The ByRef methods
 * are thin wrappers that write the answer through an address and skip an address of 0. Mixed
 * lighting is decided in layers: the fallback asks about modes, and a mode asks whether the mixed
 * bake type is supported, which in turn needs the baked one.
 */
#include "ScriptApi/CoreModule/SupportedRenderingFeatures.h"

#include <mutex>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace NuvroEngine::Experimental::Rendering
{
namespace
{
// The current features of one start of the script runtime, through a strong handle.
std::mutex s_ActiveFeaturesLock;
// 0 means that no set is held. The lock above guards this handle and its generation together,
// since neither means anything without the other.
uint32_t s_ActiveFeaturesHandle = 0;
uint64_t s_ActiveFeaturesGeneration = 0;

void WriteAnswer(intptr_t address, bool answer)
{
    if (address != 0)
        *reinterpret_cast<bool*>(address) = answer;
}

bool HasEveryBit(int32_t flags, int32_t wanted)
{
    // Asking for several bits needs all of them: flags 7 satisfy 5, but flags 1 do not satisfy 3.
    // Asking for 0 is true for any flags.
    return (flags & wanted) == wanted;
}
} // namespace

void SupportedRenderingFeatures::ctor()
{
    m_ReflectionProbeModes = 0;
    // No preferred mode, so FallbackMixedLightingMode searches in its own order.
    m_DefaultMixedLightingModes = 0;
    // Bits 1, 2 and 4, one for each mode, at the position of its enum value.
    m_MixedLightingModes = 7;
    // Realtime 4, Baked 2 and Mixed 1 together; these enum values are bits already.
    m_LightmapBakeTypes = 7;
    m_LightmapsModes = 1;
    m_RealtimeLightmapper = true;
    m_BakedLightmapper = true;
    m_RendersUIOverlay = true;
    m_OverridesEnvironmentLighting = true;
    m_Reserved = 0;
}

Ref<SupportedRenderingFeatures> SupportedRenderingFeatures::active()
{
    std::lock_guard<std::mutex> lock(s_ActiveFeaturesLock);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // A handle from an earlier generation is replaced without being read or freed, because it
    // belongs to a runtime that has ended.
    if (s_ActiveFeaturesHandle == 0 || s_ActiveFeaturesGeneration != generation)
    {
        // Construction runs under the lock, and std::mutex is not recursive, so ctor() must not
        // call active() or set_active().
        Ref<SupportedRenderingFeatures> created = ScriptRuntime::New<SupportedRenderingFeatures>();
        s_ActiveFeaturesHandle = ScriptRuntime::NewStrongHandle(created.Get());
        s_ActiveFeaturesGeneration = generation;
        return created;
    }
    return Ref<SupportedRenderingFeatures>(static_cast<SupportedRenderingFeatures*>(ScriptRuntime::GetHandleTarget(s_ActiveFeaturesHandle)));
}

void SupportedRenderingFeatures::set_active(SupportedRenderingFeatures* value)
{
    std::lock_guard<std::mutex> lock(s_ActiveFeaturesLock);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // Taken as 0 when the handle comes from an earlier generation, so that it is not freed in the
    // present one.
    const uint32_t previous = s_ActiveFeaturesGeneration == generation ? s_ActiveFeaturesHandle : 0;
    // Null reads as unset: the next read makes a default set.
    s_ActiveFeaturesHandle = value != nullptr ? ScriptRuntime::NewStrongHandle(value) : 0;
    s_ActiveFeaturesGeneration = generation;
    // Freed after the new handle exists, so setting the object that is already current never
    // leaves it without a strong handle.
    if (previous != 0)
        ScriptRuntime::FreeHandle(previous);
}

bool SupportedRenderingFeatures::IsLightmapBakeTypeSupported(int32_t bakeType)
{
    const Ref<SupportedRenderingFeatures> features = active();
    // Mixed needs more than its own bit: with bake types 1 the Baked test gives 1 & 2 = 0 and the
    // answer is false. The inner call asks about Baked, so it does not recurse again.
    if (bakeType == Mixed && (!IsLightmapBakeTypeSupported(Baked) || features->m_MixedLightingModes == 0))
        return false;
    return HasEveryBit(features->m_LightmapBakeTypes, bakeType);
}

bool SupportedRenderingFeatures::IsMixedLightingModeSupported(int32_t mode)
{
    if (!IsLightmapBakeTypeSupported(Mixed))
        return false;
    // The mode is a bit position here, so Shadowmask, 2, tests bit 4. Checking for known modes
    // first keeps negative or large values out of the shift, where they would be undefined.
    return (mode == IndirectOnly || mode == Subtractive || mode == Shadowmask) && (active()->m_MixedLightingModes & (1 << mode)) != 0;
}

int32_t SupportedRenderingFeatures::FallbackMixedLightingMode()
{
    const Ref<SupportedRenderingFeatures> features = active();
    const int32_t defaults = features->m_DefaultMixedLightingModes;
    // The default is a mask, the result an enum value. Default 2 with modes 7 gives Subtractive;
    // default 2 with modes 1 is not supported and falls through to the search, which ends at
    // IndirectOnly.
    if (defaults != 0 && HasEveryBit(features->m_MixedLightingModes, defaults))
        return defaults == 4 ? Shadowmask : defaults == 2 ? Subtractive : IndirectOnly;
    if (IsMixedLightingModeSupported(Shadowmask))
        return Shadowmask;
    if (IsMixedLightingModeSupported(Subtractive))
        return Subtractive;
    // The last resort, returned without a check, even when no mixed mode is supported.
    return IndirectOnly;
}

void SupportedRenderingFeatures::FallbackMixedLightingModeByRef(intptr_t fallbackModePtr)
{
    if (fallbackModePtr != 0)
        *reinterpret_cast<int32_t*>(fallbackModePtr) = FallbackMixedLightingMode();
}

void SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(int32_t mode, intptr_t isSupportedPtr) { WriteAnswer(isSupportedPtr, IsMixedLightingModeSupported(mode)); }
void SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef(int32_t bakeType, intptr_t isSupportedPtr) { WriteAnswer(isSupportedPtr, IsLightmapBakeTypeSupported(bakeType)); }
void SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(int32_t mode, intptr_t isSupportedPtr)
{
    // With the default modes 1, mode 1 is supported, while 3 is not because 1 & 3 leaves bit 2
    // missing.
    WriteAnswer(isSupportedPtr, HasEveryBit(active()->m_LightmapsModes, mode));
}
} // namespace NuvroEngine::Experimental::Rendering

NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::Rendering::SupportedRenderingFeatures, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.Rendering",
                   "SupportedRenderingFeatures")
{
    using NuvroEngine::Experimental::Rendering::SupportedRenderingFeatures;
    c.Field("m_ReflectionProbeModes", &SupportedRenderingFeatures::m_ReflectionProbeModes);
    c.Field("m_DefaultMixedLightingModes", &SupportedRenderingFeatures::m_DefaultMixedLightingModes);
    c.Field("m_MixedLightingModes", &SupportedRenderingFeatures::m_MixedLightingModes);
    c.Field("m_LightmapBakeTypes", &SupportedRenderingFeatures::m_LightmapBakeTypes);
    c.Field("m_LightmapsModes", &SupportedRenderingFeatures::m_LightmapsModes);
    c.Field("m_RealtimeLightmapper", &SupportedRenderingFeatures::m_RealtimeLightmapper);
    c.Field("m_BakedLightmapper", &SupportedRenderingFeatures::m_BakedLightmapper);
    c.Field("m_RendersUIOverlay", &SupportedRenderingFeatures::m_RendersUIOverlay);
    c.Field("m_OverridesEnvironmentLighting", &SupportedRenderingFeatures::m_OverridesEnvironmentLighting);
    c.Field("m_Reserved", &SupportedRenderingFeatures::m_Reserved);
    // The engine calls these four by name, so the strings and the parameter types have to stay in
    // step with its calls.
    c.Method("IsLightmapBakeTypeSupportedByRef", &SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef);
    c.Method("IsLightmapsModeSupportedByRef", &SupportedRenderingFeatures::IsLightmapsModeSupportedByRef);
    c.Method("IsMixedLightingModeSupportedByRef", &SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef);
    c.Method("FallbackMixedLightingModeByRef", &SupportedRenderingFeatures::FallbackMixedLightingModeByRef);
}
