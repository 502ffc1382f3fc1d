#pragma once
// The reflection-probe manager as the rest of the engine reaches it: the culling data of
// the enabled cube probes (ReflectionProbeCullingData.h), its rebuild, the scene's
// default reflection and the cube probe a game object carries (for probe anchors). The
// probe components and their run-time refresh fill an implementation of it; until one is
// installed GetReflectionProbes() is null and cameras cull no probes.
// TestReflectionProbes.h is a manager whose probes a test lists.

#include <cstdint>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCullingData.h"

inline constexpr int32_t kReflectionProbeMinResolution = 16;
inline constexpr int32_t kReflectionProbeMaxResolution = 2048;

class ReflectionProbes
{
public:
    virtual ~ReflectionProbes() = default;

    ReflectionProbeCullingData& GetCullingData() { return m_CullingData; }
    const ReflectionProbeCullingData& GetCullingData() const { return m_CullingData; }

    // Rebuilds boxes, records and the default block from the enabled probes.
    virtual void UpdateCullingData() = 0;
    // The scene's default reflection (a cubemap's instance ID, 0 for the built-in one)
    // and its intensity; rebuilds the culling data.
    virtual void SetDefaultReflection(int32_t textureID, float intensity) = 0;
    // Whether the game object carries an enabled cube probe that has a culling index;
    // when it does, the probe's instance ID, culling index and importance.
    virtual bool FindCubeProbeWithCullingIndex(int32_t gameObjectInstanceID, int32_t& probeInstanceID, int32_t& cullingIndex, int32_t& importance) const = 0;
    // The built-in run-time refresh of the probes due this frame; whether it rendered any.
    virtual bool BuiltinUpdate() = 0;

    // Creates the anchor manager; the probe system's own start-up follows it.
    static void StaticInitialize();
    static void StaticDestroy();

protected:
    ReflectionProbeCullingData m_CullingData;
};

// Null while no manager is installed.
ReflectionProbes* GetReflectionProbes();
void SetReflectionProbes(ReflectionProbes* manager);

// Set when scripts replaced the reflection system that runs each frame: the engine asks
// for the script instance again (and clears the flag) before its next refresh.
void SetScriptableReflectionSystemDirty(bool dirty);
bool IsScriptableReflectionSystemDirty();

// The script side of the reflection system as the engine reaches it: the per-frame tick
// of the script's reflection system (which, built in, calls back into BuiltinUpdate) and
// the probe events scripts listen to. The script bindings install it; without it the
// tick does nothing and no event is sent.
enum ReflectionProbeEvent : int32_t
{
    kReflectionProbeAdded = 0,
    kReflectionProbeRemoved = 1,
};
struct ScriptReflectionSystemFunctions
{
    bool (*tickRealtimeProbes)() = nullptr;
    void (*sendProbeEvent)(int32_t probeInstanceID, int32_t probeEvent) = nullptr;
};
void SetScriptReflectionSystemFunctions(const ScriptReflectionSystemFunctions& functions);
// Whether the script system refreshed something; false when none is installed.
bool TickScriptReflectionSystem();
void SendReflectionProbeEvent(int32_t probeInstanceID, int32_t probeEvent);
