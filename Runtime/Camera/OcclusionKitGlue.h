#pragma once
// The one door to the static occlusion kit (Platform/OcclusionKit). Engine code hands
// it opaque kit objects (loaded data, visibility objects, query scratch) and gets them
// back; the glue owns every allocation and checks every byte the data asset hands it.
// One UmbraModule exists while the "Umbra" module runs; GetUmbraModule() is null
// otherwise.

#include <cstddef>
#include <cstdint>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Memory/MemoryLabels.h"

struct LightCullJobData;
struct LightCullRange;

// A loaded data block: the kit's bytes, copied into memory the glue owns.
struct OcclusionKitData;

// A camera's visibility: the kit's 128-byte visibility object, whose lists and buffer
// the glue allocated beside it.
struct OcclusionVisibility
{
    OcclusionKit::Visibility kit;
};

// What a camera's query needs: the loaded data, the scene's portal states, a kit setting
// and the camera's view.
struct CameraOcclusionParameters
{
    const OcclusionKitData* data = nullptr;
    const uint8_t* portalStates = nullptr;
    uint32_t clusterSetting = 0;
    OcclusionKit::CameraView view = {};
};

// The visible static objects of a camera: list 0 of its cull results, and its
// visibility, which takes the merged lists.
struct CameraOcclusionRecord
{
    int32_t* indices = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    OcclusionVisibility* visibility = nullptr;
};

class IUmbra
{
public:
    IUmbra() = default;
    IUmbra(const IUmbra&) = delete;
    IUmbra& operator=(const IUmbra&) = delete;
    virtual ~IUmbra() = default;

    // Null for no bytes; null after the warning for deprecated data; null after the
    // warning for data that does not fit its own header.
    virtual OcclusionKitData* LoadData(const void* bytes, size_t size) = 0;
    virtual void UnloadData(OcclusionKitData* data) = 0;
    virtual size_t GetDataSize(const OcclusionKitData* data) = 0;
    // The data's first byte: GetDataSize bytes follow.
    virtual const void* GetDataBytes(const OcclusionKitData* data) = 0;
    virtual int32_t GetObjectCount(const OcclusionKitData* data) = 0;
    // -1 for an index outside the data.
    virtual int32_t GetObjectUserNumber(const OcclusionKitData* data, int32_t object) = 0;
    virtual void* CreateQueryScratch() = 0;
    virtual void DestroyQueryScratch(void* scratch) = 0;
    virtual const void* GetOcclusionBuffer(const OcclusionVisibility* visibility) = 0;
    // A null object array is allocated (object count ints, "TempJobAlloc").
    virtual OcclusionVisibility* CreateVisibility(const OcclusionKitData* data, int32_t* objectIndices, MemLabelId label) = 0;
    // Flags bit 0: the object array goes too.
    virtual void DestroyVisibility(OcclusionVisibility* visibility, uint32_t flags, MemLabelId label) = 0;
    virtual void SetPortalOpen(const OcclusionKitData* data, uint8_t* portalStates, int32_t portalIndex, bool open) = 0;
    // The portal states of the active scene's data ("Culling" memory), null without data,
    // portals or portal references; assigns each live portal its index.
    virtual uint8_t* BuildPortalStates(const OcclusionKitData* data) = 0;
    // Drops the lights of a range that the camera's buffer hides and rewrites its count;
    // nothing when the job has no visibility.
    virtual void CullLightsInRange(LightCullJobData& job, LightCullRange& range) = 0;
    // Writes the casters of [start, start + count) of casterIndices that pass the kit's
    // shadow test for the split to out; returns how many.
    virtual int32_t CullShadowCastersInRange(const int32_t* casterIndices, const AABB* casterBounds, int32_t split, int32_t start, int32_t count,
                                             int32_t* out) = 0;
    virtual void MergeVisibilities(CameraOcclusionRecord& record, const OcclusionKitData* data, OcclusionVisibility* const* visibilities, int32_t count) = 0;
    // True when the kit failed: the camera culls without occlusion this time.
    virtual bool QueryVisibilityJob(OcclusionVisibility* visibility, const CameraOcclusionParameters& parameters, uint32_t queryFlags, int32_t jobIndex,
                                    int32_t jobCount) = 0;
    virtual void QueryShadowRegion(const OcclusionVisibility* visibility, const CameraOcclusionParameters& parameters, const float lightVector[3],
                                   int32_t* indexPairs, int32_t pairCount) = 0;
    virtual void FilterVisibleBoxes(const AABB* boxes, const void* buffer, IndexList& list) = 0;
    virtual void MarkVisibleSpheres(const Vector4f* spheres, const void* buffer, int32_t first, int32_t end, uint8_t* flags, uint8_t mask, bool clear) = 0;
};

IUmbra* GetUmbraModule();
// Frees loaded data without the module (data may outlive a stopped module).
void FreeOcclusionKitData(OcclusionKitData* data);
// Module start and stop: one instance ("Culling"); a second start does nothing.
void InitializeUmbraModule();
void CleanupUmbraModule();

// Whether a box (a sphere's box) is visible in a camera's occlusion buffer.
bool IsOcclusionBoxVisible(const void* buffer, const AABB& box);
bool IsOcclusionSphereVisible(const void* buffer, const Vector4f& sphere);

// The camera's view as the kit takes it: the frustum planes, and the camera set-up below.
OcclusionKit::CameraView MakeOcclusionCameraView(const CullingParameters& parameters, bool orthographic);
// Passes the kit the planes beyond the frustum's six (the seventh to the last, in order)
// and then the culling matrix and position with the values 1 and 0. Reads only the
// parameters and writes only the view, so culling jobs may run it at once.
void SetupOcclusionCameraTransform(const CullingParameters& parameters, OcclusionKit::CameraView& view);
