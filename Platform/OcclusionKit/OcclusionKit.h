#pragma once
// A conservative static-occlusion kit: a baked data block numbers static objects (each
// with a user number, a cluster and a box) and portals (a user number and a box), and
// may carry box occluders. A camera query reports the objects inside the camera's
// planes that no occluder hides from the eye, and the clusters those objects belong to;
// an occlusion buffer keeps the eye and the occluders so that further boxes and spheres
// can be tested against the same view. A closed portal occludes like a box occluder.
//
// Data block, little-endian, every field 32 bits:
//   header   magic "NOKT", version, flags, object count, cluster count, portal count,
//            occluder count, total byte count
//   objects  per object: user number, cluster, box (centre x y z, half extents x y z)
//   portals  per portal: user number, box
//   occluders per occluder: box
// Version 1 is the deprecated form, refused as such. Flag 1 makes every query report
// everything visible; flag 2 makes every query fail (status kQueryFailed), for tests.
//
// The kit allocates nothing: callers hand it the memory of each object at the sizes
// below. All calls are thread-safe on distinct objects; data and portal states are
// only read by queries.

#include <cstddef>
#include <cstdint>

namespace OcclusionKit
{
inline constexpr uint32_t kMagic = 0x544B4F4Eu; // "NOKT"
inline constexpr uint32_t kVersion = 2;
inline constexpr uint32_t kDeprecatedVersion = 1;

enum DataFlags : uint32_t
{
    kDataAllVisible = 1u,
    kDataFailQueries = 2u,
};

inline constexpr size_t kQueryScratchSize = 53248;
inline constexpr size_t kOcclusionBufferSize = 67584;
inline constexpr size_t kVisibilitySize = 128;
inline constexpr size_t kListHeaderSize = 32;
inline constexpr size_t kQueryObjectSize = 102400;

struct Box
{
    float center[3];
    float extents[3];
};

struct DataHeader
{
    uint32_t magic;
    uint32_t version;
    uint32_t flags;
    uint32_t objectCount;
    uint32_t clusterCount;
    uint32_t portalCount;
    uint32_t occluderCount;
    uint32_t byteCount;
};
static_assert(sizeof(DataHeader) == 32, "the header has eight words");

struct ObjectRecord
{
    int32_t userNumber;
    int32_t cluster;
    Box bounds;
};
static_assert(sizeof(ObjectRecord) == 32, "an object record has eight words");

struct PortalRecord
{
    int32_t userNumber;
    Box bounds;
};
static_assert(sizeof(PortalRecord) == 28, "a portal record has seven words");

// The limits a data block may not pass; a block beyond them is malformed.
inline constexpr uint32_t kMaxObjects = 1u << 20;
inline constexpr uint32_t kMaxClusters = 1u << 19;
inline constexpr uint32_t kMaxPortals = 1u << 16;
inline constexpr uint32_t kMaxOccluders = 1u << 16;

enum class LoadResult
{
    kLoaded,
    kDeprecated,
    kMalformed,
};

// Checks the block: magic, version, counts against the limits, every record inside the
// block, clusters below the cluster count, finite boxes with non-negative extents.
LoadResult CheckData(const void* bytes, size_t size);

// The following take a block that CheckData accepted.
const DataHeader& GetHeader(const void* data);
const ObjectRecord* GetObjects(const void* data);
const PortalRecord* GetPortals(const void* data);
const Box* GetOccluders(const void* data);
// One bit per portal, rounded up to whole 16-byte blocks; 0 without portals.
size_t GetPortalStateSize(const void* data);

// A list of visible indices inside a visibility object.
struct IndexListHeader
{
    int32_t* indices;
    int32_t count;
    int32_t capacity;
    uint8_t reserved[16];
};
static_assert(sizeof(IndexListHeader) == kListHeaderSize, "a list header has 32 bytes");

struct Visibility
{
    IndexListHeader* objects;
    IndexListHeader* clusters;
    void* buffer;
    uint8_t reserved[kVisibilitySize - 3 * sizeof(void*)];
};
static_assert(sizeof(Visibility) == kVisibilitySize, "a visibility object has 128 bytes");

// A camera's clip planes beyond its frustum's six.
constexpr int32_t kMaxUserClipPlanes = 4;

// What a query needs of the camera. Planes point inward: a point p is inside plane i
// when planes[i][0..2] . p + planes[i][3] >= 0.
struct CameraView
{
    float eye[3];
    int32_t orthographic;
    float planes[6][4];
    int32_t planeCount;
    // What the camera set-up calls leave: the camera's own clip planes beyond its
    // frustum, its world-to-clip matrix (column-major) and the two flags its caller
    // passes. The query keeps them with the view and culls by the frustum planes only.
    float userPlanes[kMaxUserClipPlanes][4];
    int32_t userPlaneCount;
    float worldToClip[16];
    int32_t transformFlags[2];
};

// Keeps up to kMaxUserClipPlanes planes (a negative count keeps none).
void SetupUserClipPlanes(CameraView& view, const float (*planes)[4], int32_t count);
// Sets the eye and the world-to-clip matrix of the view.
void SetupCameraTransform(CameraView& view, const float worldToClip[16], const float eye[3], int32_t flag0, int32_t flag1);

// Prepares a visibility object in caller memory over the caller's lists and buffer.
void InitVisibility(Visibility& visibility, IndexListHeader& objects, int32_t* objectIndices, int32_t objectCapacity,
                    IndexListHeader& clusters, int32_t* clusterIndices, int32_t clusterCapacity, void* buffer);
// Prepares query scratch memory (kQueryScratchSize bytes) and query objects
// (kQueryObjectSize bytes).
void InitQueryScratch(void* scratch);
void InitQuery(void* query, const void* data, const uint8_t* portalStates, const CameraView& view);

enum QueryStatus : int32_t
{
    kQueryOk = 0,
    kQueryFailed = 5,
};

// Job jobIndex of jobCount: the objects of its share of the numbering that are visible,
// appended to the visibility's object list in order, and their clusters (each once);
// fills the visibility's buffer for this view. The query's own memory serves as scratch,
// so each job needs a query object of its own.
QueryStatus QueryVisibility(void* query, Visibility& visibility, int32_t jobIndex, int32_t jobCount);

// Whether a box is visible in a buffer a query filled: false only when one of the
// buffer's occluders hides the whole box from the eye. An unfilled buffer hides nothing.
bool IsBoxVisible(const void* buffer, const Box& box);
// Makes the target hold the source's view when the target is unfilled; two buffers of
// one view hold the same occluders, so a filled target keeps its own.
void CombineBuffers(void* target, const void* source);

// Portal state bits: bit i set = portal i open.
inline bool IsPortalOpen(const uint8_t* states, uint32_t portal) { return (states[portal >> 3] & (1u << (portal & 7))) != 0; }
inline void SetPortalBit(uint8_t* states, uint32_t portal, bool open)
{
    const uint8_t bit = uint8_t(1u << (portal & 7));
    states[portal >> 3] = open ? uint8_t(states[portal >> 3] | bit) : uint8_t(states[portal >> 3] & ~bit);
}
} // namespace OcclusionKit
