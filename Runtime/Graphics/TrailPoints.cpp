/*
 * Records a moving trail's points in a ring, drops them as they age and lends the array to
 * geometry jobs by reference count. RecordMove adds, expires and then updates the bounds;
 * FillTrailGeometryJob takes references on array and parameters, and RunTrailGeometryJob builds
 * the vertices and gives them back. Methods that write into the array call UnshareTrailPoints
 * first, so a pending job never sees it change. Count and indices live outside the array, so
 * expiry copies nothing.
 */
#include "Runtime/Graphics/TrailPoints.h"

#include <algorithm>
#include <limits>
#include <new>

#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Memory/MemoryManager.h"

SharedTrailPoints* SharedTrailPoints::Create(MemLabelId label)
{
    void* memory = AllocateLabeled(sizeof(SharedTrailPoints), label, alignof(SharedTrailPoints), __FILE__, __LINE__);
    return new (memory) SharedTrailPoints(label);
}

void SharedTrailPoints::Release(SharedTrailPoints* record)
{
    // The release decrement pairs with the acquire fence below: all other holders' reads happen
    // before the destruction, which only the caller that takes the count from 1 to 0 carries out.
    if (record == nullptr || record->refCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_acquire);
    // The label lies inside the record, so it is copied out before the destructor runs.
    const MemLabelId label = record->label;
    record->~SharedTrailPoints();
    FreeLabeled(record, label);
}

SharedTrailPoints* UnshareTrailPoints(SharedTrailPoints* points)
{
    if (points->refCount.load(std::memory_order_acquire) == 1)
        return points;
    SharedTrailPoints* copy = SharedTrailPoints::Create(points->label);
    copy->points.assign(points->points.begin(), points->points.end());
    // Dropped only once the copy is complete: a job may let go meanwhile, which makes this the
    // last reference and frees the source.
    SharedTrailPoints::Release(points);
    return copy;
}

static const float kTrailInfinity = std::numeric_limits<float>::infinity();

TrailPointRing::TrailPointRing(MemLabelId label)
    : m_Points(SharedTrailPoints::Create(label)), m_BoundsMin(kTrailInfinity, kTrailInfinity, kTrailInfinity),
      m_BoundsMax(-kTrailInfinity, -kTrailInfinity, -kTrailInfinity)
{
}

TrailPointRing::~TrailPointRing()
{
    SharedTrailPoints::Release(m_Points);
}

void TrailPointRing::AddPoint(const Vector3f& position, float time, bool emitting)
{
    m_Points = UnshareTrailPoints(m_Points);
    dynamic_array<TrailPoint>& points = m_Points->points;
    // An empty ring, with count and size both 0, takes this branch too, so the modulo in the other
    // one never divides by zero.
    if (size_t(m_Count) == points.size())
    {
        // Full: lay the ring out oldest first, then make room for one more.
        dynamic_array<TrailPoint> ordered(kMemTempAlloc);
        ordered.reserve(points.size() + 1);
        for (int32_t i = 0; i < m_Count; ++i)
            ordered.push_back(GetPoint(i));
        // A placeholder for the extra slot; the write after the branches replaces it.
        ordered.push_back(TrailPoint{Vector3f(0.0f, 0.0f, 0.0f), 0.0f, 0});
        points.assign(ordered.begin(), ordered.end());
        m_Oldest = 0;
        m_Newest = m_Count;
    }
    else
    {
        m_Newest = (m_Newest + 1) % int32_t(points.size());
    }
    points[size_t(m_Newest)] = TrailPoint{position, time, uint8_t(emitting ? 1 : 0)};
    ++m_Count;
}

bool TrailPointRing::AddPointIfFarEnough(const Vector3f& position, float time, bool emitting, float minVertexDistance)
{
    if (m_Count > 0)
    {
        const Vector3f& newest = m_Points->points[size_t(m_Newest)].position;
        // The negated test turns down a NaN distance as well as one equal to the minimum.
        if (!(SqrMagnitude(position - newest) > minVertexDistance * minVertexDistance))
            return false;
    }
    AddPoint(position, time, emitting);
    return true;
}

TrailPointRing::Expiry TrailPointRing::RemoveExpiredPoints(float now, float lifetime, bool fromPrepare, bool autodestruct, bool playing)
{
    const int32_t size = int32_t(m_Points->points.size());
    // A point stays until the segment it starts has expired entirely.
    while (m_Count >= 2 && GetPoint(1).time + lifetime < now)
    {
        // Only the index moves, so a job may keep reading the array. With lifetime 5 and now 6.5,
        // points at times 0, 1 and 2 lose the first, since 1 + 5 < 6.5, and keep the second, since
        // 2 + 5 is not.
        m_Oldest = (m_Oldest + 1) % size;
        --m_Count;
        m_BoundsDirty = true;
    }
    if (m_Count == 1 && GetPoint(0).time + lifetime < now)
    {
        m_Oldest = (m_Oldest + 1) % size;
        --m_Count;
        m_BoundsDirty = true;
    }
    if (m_Count > 0)
    {
        m_Armed = true;
        return Expiry::kKept;
    }
    if (fromPrepare && autodestruct && m_Armed && playing)
        return Expiry::kAutodestruct;
    return Expiry::kEmptied;
}

void TrailPointRing::RecordMove(const Vector3f* previous, const Vector3f& position, float now, bool emitting, float minVertexDistance, float lifetime)
{
    if (m_Count == 0 && previous != nullptr)
    {
        // This point and the one added next share the time `now`, so their segment has no
        // duration; BuildTrailPointArray guards its division for that.
        AddPoint(*previous, now, emitting);
        WidenBounds(*previous);
    }
    // Adding comes before expiry: once the move is recorded, the former newest point starts a
    // segment that ends now, and so it survives however old it is.
    AddPointIfFarEnough(position, now, emitting, minVertexDistance);
    RemoveExpiredPoints(now, lifetime, false, false, false);
    if (m_BoundsDirty)
        RefreshBounds(position);
    else if (m_Count > 0)
        WidenBounds(m_Points->points[size_t(m_Newest)].position);
}

void TrailPointRing::Clear()
{
    // A job may still hold the array, so the ring detaches before freeing its storage. Size and
    // count end at 0, which sends the next AddPoint down its growing branch.
    m_Points = UnshareTrailPoints(m_Points);
    m_Points->points.clear_dealloc();
    m_Newest = m_Oldest = m_Count = 0;
    m_BoundsMin = Vector3f(kTrailInfinity, kTrailInfinity, kTrailInfinity);
    m_BoundsMax = Vector3f(-kTrailInfinity, -kTrailInfinity, -kTrailInfinity);
}

void TrailPointRing::RefreshBounds(const Vector3f& fallback)
{
    // A move too short to be recorded can still expire the last point; the box then collapses to
    // the new position.
    if (m_Count == 0)
    {
        m_BoundsMin = m_BoundsMax = fallback;
    }
    else
    {
        m_BoundsMin = Vector3f(kTrailInfinity, kTrailInfinity, kTrailInfinity);
        m_BoundsMax = Vector3f(-kTrailInfinity, -kTrailInfinity, -kTrailInfinity);
        for (int32_t i = 0; i < m_Count; ++i)
            WidenBounds(GetPoint(i).position);
    }
    m_BoundsDirty = false;
}

void TrailPointRing::WidenBounds(const Vector3f& p)
{
    m_BoundsMin = Vector3f(std::min(m_BoundsMin.x, p.x), std::min(m_BoundsMin.y, p.y), std::min(m_BoundsMin.z, p.z));
    m_BoundsMax = Vector3f(std::max(m_BoundsMax.x, p.x), std::max(m_BoundsMax.y, p.y), std::max(m_BoundsMax.z, p.z));
}

LineBounds ComputeTrailBounds(const Vector3f& pointsMin, const Vector3f& pointsMax, const Vector3f& head, float widthMultiplier,
                              const Matrix4x4f& worldMatrix)
{
    Vector3f minimum = pointsMin;
    Vector3f maximum = pointsMax;
    const bool noMinimum = minimum.x == kTrailInfinity && minimum.y == kTrailInfinity && minimum.z == kTrailInfinity;
    const bool noMaximum = maximum.x == -kTrailInfinity && maximum.y == -kTrailInfinity && maximum.z == -kTrailInfinity;
    // The origin counts towards an empty trail's bounds: a head at (4, 0, 0) with multiplier 1
    // gives centre (2, 0, 0) and extent (2.5, 0.5, 0.5).
    if (noMinimum || noMaximum)
        minimum = maximum = Vector3f(0.0f, 0.0f, 0.0f);
    minimum = Vector3f(std::min(minimum.x, head.x), std::min(minimum.y, head.y), std::min(minimum.z, head.z));
    maximum = Vector3f(std::max(maximum.x, head.x), std::max(maximum.y, head.y), std::max(maximum.z, head.z));
    const float halfWidth = widthMultiplier * 0.5f;
    LineBounds bounds;
    bounds.world.m_Center = (minimum + maximum) * 0.5f;
    bounds.world.m_Extent = (maximum - minimum) * 0.5f + Vector3f(halfWidth, halfWidth, halfWidth);
    TransformAABB(bounds.world, InvertLineMatrix(worldMatrix), bounds.local);
    return bounds;
}

void BuildTrailPointArray(const TrailPoint* ring, size_t ringSize, int32_t oldest, int32_t storedCount, const Vector3f& head, bool headEmitting,
                          float now, float lifetime, Vector3f* positions, float* widthFactors)
{
    const int32_t n = storedCount + 1;
    positions[0] = head;
    widthFactors[0] = headEmitting ? 1.0f : 0.0f;
    for (int32_t i = 0; i < storedCount; ++i)
    {
        const TrailPoint& point = ring[size_t(oldest + i) % ringSize];
        // The ring runs oldest first and the strip newest first, so the index is mirrored: with 3
        // stored points, i = 0 lands in entry 3 and i = 2 in entry 1.
        positions[n - 1 - i] = point.position;
        widthFactors[n - 1 - i] = point.emitting ? 1.0f : 0.0f;
    }
    if (n >= 3)
    {
        const float t0 = ring[size_t(oldest) % ringSize].time;
        const float t1 = ring[size_t(oldest + 1) % ringSize].time;
        // At now 5.5 and lifetime 5, a tail segment from time 0 to 1 gives f = 0.5. The floor
        // keeps equal times from dividing by zero, and the clamp leaves an unexpired tail in
        // place.
        const float f = std::clamp((now - lifetime - t0) / std::max(t1 - t0, 1e-9f), 0.0f, 1.0f);
        positions[n - 1] = positions[n - 1] + (positions[n - 2] - positions[n - 1]) * f;
    }
}

void FillTrailGeometryJob(TrailGeometryJobData& job, SharedLineParameters* parameters, const TrailPointRing& ring, const LineViewMatrices& view,
                          const Vector3f& head, float now, float lifetime, bool emitting, bool shadowPass)
{
    parameters->Retain();
    ring.GetShared()->Retain();
    job.parameters = parameters;
    job.points = ring.GetShared();
    job.view = view.view;
    job.inverseView = view.inverseView;
    // Count and oldest index are copied by value because the ring goes on moving its own while the
    // job is pending.
    job.pointCount = ring.GetCount() + 1;
    job.oldest = ring.GetOldest();
    job.head = head;
    job.now = now;
    job.lifetime = lifetime;
    job.shadowOffset = shadowPass ? parameters->parameters.shadowBias : 0.0f;
    job.emitting = emitting;
}

LineViewMatrices ComputeTransformAlignedTrailView(const Matrix4x4f& worldMatrix, const Vector3f& boundsMin, const Vector3f& boundsMax)
{
    const Vector3f half = (boundsMax - boundsMin) * 0.5f;
    const float largest = std::max(half.x, std::max(half.y, half.z));
    LineViewMatrices result;
    result.inverseView = worldMatrix;
    const Vector3f zAxis(worldMatrix.Get(0, 2), worldMatrix.Get(1, 2), worldMatrix.Get(2, 2));
    const Vector3f eye = zAxis * (1.0f + largest);
    result.inverseView.Get(0, 3) = eye.x;
    result.inverseView.Get(1, 3) = eye.y;
    result.inverseView.Get(2, 3) = eye.z;
    result.view = InvertLineMatrix(result.inverseView);
    return result;
}

void RunTrailGeometryJob(TrailGeometryJobData& job, uint8_t* vertices)
{
    if (vertices != nullptr && job.pointCount >= 2)
    {
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        dynamic_array<float> widthFactors(kMemTempAlloc);
        // Left uninitialized because BuildTrailPointArray writes all the entries: the head at 0,
        // the stored points from 1 to pointCount - 1.
        positions.resize_uninitialized(size_t(job.pointCount));
        widthFactors.resize_uninitialized(size_t(job.pointCount));
        BuildTrailPointArray(job.points->points.data(), job.points->points.size(), job.oldest, job.pointCount - 1, job.head, job.emitting, job.now,
                             job.lifetime, positions.data(), widthFactors.data());
        uint8_t* cursor = vertices;
        LineBuilder::Build(cursor, job.parameters->parameters, job.view, job.inverseView, positions.data(), widthFactors.data(), job.pointCount, false,
                           job.shadowOffset);
    }
    // Runs on the skipped path too, or the references taken by FillTrailGeometryJob would leak. If
    // the ring has moved on to a copy, this can be the last reference and free the array.
    SharedTrailPoints::Release(job.points);
    SharedLineParameters::Release(job.parameters);
    job.points = nullptr;
    job.parameters = nullptr;
}
