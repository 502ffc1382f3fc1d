#pragma once
// The render-ready copy of every enabled cube reflection probe: box i and record i
// describe one probe, whose culling index is i. Two default records (the scene's default
// reflection, with infinite extents) follow. One mutex guards the whole set: the manager
// rebuilds it on the main thread, culling jobs and the visible-list builder read it on
// job threads.
//
// Culling: each candidate probe's box is tested against the camera's planes turned by
// the probe's rotation; the visible ones are copied into a camera's list of
// VisibleReflectionProbe entries (record, box, index, flag).

#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ReflectionProbeRecord
{
    uint32_t texture = 0; // GPU texture ID, the black cube's when the probe has none
    Vector4f hdrDecodeValues{1.0f, 1.0f, 0.0f, 0.0f};
    Vector3f boxOffset{0.0f, 0.0f, 0.0f};
    float blendDistance = 0.0f;
    Matrix4x4f probeMatrix = Matrix4x4f::identity; // world rotation and position, no scale
    int32_t importance = 0;
    int32_t textureInstanceID = 0;
    bool boxProjection = false;
    bool isAnchor = false;
    int32_t probeInstanceID = 0;
    uint64_t sceneMask = ~uint64_t(0);
    uint32_t cullingMask = 0xFFFFFFFFu;
};

struct ReflectionProbeDefaultRecord
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f extents{0.0f, 0.0f, 0.0f};
    uint32_t texture = 0;
    Vector4f hdrDecodeValues{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t reserved[4] = {0, 0, 0, 0};
};

struct ReflectionProbeDefaultBlock
{
    ReflectionProbeDefaultRecord records[2];
};

// Both default records at the origin with infinite extents, the given texture and
// decode values.
ReflectionProbeDefaultBlock MakeDefaultReflectionBlock(uint32_t texture, const Vector4f& hdrDecodeValues);

struct ReflectionProbeCullingData
{
    dynamic_array<AABB> boxes{kMemRenderer};
    dynamic_array<ReflectionProbeRecord> records{kMemRenderer};
    MemLabelId label = kMemRenderer;
    ReflectionProbeDefaultBlock defaultBlock = MakeDefaultReflectionBlock(0, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    mutable Mutex mutex;

    ReflectionProbeCullingData() = default;
    ReflectionProbeCullingData(const ReflectionProbeCullingData&) = delete;
    ReflectionProbeCullingData& operator=(const ReflectionProbeCullingData&) = delete;

    size_t GetProbeCount() const { return boxes.size(); }
    // Under both mutexes: both arrays sized exactly to the source's and copied, then the
    // default block. Copying onto itself does nothing.
    void CopyFrom(const ReflectionProbeCullingData& source);
};

// One probe a camera sees, as lighting and the per-renderer blending read it.
struct VisibleReflectionProbe
{
    ReflectionProbeRecord record;
    AABB box;
    int64_t index = -1; // the probe's culling index
    bool flag = false;
};

inline constexpr int kMaxReflectionProbeCullingPlanes = 10;
inline constexpr int kMinReflectionProbesPerCullingJob = 16;

// Culls the candidate probe indices against up to ten planes on the job system (inline
// without one): outIndices (room for `count`) receives the kept indices in candidate
// order and *outCount their number once `fence` is done. Nothing is scheduled for count
// 0 (*outCount becomes 0). Candidates outside the data's arrays are never kept.
void ScheduleReflectionProbeCulling(JobFence& fence, const Plane* planes, int planeCount, const ReflectionProbeCullingData& data,
                                    const int32_t* candidates, int32_t count, int32_t* outIndices, int32_t* outCount);
// Whether the probe's box passes the planes turned by the probe's rotation.
bool IsReflectionProbeVisible(const Plane* planes, int planeCount, const AABB& box, const Matrix4x4f& probeMatrix);

// Under the data's mutex: one entry per visible index, in order (indices outside the
// arrays are passed over), its flag set when the index is among the flagged ones.
void BuildVisibleReflectionProbeList(dynamic_array<VisibleReflectionProbe>& out, const ReflectionProbeCullingData& data, const int32_t* visible,
                                     int32_t visibleCount, const int32_t* flagged, int32_t flaggedCount);
