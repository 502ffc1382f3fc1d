#pragma once
// The script class SupportedRenderingFeatures: which lightmap bake types, lightmaps modes
// and mixed-lighting modes the active render pipeline supports, asked by the engine's
// lighting code through the answers' addresses. The built-in path supports every bake
// type and mixed-lighting mode and non-directional lightmaps.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::Experimental::Rendering
{
using ScriptRuntime::Ref;

class SupportedRenderingFeatures : public ScriptRuntime::Object
{
public:
    enum MixedLightingMode : int32_t
    {
        IndirectOnly = 0,
        Subtractive = 1,
        Shadowmask = 2,
    };
    enum LightmapBakeType : int32_t
    {
        Realtime = 4,
        Baked = 2,
        Mixed = 1,
    };

    // The defaults of the built-in path.
    void ctor();

    // The current features; a default set is made when none is.
    static Ref<SupportedRenderingFeatures> active();
    static void set_active(SupportedRenderingFeatures* value);

    int32_t defaultMixedLightingModes() const { return m_DefaultMixedLightingModes; }
    int32_t mixedLightingModes() const { return m_MixedLightingModes; }
    int32_t lightmapBakeTypes() const { return m_LightmapBakeTypes; }
    int32_t lightmapsModes() const { return m_LightmapsModes; }

    static bool IsMixedLightingModeSupported(int32_t mode);
    static bool IsLightmapBakeTypeSupported(int32_t bakeType);
    static int32_t FallbackMixedLightingMode();

    // Called by the engine by name; each writes its answer at the address (a byte for
    // the questions, a 32-bit mode for the fallback).
    static void FallbackMixedLightingModeByRef(intptr_t fallbackModePtr);
    static void IsMixedLightingModeSupportedByRef(int32_t mode, intptr_t isSupportedPtr);
    static void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, intptr_t isSupportedPtr);
    static void IsLightmapsModeSupportedByRef(int32_t mode, intptr_t isSupportedPtr);

    int32_t m_ReflectionProbeModes;
    int32_t m_DefaultMixedLightingModes;
    int32_t m_MixedLightingModes;
    int32_t m_LightmapBakeTypes;
    int32_t m_LightmapsModes;
    bool m_RealtimeLightmapper;
    bool m_BakedLightmapper;
    bool m_RendersUIOverlay;
    bool m_OverridesEnvironmentLighting;
    int32_t m_Reserved;
};
} // namespace NuvroEngine::Experimental::Rendering
