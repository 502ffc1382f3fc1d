#pragma once
// The reflection probes of each visible renderer. Once per camera, jobs list for every
// renderer the visible probes whose boxes overlap its probe-sampling box (or the one
// probe assigned to it through its anchor); when a renderer is drawn its candidates are
// ranked and the best two, with the blend factor between them, become the
// ReflectionProbeBlendInfo the shaders read. Renderers that use no probes, and renderers
// no probe reaches, get the scene's default reflection.
//
// A render node carries what this reads: its probe usage in flag bits 13-14 (0 off,
// 1 blend probes, 2 blend probes and the skybox, 3 simple), its probe-sampling box in
// its extras' reflectionProbeData (centre, extents) and the assigned probe in
// reflectionProbeIndices (culling index, -1 for none; then that probe's importance).

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCullingData.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

struct RenderNode;

struct ReflectionProbeBlendBlock
{
    Vector3f center{0.0f, 0.0f, 0.0f};
    Vector3f extents{0.0f, 0.0f, 0.0f};
    uint32_t texture = 0;
    Vector4f hdrDecodeValues{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3f position{0.0f, 0.0f, 0.0f};
    float boxProjection = 0.0f; // 1 for a box-projected probe
};

// 31 floats: two probe blocks, then the blend factor between probe 0 and probe 1.
struct ReflectionProbeBlendInfo
{
    ReflectionProbeBlendBlock probes[2];
    float blendFactor = 0.0f;
};
static_assert(sizeof(ReflectionProbeBlendInfo) == 31 * sizeof(float), "the shaders read 31 floats");

// The scene's default reflection as a blend: both blocks from the default records, blend
// factor 1.
ReflectionProbeBlendInfo MakeDefaultReflectionBlendInfo(const ReflectionProbeDefaultBlock& block);

struct ObjectReflectionProbeLists
{
    JobFence fence;
    // Indices into the camera's visible probes, renderer after renderer.
    dynamic_array<int32_t> entries{kMemTempJobAlloc};
    // Renderer r's entries run from offsets[r] to offsets[r + 1].
    dynamic_array<int32_t> offsets{kMemTempJobAlloc};

    void Sync();
};

inline constexpr int kReflectionProbePairsPerJob = 2000;

// Lists the candidates of nodes 0 .. nodeCount - 1 in jobs of about 2000
// renderer-probe pairs (at most 16; inline without a job system). Nothing is scheduled
// without nodes or probes. Nodes and probes must stay until the fence is done.
void ScheduleObjectReflectionProbeLists(const RenderNode* nodes, size_t nodeCount, const dynamic_array<VisibleReflectionProbe>& probes,
                                        ObjectReflectionProbeLists& out);

// -1 when the boxes do not overlap (touching boxes overlap), else the volume of their
// overlap, at least 0.00001.
float CalculateBoxIntersectionVolume(const AABB& a, const AABB& b);
float CalculateProbeBlendFactor(int32_t importance0, const AABB& box0, int32_t importance1, const AABB& box1, const AABB& rendererBox, uint32_t usage,
                                float weight0, float weight1);
// Ranks the candidates (indices into `probes`; out-of-range ones are passed over) and
// fills the blend.
void CalculateProbeBlend(const ReflectionProbeCullingData& data, const VisibleReflectionProbe* probes, size_t probeCount, const RenderNode& node,
                         const int32_t* candidates, size_t candidateCount, ReflectionProbeBlendInfo& out);
// The render loops' entry for node `nodeIndex` of the lists' queue; sync the lists first.
void GetObjectReflectionProbeData(const ReflectionProbeCullingData& data, const dynamic_array<VisibleReflectionProbe>& probes,
                                  const ObjectReflectionProbeLists& lists, const RenderNode& node, uint32_t nodeIndex, ReflectionProbeBlendInfo& out);
