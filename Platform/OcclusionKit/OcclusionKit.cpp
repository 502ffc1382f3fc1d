/*
 * Finds which objects and clusters a camera can see, by testing bounding boxes against the view
 * planes and against occluder boxes seen from the eye. CheckData has to accept a data block first,
 * since the accessors and the query use its counts and indices unchecked. InitVisibility and
 * InitQuery then prepare caller-owned memory, and QueryVisibility appends the visible indices to
 * the lists. It also stores the eye and the occluders in a buffer, against which IsBoxVisible can
 * test other boxes; an unfilled buffer hides nothing.
 */
#include "Platform/OcclusionKit/OcclusionKit.h"

#include <cmath>
#include <cstring>

namespace OcclusionKit
{
namespace
{
constexpr uint32_t kBufferMagic = 0x424B4F4Eu; // "NOKB"

struct BufferHeader
{
    uint32_t magic;
    int32_t orthographic;
    float eye[3];
    uint32_t occluderCount;
    uint32_t reserved[2];
};
static_assert(sizeof(BufferHeader) == 32, "the buffer header has eight words");
constexpr size_t kMaxBufferOccluders = (kOcclusionBufferSize - sizeof(BufferHeader)) / sizeof(Box);

// The view is copied in, but data and portalStates are only pointed to, so both must outlive the
// query, and portal changes made before QueryVisibility runs take effect.
struct QueryHeader
{
    const void* data;
    const uint8_t* portalStates;
    CameraView view;
};
constexpr size_t kQueryClusterBitsOffset = (sizeof(QueryHeader) + 15) & ~size_t(15);
static_assert(kQueryClusterBitsOffset + kMaxClusters / 8 <= kQueryObjectSize, "a query holds one bit per cluster");

bool IsFiniteBox(const Box& box)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(box.center[i]) || !std::isfinite(box.extents[i]) || box.extents[i] < 0.0f)
            return false;
    return true;
}

// Copies the bytes because CheckData reads the first words before it has checked the pointer's
// alignment.
uint32_t ReadWord(const uint8_t* bytes, size_t word)
{
    uint32_t value;
    std::memcpy(&value, bytes + word * 4, 4);
    return value;
}

// A box fails only when it lies wholly behind one plane; radius is its reach along the normal. For
// plane (1, 0, 0, -10) and a centre at x = 8, an extent of 1 gives -2 + 1 < 0 and is out, while 3
// gives 1 and stays. A box outside a corner of the view may still pass.
bool IsInsidePlanes(const CameraView& view, const Box& box)
{
    for (int32_t i = 0; i < view.planeCount; ++i)
    {
        const float* plane = view.planes[i];
        const float distance = plane[0] * box.center[0] + plane[1] * box.center[1] + plane[2] * box.center[2] + plane[3];
        const float radius = std::fabs(plane[0]) * box.extents[0] + std::fabs(plane[1]) * box.extents[1] + std::fabs(plane[2]) * box.extents[2];
        if (distance + radius < 0.0f)
            return false;
    }
    return true;
}

bool IsPointInsideBox(const float point[3], const Box& box)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(point[i] - box.center[i]) > box.extents[i])
            return false;
    return true;
}

// Whether the segment from the eye to the point meets the box (slab test over [0, 1]).
bool SegmentMeetsBox(const float eye[3], const float point[3], const Box& box)
{
    // These bound the part of the segment inside the slabs so far. With the eye at 0, the point at
    // 10 and a box from 4 to 6, they become 0.4 and 0.6. For a point at 3, enter is 1.33, past
    // leave, so a box beyond the point hides nothing.
    float enter = 0.0f;
    float leave = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float direction = point[i] - eye[i];
        const float low = box.center[i] - box.extents[i];
        const float high = box.center[i] + box.extents[i];
        // A segment parallel to the slab would divide by zero; it is either outside for good or
        // not limited by this axis.
        if (direction == 0.0f)
        {
            if (eye[i] < low || eye[i] > high)
                return false;
            continue;
        }
        float t0 = (low - eye[i]) / direction;
        float t1 = (high - eye[i]) / direction;
        if (t0 > t1)
        {
            const float swap = t0;
            t0 = t1;
            t1 = swap;
        }
        enter = t0 > enter ? t0 : enter;
        leave = t1 < leave ? t1 : leave;
        if (enter > leave)
            return false;
    }
    return true;
}

// The region an occluder hides from a point is convex, so a box is hidden when its
// eight corners are.
bool IsBoxHiddenBy(const float eye[3], const Box& box, const Box& occluder)
{
    // Bit i of corner picks the side on axis i: corner 5 is binary 101, so +x, -y, +z.
    for (int corner = 0; corner < 8; ++corner)
    {
        float point[3];
        for (int i = 0; i < 3; ++i)
            point[i] = box.center[i] + (((corner >> i) & 1) != 0 ? box.extents[i] : -box.extents[i]);
        if (!SegmentMeetsBox(eye, point, occluder))
            return false;
    }
    return true;
}

void FillBuffer(void* buffer, const QueryHeader& query)
{
    BufferHeader& header = *static_cast<BufferHeader*>(buffer);
    Box* occluders = reinterpret_cast<Box*>(static_cast<uint8_t*>(buffer) + sizeof(BufferHeader));
    const DataHeader& data = GetHeader(query.data);
    header = BufferHeader{};
    header.magic = kBufferMagic;
    header.orthographic = query.view.orthographic;
    std::memcpy(header.eye, query.view.eye, sizeof(header.eye));
    // Without an eye point (orthographic views) or with everything visible, nothing
    // occludes. An eye inside an occluder sees through it rather than nothing at all.
    if (query.view.orthographic != 0 || (data.flags & kDataAllVisible) != 0)
        return;
    // Once the buffer is full, further boxes are dropped, which can only make more things visible.
    // Data occluders go in first, so portals lose out first.
    auto add = [&](const Box& box) {
        if (header.occluderCount < kMaxBufferOccluders && !IsPointInsideBox(header.eye, box))
            occluders[header.occluderCount++] = box;
    };
    const Box* dataOccluders = GetOccluders(query.data);
    for (uint32_t i = 0; i < data.occluderCount; ++i)
        add(dataOccluders[i]);
    const PortalRecord* portals = GetPortals(query.data);
    // A closed portal blocks the view like an occluder; without portal states all of them count as
    // closed.
    for (uint32_t i = 0; i < data.portalCount; ++i)
        if (query.portalStates == nullptr || !IsPortalOpen(query.portalStates, i))
            add(portals[i].bounds);
}
} // namespace

// Each check makes the next one possible: the size before the first words, alignment before the
// header is cast, counts before the total, and the total before any record is read.
LoadResult CheckData(const void* bytes, size_t size)
{
    if (bytes == nullptr || size < sizeof(DataHeader))
        return LoadResult::kMalformed;
    const uint8_t* raw = static_cast<const uint8_t*>(bytes);
    if (ReadWord(raw, 0) != kMagic)
        return LoadResult::kMalformed;
    const uint32_t version = ReadWord(raw, 1);
    if (version == kDeprecatedVersion)
        return LoadResult::kDeprecated;
    if (version != kVersion || reinterpret_cast<uintptr_t>(bytes) % alignof(DataHeader) != 0)
        return LoadResult::kMalformed;
    const DataHeader& header = *static_cast<const DataHeader*>(bytes);
    if (header.objectCount > kMaxObjects || header.clusterCount > kMaxClusters || header.portalCount > kMaxPortals || header.occluderCount > kMaxOccluders)
        return LoadResult::kMalformed;
    const uint64_t expected = sizeof(DataHeader) + uint64_t(header.objectCount) * sizeof(ObjectRecord) + uint64_t(header.portalCount) * sizeof(PortalRecord) +
                              uint64_t(header.occluderCount) * sizeof(Box);
    if (header.byteCount != expected || size != expected)
        return LoadResult::kMalformed;
    const ObjectRecord* objects = GetObjects(bytes);
    // QueryVisibility uses cluster as a bit index without another check, so it must lie below
    // clusterCount here.
    for (uint32_t i = 0; i < header.objectCount; ++i)
        if (objects[i].cluster < 0 || uint32_t(objects[i].cluster) >= header.clusterCount || !IsFiniteBox(objects[i].bounds))
            return LoadResult::kMalformed;
    const PortalRecord* portals = GetPortals(bytes);
    for (uint32_t i = 0; i < header.portalCount; ++i)
        if (!IsFiniteBox(portals[i].bounds))
            return LoadResult::kMalformed;
    const Box* occluders = GetOccluders(bytes);
    for (uint32_t i = 0; i < header.occluderCount; ++i)
        if (!IsFiniteBox(occluders[i]))
            return LoadResult::kMalformed;
    return LoadResult::kLoaded;
}

const DataHeader& GetHeader(const void* data) { return *static_cast<const DataHeader*>(data); }

const ObjectRecord* GetObjects(const void* data)
{
    return reinterpret_cast<const ObjectRecord*>(static_cast<const uint8_t*>(data) + sizeof(DataHeader));
}

// The sections lie end to end as header, objects, portals, occluders, and each accessor starts
// where the previous section ends. With 3 objects the portals begin 3 * sizeof(ObjectRecord) bytes
// after the header.
const PortalRecord* GetPortals(const void* data)
{
    return reinterpret_cast<const PortalRecord*>(reinterpret_cast<const uint8_t*>(GetObjects(data) + GetHeader(data).objectCount));
}

const Box* GetOccluders(const void* data)
{
    return reinterpret_cast<const Box*>(reinterpret_cast<const uint8_t*>(GetPortals(data) + GetHeader(data).portalCount));
}

// One bit per portal, rounded up to 16-byte units: 128 portals take 16 bytes and 129 take 32.
size_t GetPortalStateSize(const void* data)
{
    const uint32_t portals = GetHeader(data).portalCount;
    return portals == 0 ? 0 : ((size_t(portals) + 127) / 128) * 16;
}

// The visibility keeps the addresses of both list headers, and these point to the index arrays, so
// all must stay in place while it is used. A null buffer turns occlusion off and leaves only the
// plane test.
void InitVisibility(Visibility& visibility, IndexListHeader& objects, int32_t* objectIndices, int32_t objectCapacity, IndexListHeader& clusters,
                    int32_t* clusterIndices, int32_t clusterCapacity, void* buffer)
{
    std::memset(&visibility, 0, sizeof(visibility));
    objects = IndexListHeader{objectIndices, 0, objectCapacity, {}};
    clusters = IndexListHeader{clusterIndices, 0, clusterCapacity, {}};
    visibility.objects = &objects;
    visibility.clusters = &clusters;
    visibility.buffer = buffer;
    if (buffer != nullptr)
        std::memset(buffer, 0, kOcclusionBufferSize);
}

void SetupUserClipPlanes(CameraView& view, const float (*planes)[4], int32_t count)
{
    view.userPlaneCount = count < 0 ? 0 : (count > kMaxUserClipPlanes ? kMaxUserClipPlanes : count);
    for (int32_t i = 0; i < view.userPlaneCount; ++i)
        std::memcpy(view.userPlanes[i], planes[i], sizeof(view.userPlanes[i]));
}

// Does not derive the view planes from the matrix. The eye is the point from which the occlusion
// segments start.
void SetupCameraTransform(CameraView& view, const float worldToClip[16], const float eye[3], int32_t flag0, int32_t flag1)
{
    std::memcpy(view.worldToClip, worldToClip, sizeof(view.worldToClip));
    std::memcpy(view.eye, eye, sizeof(view.eye));
    view.transformFlags[0] = flag0;
    view.transformFlags[1] = flag1;
}

void InitQueryScratch(void* scratch) { std::memset(scratch, 0, kQueryScratchSize); }

void InitQuery(void* query, const void* data, const uint8_t* portalStates, const CameraView& view)
{
    std::memset(query, 0, kQueryClusterBitsOffset);
    QueryHeader& header = *static_cast<QueryHeader*>(query);
    header.data = data;
    header.portalStates = portalStates;
    header.view = view;
    if (header.view.planeCount < 0 || header.view.planeCount > 6)
        header.view.planeCount = header.view.planeCount < 0 ? 0 : 6;
}

// Handles one job's share of the objects and appends to the lists without resetting them. It
// writes the cluster bits in query and the buffer, so jobs that run at once need their own of
// each. Clusters are unique per call only; two jobs can report the same one.
QueryStatus QueryVisibility(void* query, Visibility& visibility, int32_t jobIndex, int32_t jobCount)
{
    const QueryHeader& header = *static_cast<const QueryHeader*>(query);
    const DataHeader& data = GetHeader(header.data);
    if ((data.flags & kDataFailQueries) != 0)
        return kQueryFailed;
    // Takes the occluders of the whole data, not this job's share, and runs even when the job
    // index is out of range.
    if (visibility.buffer != nullptr)
        FillBuffer(visibility.buffer, header);
    if (jobCount < 1 || jobIndex < 0 || jobIndex >= jobCount)
        return kQueryOk;
    // The 64-bit product cannot overflow, and neighbouring jobs share a boundary: 10 objects over
    // 3 jobs give 0-3, 3-6 and 6-10, each end excluded.
    const int64_t total = data.objectCount;
    const int32_t first = int32_t(total * jobIndex / jobCount);
    const int32_t end = int32_t(total * (jobIndex + 1) / jobCount);
    uint8_t* clusterBits = static_cast<uint8_t*>(query) + kQueryClusterBitsOffset;
    std::memset(clusterBits, 0, (size_t(data.clusterCount) + 7) / 8);
    const ObjectRecord* objects = GetObjects(header.data);
    const bool allVisible = (data.flags & kDataAllVisible) != 0;
    IndexListHeader& visibleObjects = *visibility.objects;
    IndexListHeader& visibleClusters = *visibility.clusters;
    for (int32_t i = first; i < end; ++i)
    {
        const ObjectRecord& object = objects[i];
        if (!allVisible && (!IsInsidePlanes(header.view, object.bounds) || (visibility.buffer != nullptr && !IsBoxVisible(visibility.buffer, object.bounds))))
            continue;
        // A full list drops the index, but the object's cluster is still recorded and the result
        // stays kQueryOk.
        if (visibleObjects.count < visibleObjects.capacity)
            visibleObjects.indices[visibleObjects.count++] = i;
        const uint32_t cluster = uint32_t(object.cluster);
        // Cluster 13 is byte 1, bit 5; the bit keeps a cluster with many visible objects from
        // being listed twice.
        if ((clusterBits[cluster >> 3] & (1u << (cluster & 7))) == 0)
        {
            clusterBits[cluster >> 3] = uint8_t(clusterBits[cluster >> 3] | (1u << (cluster & 7)));
            if (visibleClusters.count < visibleClusters.capacity)
                visibleClusters.indices[visibleClusters.count++] = int32_t(cluster);
        }
    }
    return kQueryOk;
}

// Each occluder must hide the box alone; two that cover half each leave it visible.
bool IsBoxVisible(const void* buffer, const Box& box)
{
    const BufferHeader& header = *static_cast<const BufferHeader*>(buffer);
    if (header.magic != kBufferMagic || !IsFiniteBox(box))
        return true;
    const Box* occluders = reinterpret_cast<const Box*>(static_cast<const uint8_t*>(buffer) + sizeof(BufferHeader));
    const uint32_t count = header.occluderCount < kMaxBufferOccluders ? header.occluderCount : uint32_t(kMaxBufferOccluders);
    for (uint32_t i = 0; i < count; ++i)
        if (IsBoxHiddenBy(header.eye, box, occluders[i]))
            return false;
    return true;
}

// Does not merge: the target takes the source only while unfilled. That is enough for jobs with
// the same data, portal states and view, since FillBuffer gives each of them the same occluders.
void CombineBuffers(void* target, const void* source)
{
    if (static_cast<const BufferHeader*>(target)->magic != kBufferMagic && static_cast<const BufferHeader*>(source)->magic == kBufferMagic)
        std::memcpy(target, source, kOcclusionBufferSize);
}
} // namespace OcclusionKit
