/*
 * Bridges the engine to the static occlusion kit behind the IUmbra interface. Baked bytes become a
 * checked, aligned copy in LoadData; CreateVisibility builds the lists and buffer that a camera's
 * query fills, QueryVisibilityJob runs the kit over them, and MergeVisibilities folds several
 * results into the first. The resulting occlusion buffer then drives the light, box and sphere
 * filters, where a null buffer means that nothing is hidden. InitializeUmbraModule has to run
 * before GetUmbraModule has an instance to return, and whatever a Create call allocates goes back
 * through the matching Destroy call.
 */
#include "Runtime/Camera/OcclusionKitGlue.h"

#include <cstring>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

// Never constructed on its own: LoadData casts the address of its copied block to this type. The
// pointer is therefore the record, the data's first byte and the allocation to free, all at once.
struct OcclusionKitData
{
    // The kit's block follows, 16-byte aligned; the record is its first bytes.
    OcclusionKit::DataHeader header;
};

namespace
{
const char* const kDeprecatedDataWarning = "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

OcclusionKit::Box ToKitBox(const AABB& box)
{
    const Vector3f& center = box.m_Center;
    const Vector3f& extent = box.m_Extent;
    return OcclusionKit::Box{{center.x, center.y, center.z}, {extent.x, extent.y, extent.z}};
}

// The box encloses the sphere, its half size being the radius on each axis: centre (1, 2, 3) with
// radius 2 spans x from -1 to 3. A sphere may pass because only a corner of its box is visible,
// but it is not dropped while its box shows.
OcclusionKit::Box SphereBox(const Vector4f& sphere)
{
    return OcclusionKit::Box{{sphere.x, sphere.y, sphere.z}, {sphere.w, sphere.w, sphere.w}};
}

// Adds the indices of source not yet in the target (bits over the index range).
void UniteIndexLists(int32_t* target, int32_t& count, int32_t capacity, const OcclusionKit::IndexListHeader* const* sources, int32_t sourceCount,
                     int32_t range)
{
    // With an empty range there are no bits to allocate, and the target keeps its content and
    // count.
    if (range <= 0)
        return;
    // Rounded up to whole 32-bit words: a range of 32 takes one word, 33 takes two.
    const size_t words = (size_t(range) + 31) / 32;
    uint32_t* seen = static_cast<uint32_t*>(NUVRO_MALLOC(kMemTempAlloc, words * sizeof(uint32_t)));
    std::memset(seen, 0, words * sizeof(uint32_t));
    // Claims an index: true only the first time an index inside the range comes by. Index 37 is
    // bit 5 of word 1. The range test stands first because it guards the access to the bits.
    auto add = [&](int32_t index) {
        if (index < 0 || index >= range || (seen[index >> 5] & (1u << (index & 31))) != 0)
            return false;
        seen[index >> 5] |= 1u << (index & 31);
        return true;
    };
    int32_t kept = 0;
    // The target is cleaned before anything is appended, so its own duplicates and out-of-range
    // entries go too. With range 8, target 3, 1, 3 and a source 1, 5 end as 3, 1, 5. Writing in
    // place works because kept never passes i.
    for (int32_t i = 0; i < count; ++i)
        if (add(target[i]))
            target[kept++] = target[i];
    count = kept;
    for (int32_t s = 0; s < sourceCount; ++s)
        for (int32_t i = 0; i < sources[s]->count; ++i)
            if (count < capacity && add(sources[s]->indices[i]))
                target[count++] = sources[s]->indices[i];
    NUVRO_FREE(kMemTempAlloc, seen);
}

class UmbraModule final : public IUmbra
{
public:
    OcclusionKitData* LoadData(const void* bytes, size_t size) override
    {
        if (bytes == nullptr || size == 0)
            return nullptr;
        // The kit reads words in place, so the block moves into aligned memory first.
        void* copy = NUVRO_MALLOC_ALIGNED(kMemCulling, size, 16);
        std::memcpy(copy, bytes, size);
        // The check runs on the aligned copy with the caller's size, before any header field is
        // read. On failure the copy is freed here, so the caller has nothing to release.
        if (OcclusionKit::CheckData(copy, size) != OcclusionKit::LoadResult::kLoaded)
        {
            NUVRO_FREE(kMemCulling, copy);
            DebugStringToFile(kDeprecatedDataWarning, __FILE__, __LINE__, kLogModeScriptingWarning);
            return nullptr;
        }
        return static_cast<OcclusionKitData*>(copy);
    }

    void UnloadData(OcclusionKitData* data) override { FreeOcclusionKitData(data); }

    // The size comes from the block's own header, not from the size given to LoadData.
    size_t GetDataSize(const OcclusionKitData* data) override { return data != nullptr ? data->header.byteCount : 0; }
    const void* GetDataBytes(const OcclusionKitData* data) override { return data; }
    int32_t GetObjectCount(const OcclusionKitData* data) override { return data != nullptr ? int32_t(data->header.objectCount) : 0; }

    int32_t GetObjectUserNumber(const OcclusionKitData* data, int32_t object) override
    {
        // The sign is tested before the cast, and the cast keeps the comparison with the header's
        // count unsigned.
        if (data == nullptr || object < 0 || uint32_t(object) >= data->header.objectCount)
            return -1;
        return OcclusionKit::GetObjects(data)[object].userNumber;
    }

    void* CreateQueryScratch() override
    {
        void* scratch = NUVRO_MALLOC_ALIGNED(kMemTempAlloc, OcclusionKit::kQueryScratchSize, 1);
        OcclusionKit::InitQueryScratch(scratch);
        return scratch;
    }

    void DestroyQueryScratch(void* scratch) override
    {
        if (scratch != nullptr)
            NUVRO_FREE(kMemTempAlloc, scratch);
    }

    // A missing visibility yields a null buffer, which IsOcclusionBoxVisible and
    // IsOcclusionSphereVisible take as visible.
    const void* GetOcclusionBuffer(const OcclusionVisibility* visibility) override { return visibility != nullptr ? visibility->kit.buffer : nullptr; }

    // Makes five allocations, or four when the caller brings the object array. An array made here
    // uses kMemTempJobAlloc whatever the label, so DestroyVisibility must then get flag bit 0; the
    // other four need the same label again at destruction. A caller's array must hold one int for
    // each object of the data.
    OcclusionVisibility* CreateVisibility(const OcclusionKitData* data, int32_t* objectIndices, MemLabelId label) override
    {
        const int32_t objectCount = GetObjectCount(data);
        const int32_t clusterCount = data != nullptr ? int32_t(data->header.clusterCount) : 0;
        if (objectIndices == nullptr)
            objectIndices = static_cast<int32_t*>(NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, size_t(objectCount > 0 ? objectCount : 1) * sizeof(int32_t), 16));
        // At least one element is requested, so data without clusters, or no data, still gets a
        // real array.
        int32_t* clusterIndices = static_cast<int32_t*>(NUVRO_MALLOC_ALIGNED(label, size_t(clusterCount > 0 ? clusterCount : 1) * sizeof(int32_t), 16));
        auto* objects = static_cast<OcclusionKit::IndexListHeader*>(NUVRO_MALLOC_ALIGNED(label, OcclusionKit::kListHeaderSize, 16));
        auto* clusters = static_cast<OcclusionKit::IndexListHeader*>(NUVRO_MALLOC_ALIGNED(label, OcclusionKit::kListHeaderSize, 16));
        void* buffer = NUVRO_MALLOC_ALIGNED(label, OcclusionKit::kOcclusionBufferSize, 16);
        auto* visibility = static_cast<OcclusionVisibility*>(NUVRO_MALLOC_ALIGNED(label, OcclusionKit::kVisibilitySize, 16));
        // The block is allocated with the kit's size but used as OcclusionVisibility; a field
        // added to that struct would run past the allocation.
        static_assert(sizeof(OcclusionVisibility) == OcclusionKit::kVisibilitySize, "the visibility object is the kit's");
        OcclusionKit::InitVisibility(visibility->kit, *objects, objectIndices, objectCount, *clusters, clusterIndices, clusterCount, buffer);
        return visibility;
    }

    void DestroyVisibility(OcclusionVisibility* visibility, uint32_t flags, MemLabelId label) override
    {
        if (visibility == nullptr)
            return;
        // The index arrays are reached through the list headers, and the headers through the
        // visibility, so memory is freed from the inside out.
        if ((flags & 1u) != 0)
            NUVRO_FREE(kMemTempJobAlloc, visibility->kit.objects->indices);
        NUVRO_FREE(label, visibility->kit.clusters->indices);
        NUVRO_FREE(label, visibility->kit.objects);
        NUVRO_FREE(label, visibility->kit.clusters);
        NUVRO_FREE(label, visibility->kit.buffer);
        NUVRO_FREE(label, visibility);
    }

    void SetPortalOpen(const OcclusionKitData* data, uint8_t* portalStates, int32_t portalIndex, bool open) override
    {
        if (data == nullptr)
            return;
        // The index is checked before portalStates, so a bad index is logged even when there are
        // no states to change.
        if (portalIndex < 0 || uint32_t(portalIndex) >= data->header.portalCount)
        {
            DebugStringToFile("Invalid portal index", __FILE__, __LINE__, kLogModeError);
            return;
        }
        if (portalStates != nullptr)
            OcclusionKit::SetPortalBit(portalStates, uint32_t(portalIndex), open);
    }

    uint8_t* BuildPortalStates(const OcclusionKitData* data) override
    {
        if (data == nullptr || data->header.portalCount == 0)
            return nullptr;
        return BuildOcclusionPortalStates(*this, data, OcclusionKit::GetPortalStateSize(data));
    }

    void CullLightsInRange(LightCullJobData& job, LightCullRange& range) override
    {
        if (job.occlusionBuffer == nullptr || job.gathered == nullptr)
            return;
        int32_t* visible = job.visible.data() + range.start;
        const GatheredLights& gathered = *job.gathered;
        // Lights casting full-strength shadows first, then the others, each in order; the
        // kit's cluster narrowing of the first group keeps every one of them.
        int32_t kept = 0;
        int32_t others = 0;
        // Holds the lights without full shadows until the first group is complete. One element is
        // the minimum, so an empty range still allocates.
        int32_t* deferred = static_cast<int32_t*>(NUVRO_MALLOC(kMemTempAlloc, size_t(range.visibleCount > 0 ? range.visibleCount : 1) * sizeof(int32_t)));
        for (int32_t i = 0; i < range.visibleCount; ++i)
        {
            const int32_t light = visible[i];
            if (!OcclusionKit::IsBoxVisible(job.occlusionBuffer, SphereBox(gathered.spheres[light])))
                continue;
            // Take lights 4, 7, 9, 2 with 7 hidden and only 9 casting full shadows: 9 moves to the
            // front, 4 and 2 wait in deferred, and the range becomes 9, 4, 2 with a count of 3.
            // Writing into visible while reading it works because kept never exceeds i.
            if (gathered.fullShadows[light] != 0)
                visible[kept++] = light;
            else
                deferred[others++] = light;
        }
        // Kept and deferred lights together never exceed the old count, so this stays inside the
        // range's own part of the array.
        std::memcpy(visible + kept, deferred, size_t(others) * sizeof(int32_t));
        NUVRO_FREE(kMemTempAlloc, deferred);
        range.visibleCount = kept + others;
    }

    int32_t CullShadowCastersInRange(const int32_t* casterIndices, const AABB* casterBounds, int32_t split, int32_t start, int32_t count, int32_t* out) override
    {
        // The kit keeps every caster: its shadow test never hides a box.
        (void)casterBounds;
        (void)split;
        // The output has to have room for count entries, since they are copied over in their
        // order.
        int32_t written = 0;
        for (int32_t i = start; i < start + count; ++i)
            out[written++] = casterIndices[i];
        return written;
    }

    void MergeVisibilities(CameraOcclusionRecord& record, const OcclusionKitData* data, OcclusionVisibility* const* visibilities, int32_t count) override
    {
        if (count < 1 || visibilities[0] == nullptr)
            return;
        OcclusionKit::Visibility& first = visibilities[0]->kit;
        // With a single visibility only the count is refreshed; the record's index pointer is left
        // as it is.
        record.count = first.objects->count;
        if (count < 2)
            return;
        const OcclusionKit::IndexListHeader* objectLists[16];
        const OcclusionKit::IndexListHeader* clusterLists[16];
        // Visibility 0 is the target, so the sources start at 1, and their number is held to what
        // the two arrays can take.
        const int32_t others = count - 1 < 16 ? count - 1 : 16;
        for (int32_t i = 0; i < others; ++i)
        {
            objectLists[i] = visibilities[i + 1]->kit.objects;
            clusterLists[i] = visibilities[i + 1]->kit.clusters;
        }
        UniteIndexLists(first.objects->indices, first.objects->count, first.objects->capacity, objectLists, others, GetObjectCount(data));
        UniteIndexLists(first.clusters->indices, first.clusters->count, first.clusters->capacity, clusterLists, others,
                        data != nullptr ? int32_t(data->header.clusterCount) : 0);
        // The record is set after the union, because the union changes the count of the first
        // list.
        record.indices = first.objects->indices;
        record.count = first.objects->count;
        for (int32_t i = 0; i < others; ++i)
            OcclusionKit::CombineBuffers(first.buffer, visibilities[i + 1]->kit.buffer);
    }

    bool QueryVisibilityJob(OcclusionVisibility* visibility, const CameraOcclusionParameters& parameters, uint32_t queryFlags, int32_t jobIndex,
                            int32_t jobCount) override
    {
        (void)queryFlags;
        // Returning true here gives the same answer as a failed query, so the camera goes on
        // without occlusion.
        if (visibility == nullptr || parameters.data == nullptr)
            return true;
        // Each call has its own query object, so jobs with different indices share the visibility
        // but not this state.
        void* query = NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, OcclusionKit::kQueryObjectSize, 16);
        OcclusionKit::InitQuery(query, parameters.data, parameters.portalStates, parameters.view);
        const OcclusionKit::QueryStatus status = OcclusionKit::QueryVisibility(query, visibility->kit, jobIndex, jobCount);
        NUVRO_FREE(kMemTempJobAlloc, query);
        return status == OcclusionKit::kQueryFailed;
    }

    void QueryShadowRegion(const OcclusionVisibility*, const CameraOcclusionParameters&, const float[3], int32_t*, int32_t) override
    {
        // The kit's shadow region covers everything: every pair stays.
    }

    void FilterVisibleBoxes(const AABB* boxes, const void* buffer, IndexList& list) override
    {
        // Without a buffer nothing is known to be hidden, so the list stays whole.
        if (buffer == nullptr)
            return;
        int32_t kept = 0;
        for (int32_t i = 0; i < list.count; ++i)
            if (IsOcclusionBoxVisible(buffer, boxes[list.indices[i]]))
                list.indices[kept++] = list.indices[i];
        list.count = kept;
    }

    void MarkVisibleSpheres(const Vector4f* spheres, const void* buffer, int32_t first, int32_t end, uint8_t* flags, uint8_t mask, bool clear) override
    {
        for (int32_t i = first; i < end; ++i)
        {
            // Only the bits in mask are touched. A hidden sphere with flags 5 and mask 4 ends as 1
            // when clear is set and stays 5 otherwise, so calls without clear can gather the
            // results of several buffers.
            if (buffer == nullptr || IsOcclusionSphereVisible(buffer, spheres[i]))
                flags[i] = uint8_t(flags[i] | mask);
            else if (clear)
                flags[i] = uint8_t(flags[i] & ~mask);
        }
    }
};

// The instance this module owns. GetUmbraModule returns the registered interface instead, which is
// why the clean-up compares the two.
UmbraModule* s_UmbraModule = nullptr;
} // namespace

IUmbra* GetUmbraModule() { return GetIUmbra(); }

void FreeOcclusionKitData(OcclusionKitData* data)
{
    // The label has to match the allocation in LoadData; UnloadData ends here as well.
    if (data != nullptr)
        NUVRO_FREE(kMemCulling, data);
}

void InitializeUmbraModule()
{
    if (s_UmbraModule != nullptr)
        return;
    s_UmbraModule = NuvroNew<UmbraModule>(kMemCulling);
    SetIUmbra(s_UmbraModule);
}

void CleanupUmbraModule()
{
    if (s_UmbraModule == nullptr)
        return;
    // Unregistered before the delete, so the interface pointer does not dangle, and only if it
    // still points at this instance.
    if (GetIUmbra() == s_UmbraModule)
        SetIUmbra(nullptr);
    NuvroDelete(s_UmbraModule, kMemCulling);
    s_UmbraModule = nullptr;
}

bool IsOcclusionBoxVisible(const void* buffer, const AABB& box) { return buffer == nullptr || OcclusionKit::IsBoxVisible(buffer, ToKitBox(box)); }

bool IsOcclusionSphereVisible(const void* buffer, const Vector4f& sphere)
{
    return buffer == nullptr || OcclusionKit::IsBoxVisible(buffer, SphereBox(sphere));
}

OcclusionKit::CameraView MakeOcclusionCameraView(const CullingParameters& parameters, bool orthographic)
{
    // Zeroed first, so planes beyond planeCount stay zero.
    OcclusionKit::CameraView view = {};
    SetupOcclusionCameraTransform(parameters, view);
    view.orthographic = orthographic ? 1 : 0;
    // Capped at the six planes copied here: of ten culling planes, the first six go into the view,
    // and the set-up call above deals with the remaining four.
    view.planeCount = parameters.cullingPlaneCount < 6 ? parameters.cullingPlaneCount : 6;
    for (int32_t i = 0; i < view.planeCount; ++i)
    {
        const Plane& plane = parameters.cullingPlanes[i];
        view.planes[i][0] = plane.normal.x;
        view.planes[i][1] = plane.normal.y;
        view.planes[i][2] = plane.normal.z;
        view.planes[i][3] = plane.distance;
    }
    return view;
}
