#pragma once
// The detail objects (grass and small meshes) of one terrain for one camera. The detail
// database divides the terrain into m_PatchCount × m_PatchCount patches; the renderer
// builds one mesh per patch and render mode when the patch is first visited, keeps it,
// hides it by distance and view every frame and queues the visible ones as mesh draws
// into the camera's intermediate renderers, all of one mode sharing one property sheet
// with the wave, wind and camera values.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <utility>

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Memory/FixedSizePool.h"

class Material;
class Mesh;
class ShaderPropertySheet;

inline constexpr int kDetailRenderModeCount = 3;
inline constexpr float kDetailMaterialCutoff = 0.375f;

// What the renderer reads of the camera it draws for.
struct DetailRenderCamera
{
    int32_t cameraInstanceID = 0;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f right = Vector3f(1, 0, 0);
    Vector3f up = Vector3f(0, 1, 0);
    const Plane* cullingPlanes = nullptr;
    int32_t cullingPlaneCount = 0;
};

struct DetailPatchEntry
{
    Mesh* mesh = nullptr;
    bool empty = false;   // no mesh could be built
    bool visible = false;
    bool built = false;
    uint32_t lastUsed = 0;
    int32_t x = 0, z = 0;
    AABB bounds; // the mesh's, kept here so that the cull need not reach the mesh
};

// The cache nodes of every detail renderer come from one shared pool, made with the
// terrain module and freed when it stops. A cache keeps the pool it was made with; a
// cache made without one takes its nodes from the heap.
void CreateDetailPatchNodePool();
void DestroyDetailPatchNodePool();
FixedSizePool* GetDetailPatchNodePool();
// Room for a cache node: the entry with its key and the tree links around it.
inline constexpr uint32_t kDetailPatchNodeBytes = uint32_t(sizeof(std::pair<const int32_t, DetailPatchEntry>) + 4 * sizeof(void*));

template<typename T>
class DetailPatchNodeAllocator
{
public:
    using value_type = T;
    DetailPatchNodeAllocator() : m_Pool(GetDetailPatchNodePool()) {}
    template<typename U>
    DetailPatchNodeAllocator(const DetailPatchNodeAllocator<U>& other) : m_Pool(other.GetPool())
    {
    }
    T* allocate(size_t count)
    {
        if (m_Pool != nullptr && count == 1 && sizeof(T) <= m_Pool->GetElementSize())
            if (void* memory = m_Pool->Allocate(sizeof(T)))
                return static_cast<T*>(memory);
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* memory, size_t count)
    {
        if (m_Pool != nullptr && count == 1 && sizeof(T) <= m_Pool->GetElementSize())
            m_Pool->Deallocate(memory);
        else
            ::operator delete(memory);
    }
    FixedSizePool* GetPool() const { return m_Pool; }
    template<typename U>
    bool operator==(const DetailPatchNodeAllocator<U>& other) const
    {
        return m_Pool == other.GetPool();
    }

private:
    FixedSizePool* m_Pool;
};

using DetailPatchCache = std::map<int32_t, DetailPatchEntry, std::less<int32_t>, DetailPatchNodeAllocator<std::pair<const int32_t, DetailPatchEntry>>>;

// One queued patch mesh: a mesh draw that applies its mode's property sheet first. Made
// for every visible patch every frame, so its memory comes from the engine's pool of
// one-mesh intermediate draws; `new` gives null when the pool has no room.
class DetailPatchDraw : public IntermediateRenderer
{
public:
    DetailPatchDraw(Mesh& mesh, ShaderPropertySheet* properties);
    ~DetailPatchDraw() override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    void SetLightmapData(int which, int32_t index, const Vector4f& scaleOffset);
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;
    int32_t GetMeshID() const { return m_MeshID; }
    ShaderPropertySheet* GetCustomProperties() const { return m_Properties; }

private:
    int32_t m_MeshID;
    ShaderPropertySheet* m_Properties = nullptr; // one reference
};

class DetailRenderer
{
public:
    DetailRenderer(int32_t terrainDataID, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // Static index in the low 16 bits, dynamic in the high 16 bits; 0xFFFF is none.
    void SetLightmapIndices(uint32_t packed) { m_LightmapIndices = packed; }
    uint32_t GetLightmapIndices() const { return m_LightmapIndices; }
    void SetLightmapTilingOffsets(const Vector4f& staticOffset, const Vector4f& dynamicOffset)
    {
        m_LightmapTilingOffset = staticOffset;
        m_LightmapTilingOffsetDynamic = dynamicOffset;
    }
    const Vector4f& GetLightmapTilingOffset(int which) const { return which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic; }
    const Vector3f& GetPosition() const { return m_Position; }

    // Culls the cached patch meshes (building those visited first) and queues the visible
    // ones for the camera. With freeFar only the patches within the distance's range are
    // visited and the others are dropped; without it every non-empty patch is kept.
    void Render(const DetailRenderCamera& camera, uint32_t layer, bool freeFar, float distance, float density);
    // Destroys every cached mesh (the heightmap changed).
    void ReleaseAllPatches();
    // Destroys the meshes of the patches the detail database marks changed.
    void ReleaseDirtyPatches();

    Material* GetMaterial(int mode) const { return m_Materials[mode]; }
    // The entry of patch (x, z) in the mode's cache, or null.
    const DetailPatchEntry* FindPatch(int mode, int x, int z) const;
    size_t GetCachedPatchCount(int mode) const { return m_Patches[mode].size(); }
    uint32_t GetFrameCounter() const { return m_FrameCounter; }
    float GetWaveTime() const { return m_WaveTime; }

private:
    // Finds or inserts the entry of (x, z) from `cursor` on, which is left just past it (keys
    // visited in ascending order), and builds its mesh on first use.
    DetailPatchEntry& GetPatch(DetailDatabase& database, DetailPatchCache::iterator& cursor, int32_t key, int x, int z, int mode, float density);
    // GetPatch for an entry not yet cached or built: kept apart from the frequent path.
    DetailPatchEntry& BuildPatch(DetailDatabase& database, DetailPatchCache::iterator& cursor, int32_t key, int x, int z, int mode, float density);
    static void DestroyEntry(DetailPatchEntry& entry);

    // The ids of the property names the renderer sets, interned when it is made.
    struct PropertyIDs
    {
        int32_t maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint, cameraRight, cameraUp, mainTex;
    };

    Material* m_Materials[kDetailRenderModeCount] = {};
    ShaderPropertySheet* m_Sheets[kDetailRenderModeCount] = {}; // one reference each
    PropertyIDs m_Names = {};
    int32_t m_AtlasID = 0; // the atlas the materials were last given
    int32_t m_TerrainDataID;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    uint32_t m_LightmapIndices = 0xFFFFFFFFu;
    Vector4f m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    DetailPatchCache m_Patches[kDetailRenderModeCount];
    // The entries one mode visited in the last frame with free-far, in visit order, and the
    // range they cover. Until the range moves or patches are released, a frame visits the same
    // entries, all built, and walks them instead of the cache.
    struct VisitList
    {
        dynamic_array<DetailPatchEntry*> entries{kMemTerrain};
        int minX = 0, maxX = -1, minZ = 0, maxZ = -1;
        int32_t patchCount = 0;
        bool valid = false;
    };
    VisitList m_Visits[kDetailRenderModeCount];
    Vector3f m_Position;
    uint32_t m_FrameCounter = 0;
    float m_WaveTime = 0.0f;
};
