#pragma once
// The engine's reflection probe manager: the enabled probes, the culling data of their
// cubes, and the run-time refresh of Realtime probes. A refresh is a chain of tasks:
// render the six faces into a working cube, blur its first mip, blur the rest and copy
// the result into the probe's texture. A sliced refresh queues its tasks in one queue all
// probes share, which runs one task per tick; a FullRefresh (a refresh that is not sliced,
// or the first one of a probe) runs whole in the tick it is due, once per reflection
// bounce. The face capture and the cube work go through ReflectionProbeCapture, so the
// rendering can be replaced (tests) and the manager still works without it.

#include <cstdint>
#include <deque>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class ReflectionProbe;
class RenderTexture;

enum ReflectionProbeTaskKind : int32_t
{
    kReflectionProbeTaskRenderFaces = 0,
    kReflectionProbeTaskConvolveFirstMip = 1,
    kReflectionProbeTaskFinishRefresh = 2,
    kReflectionProbeTaskFullRefresh = 3,
};
inline constexpr uint32_t kReflectionProbeAllFaces = 63;

struct ReflectionProbeTask
{
    ReflectionProbe* probe;
    uint32_t faceMask;
    int32_t kind;
};

// The working cube pair of a refresh, pooled by the texture settings it was made for.
struct ReflectionProbeRenderData
{
    uint64_t key[2] = {0, 0};
    bool free = false;
    RenderTexture* result = nullptr;
    RenderTexture* scratch = nullptr;
    bool ownsTextures = true;
};

// What a refresh asks of rendering: the faces of a probe drawn into a cube through the
// capture camera, the blur of a cube's mips and the copy of a cube into another.
class ReflectionProbeCapture
{
public:
    virtual ~ReflectionProbeCapture() = default;
    virtual void RenderFaces(ReflectionProbe& probe, Camera& captureCamera, RenderTexture& target, uint32_t faceMask, bool occlusionCulling) = 0;
    // Blurs mips firstMip..lastMip of `cube` (the scratch cube as working space).
    virtual void Convolve(RenderTexture& cube, RenderTexture& scratch, uint32_t firstMip, uint32_t lastMip, bool glossyChain) = 0;
    // Copies `source` into `destination` (a blend of the source with itself at factor 1).
    virtual void CopyCube(RenderTexture& source, RenderTexture& destination) = 0;
};
ReflectionProbeCapture* GetReflectionProbeCapture();
void SetReflectionProbeCapture(ReflectionProbeCapture* capture);

class ReflectionProbeUpdates : public ReflectionProbes
{
public:
    ReflectionProbeUpdates();
    ~ReflectionProbeUpdates() override;

    // ---- ReflectionProbes ----
    void UpdateCullingData() override;
    void SetDefaultReflection(int32_t textureID, float intensity) override;
    bool FindCubeProbeWithCullingIndex(int32_t gameObjectInstanceID, int32_t& probeInstanceID, int32_t& cullingIndex, int32_t& importance) const override;
    bool BuiltinUpdate() override;

    // ---- Probes ----
    void AddProbe(ReflectionProbe& probe);
    void RemoveProbe(ReflectionProbe& probe);
    bool IsEnabled(const ReflectionProbe& probe) const;
    const dynamic_array<ReflectionProbe*>& GetEnabledProbes() const { return m_EnabledProbes; }
    // Enters the probe's current texture and decode values in its culling record.
    void UpdateProbeTexture(ReflectionProbe& probe);

    // ---- Refreshes ----
    // Queues the tasks of one refresh; returns the probe's render ID.
    int32_t RequestRefresh(ReflectionProbe& probe, int32_t slicingMode, int32_t targetTextureID, bool force);
    // False when the task was dropped (the probe is not enabled, or tasks are running).
    bool ScheduleTask(int32_t kind, ReflectionProbe& probe, uint32_t faceMask);
    bool ProcessTasks();
    const dynamic_array<ReflectionProbeTask>& GetImmediateTasks() const { return m_ImmediateTasks; }
    const std::deque<ReflectionProbeTask>& GetSlicedTasks() const { return m_SlicedTasks; }

    // ---- Capture ----
    // The hidden "Reflection Probes Camera", made on first use (and again when destroyed).
    Camera* GetCaptureCamera();
    ReflectionProbeRenderData* AcquireRenderData(ReflectionProbe& probe);
    // Drops the free pool entries, destroying the textures they own when asked.
    void PurgeRenderData(bool destroyTextures);
    const dynamic_array<ReflectionProbeRenderData*>& GetRenderDataPool() const { return m_RenderDataPool; }

private:
    void ExecuteTask(const ReflectionProbeTask& task);
    void RenderProbeFaces(ReflectionProbe& probe, uint32_t faceMask);
    void ConvolveMips(ReflectionProbe& probe, bool firstMipOnly);
    void FinishRefresh(ReflectionProbe& probe);
    ReflectionProbeRenderData& RenderDataOf(ReflectionProbe& probe);
    void ReleaseRenderData(ReflectionProbe& probe);

    int32_t m_DefaultReflectionTexture = 0;
    float m_DefaultReflectionIntensity = 1.0f;
    int32_t m_CaptureCamera = 0;
    dynamic_array<ReflectionProbe*> m_EnabledProbes;
    int32_t m_RealtimeProbesAllowed = -1;
    bool m_CanSchedule = true;
    dynamic_array<ReflectionProbeRenderData*> m_RenderDataPool;
    dynamic_array<ReflectionProbeTask> m_ImmediateTasks;
    std::deque<ReflectionProbeTask> m_SlicedTasks;
};

// The engine's manager while it is installed (the probe module's start-up), else null.
ReflectionProbeUpdates* GetReflectionProbeUpdates();
// Installing the manager also registers the purge of its render data (textures
// destroyed) on the active-scene change; uninstalling unregisters it.
void InstallReflectionProbeUpdates();
void UninstallReflectionProbeUpdates();

// Whether real-time GI has converged in all its systems. The GI module installs the query
// while it runs; a RefreshOnLoad probe's immediate refresh waits while it answers false,
// so the probe captures the lit scene. With no query installed nothing waits.
using RealtimeGIUpToDateQuery = bool (*)();
void SetRealtimeGIUpToDateQuery(RealtimeGIUpToDateQuery query);
RealtimeGIUpToDateQuery GetRealtimeGIUpToDateQuery();
