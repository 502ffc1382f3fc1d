#pragma once
// The time-stamped points a trail leaves behind its transform: a ring that grows when
// full, drops points whose segment has expired, and turns into the point and width-factor
// arrays of a strip (head first, oldest last, the tail shortened smoothly as it expires).
// The ring's array is reference counted so that a geometry job in flight keeps the array
// it was given while the trail records new points into a copy.

#include <atomic>
#include <cstdint>

#include "Runtime/Graphics/LineGeometry.h"

struct TrailPoint
{
    Vector3f position;
    float time;
    uint8_t emitting;
};

struct SharedTrailPoints
{
    MemLabelId label;
    std::atomic<int32_t> refCount;
    dynamic_array<TrailPoint> points;

    explicit SharedTrailPoints(MemLabelId owner) : label(owner), refCount(1), points(owner) {}
    static SharedTrailPoints* Create(MemLabelId label);
    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    static void Release(SharedTrailPoints* record);
};

// The record itself when held once; otherwise a copy held once, the caller's reference
// to the shared one dropped.
SharedTrailPoints* UnshareTrailPoints(SharedTrailPoints* points);

class TrailPointRing
{
public:
    explicit TrailPointRing(MemLabelId label);
    ~TrailPointRing();
    TrailPointRing(const TrailPointRing&) = delete;
    TrailPointRing& operator=(const TrailPointRing&) = delete;

    // Stores the point after the newest; a full ring is rewritten oldest first and grows
    // by one slot.
    void AddPoint(const Vector3f& position, float time, bool emitting);
    // Adds the point when the ring is empty or the point lies farther than the minimum
    // distance from the newest one. True when it was added.
    bool AddPointIfFarEnough(const Vector3f& position, float time, bool emitting, float minVertexDistance);

    enum class Expiry
    {
        kKept,       // points remain
        kEmptied,    // no point is left
        kAutodestruct // no point is left and the trail asked to destroy its object
    };
    // Drops the oldest point while the segment it starts is older than `lifetime` (the
    // last point goes once its own time is), and tells whether the trail is to destroy its
    // game object: only from a prepare call, in play mode, with autodestruct on, and once
    // the trail has held a point since it was last emptied.
    Expiry RemoveExpiredPoints(float now, float lifetime, bool fromPrepare, bool autodestruct, bool playing);

    // The trail's transform moved to `position` at `now`: a trail without points that had
    // a position before (`previous`, null when its transform was never seen) starts at it,
    // the new position is recorded when far enough, expired points go, and the point
    // bounds follow (recomputed when points were dropped, else widened by the newest).
    void RecordMove(const Vector3f* previous, const Vector3f& position, float now, bool emitting, float minVertexDistance, float lifetime);

    // Forgets every point; the array is freed.
    void Clear();
    // Reading data without autodestruct disarms it.
    void Disarm() { m_Armed = false; }

    int32_t GetCount() const { return m_Count; }
    int32_t GetOldest() const { return m_Oldest; }
    int32_t GetNewest() const { return m_Newest; }
    size_t GetCapacity() const { return m_Points->points.size(); }
    // The i-th live point, the oldest at 0.
    const TrailPoint& GetPoint(int32_t i) const { return m_Points->points[size_t((m_Oldest + i) % int32_t(m_Points->points.size()))]; }
    SharedTrailPoints* GetShared() const { return m_Points; }

    // Bounds of the live points; Widen keeps them current after a point was added, Refresh
    // recomputes them after points were dropped (to `fallback` when none is left).
    bool AreBoundsDirty() const { return m_BoundsDirty; }
    void RefreshBounds(const Vector3f& fallback);
    void WidenBounds(const Vector3f& point);
    const Vector3f& GetBoundsMin() const { return m_BoundsMin; }
    const Vector3f& GetBoundsMax() const { return m_BoundsMax; }

private:
    SharedTrailPoints* m_Points;
    int32_t m_Newest = 0;
    int32_t m_Oldest = 0;
    int32_t m_Count = 0;
    bool m_BoundsDirty = true;
    bool m_Armed = false;
    Vector3f m_BoundsMin;
    Vector3f m_BoundsMax;
};

// The trail's bounds: its point bounds (a zero box at the origin while they hold no
// point) widened by the head position and by half the width multiplier on every axis;
// local bounds through the inverse of the world matrix.
LineBounds ComputeTrailBounds(const Vector3f& pointsMin, const Vector3f& pointsMax, const Vector3f& head, float widthMultiplier,
                              const Matrix4x4f& worldMatrix);

// The strip points of a trail: entry 0 the head, then the live points from the newest
// (entry 1) to the oldest (entry count); each width factor is 1 for a point recorded while
// emitting, else 0. With three entries or more the oldest entry moves towards the next by
// the share of its segment that has expired.
void BuildTrailPointArray(const TrailPoint* ring, size_t ringSize, int32_t oldest, int32_t storedCount, const Vector3f& head, bool headEmitting,
                          float now, float lifetime, Vector3f* positions, float* widthFactors);

// One trail's strip job; it holds references on the parameters and on the points.
struct TrailGeometryJobData
{
    SharedLineParameters* parameters = nullptr;
    SharedTrailPoints* points = nullptr;
    Matrix4x4f view;
    Matrix4x4f inverseView;
    int32_t pointCount = 0; // stored points + the head
    int32_t oldest = 0;
    Vector3f head;
    float now = 0.0f;
    float lifetime = 0.0f;
    float shadowOffset = 0.0f;
    bool emitting = true;
};

// Fills the job from the ring and takes its references.
void FillTrailGeometryJob(TrailGeometryJobData& job, SharedLineParameters* parameters, const TrailPointRing& ring, const LineViewMatrices& view,
                          const Vector3f& head, float now, float lifetime, bool emitting, bool shadowPass);

// The view of a trail lying in its transform's x-y plane, from beyond the largest
// half-extent of its point bounds.
LineViewMatrices ComputeTransformAlignedTrailView(const Matrix4x4f& worldMatrix, const Vector3f& boundsMin, const Vector3f& boundsMax);

// Writes the strip at `vertices` (nothing when null) and releases the job's references.
void RunTrailGeometryJob(TrailGeometryJobData& job, uint8_t* vertices);
