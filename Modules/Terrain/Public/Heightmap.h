#pragma once
// The height field of a terrain: a square grid of 16-bit samples whose side is always
// 16·2^levels + 1, the per-patch tables of the patch quad tree, and the two objects made
// from it on demand (the "TerrainHeightMap" render texture and the physics height field).
//
// Sample (x, z) is element z·width + x; 32766 is the full height, so a sample's height
// above the terrain's base is sample × scale.y ÷ 32766.
//
// Patch quad tree: level 0 is the finest, level `m_Levels` the single root. Level L has
// n(L) = 2^(levels − L) patches per side; patch (x, y) of level L has linear index
// offset(L) + x + y·n(L), with offset(0) = 0 and offset(L + 1) = offset(L) + n(L)².
// `m_PrecomputedError` holds one geometric error per patch (normalised height units),
// `m_MinMaxPatchHeights` its minimum and maximum normalised height (entries 2i, 2i + 1).
//
// Serialized form, version 3: m_Heights, m_PrecomputedError, m_MinMaxPatchHeights,
// m_Width, m_Height, m_Thickness, m_Levels, m_Scale. Version 2 and older stored the
// heights x-major (transposed on read); version 1 and older lack valid patch tables
// (recomputed on read).

#include <cstdint>

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class RenderTexture;
class Heightmap;

// Heightmaps above this many levels (16·2^10 + 1 = 16385 samples per side) are refused:
// stored data naming more would ask for an unbounded allocation.
inline constexpr int kMaxHeightmapLevels = 10;
inline constexpr float kHeightmapSampleMax = 32766.0f;

// Whether the patch errors may take their eight-lane form where the processor has it; tests
// turn it off to check the four-lane form on the same heights.
void AllowHeightmapPatchWideLanes(bool allowed);

// What the heightmap asks of the terrain data that holds it.
class HeightmapOwner
{
public:
    virtual ~HeightmapOwner() = default;
    // Tags the heightmap's messages.
    virtual int32_t GetOwnerInstanceID() const = 0;
    // Scales patch extents; (1, 1, 1) unless the owner changes it.
    virtual Vector3f GetBoundsMultiplier() const { return Vector3f(1, 1, 1); }
    // Tells every terrain that uses the data (flag 1: the heightmap resolution changed).
    virtual void NotifyTerrains(uint32_t flags) { (void)flags; }
};

// What neighbour-aware sampling knows of a terrain: its base height and the terrains
// that touch its four sides (null where there is none, or without live terrain data).
struct TerrainRendererRecord
{
    const Heightmap* heightmap = nullptr;
    float baseHeight = 0.0f;
    const TerrainRendererRecord* left = nullptr;
    const TerrainRendererRecord* right = nullptr;
    const TerrainRendererRecord* bottom = nullptr;
    const TerrainRendererRecord* top = nullptr;
};

// A user of the heights (a terrain collider) told when they or the resolution change.
class HeightmapUser
{
public:
    virtual ~HeightmapUser() = default;
    virtual void HeightmapChanged(int argument) = 0;
};

inline constexpr uint32_t kTerrainChangedHeightmapResolution = 1;

class Heightmap
{
public:
    explicit Heightmap(HeightmapOwner* owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    // Rounds the request to 16·2^L + 1 samples per side (at least 33, at most the
    // largest heightmap) and clears heights and patch tables.
    void SetResolution(int requested);
    // Makes sizes and arrays agree, recomputing the patch tables when their sizes were off.
    void CheckConsistency();

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    void SetThickness(float thickness) { m_Thickness = thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }
    // (scale.x·(width − 1), scale.y, scale.z·(height − 1)).
    Vector3f GetSize() const;

    int16_t GetSample(int x, int z) const { return m_Heights[size_t(z) * size_t(m_Width) + size_t(x)]; }
    // Sets one sample without touching the patch tables (call UpdatePatchData after).
    void SetSample(int x, int z, int16_t value) { m_Heights[size_t(z) * size_t(m_Width) + size_t(x)] = value; }
    const dynamic_array<int16_t>& GetHeights() const { return m_Heights; }
    const dynamic_array<float>& GetPrecomputedError() const { return m_PrecomputedError; }
    const dynamic_array<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }

    // Height above the terrain's base at normalised (u, v), along the patch triangles.
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // World height of sample (x, z), continuing into the neighbouring terrains.
    float GetHeightWithNeighbours(int x, int z, const TerrainRendererRecord* terrain) const;
    Vector3f ComputeNormalWithNeighbours(int x, int z, const TerrainRendererRecord* terrain) const;

    // The 17 × 17 vertices of a patch, row by row, into strided streams.
    void FillPatchVertices(Vector3f* positions, size_t positionStride, Vector3f* normals, size_t normalStride, float* uvs, size_t uvStride, int x, int y,
                           int level, const TerrainRendererRecord* terrain) const;
    void FillPatchPositions(Vector3f* positions, size_t positionStride, int x, int y, int level) const;

    // Patch tables.
    static int GetPatchCount(int levels);
    int GetPatchIndex(int x, int y, int level) const;
    float GetPatchError(int x, int y, int level) const;
    AABB GetPatchBounds(int x, int y, int level) const;
    void UpdatePatchData(int x0, int y0, int width, int height);

    // The heightmap render texture, (re)made and filled when missing or not on the device.
    RenderTexture* GetHeightmapTexture();
    void UpdateHeightmapTexture(int x0, int z0, int width, int height);
    void ReleaseHeightmapTexture();

    // After the terrain data loaded: physics data remade, users told, texture dropped.
    void HeightsChanged();
    void CreatePhysicsData();
    void RecreatePhysicsDataIfPresent();
    // Fills the description and a sample buffer the caller frees with FreePhysicsSamples.
    bool BuildPhysicsDescription(HeightFieldDescription& description) const;
    static void FreePhysicsSamples(HeightFieldDescription& description);
    PhysicsHeightField* GetPhysicsData() const { return m_PhysicsData; }

    void AddUser(HeightmapUser* user);
    void RemoveUser(HeightmapUser* user);

    // Rewrites x-major heights (x·height + z) into row order.
    void TransposeStoredHeights();

    // The serialized form; the reading visitors check what they read and fix it up.
    template<typename Fields>
    void TransferFields(Fields& fields);

private:
    float SampleHeight(int x, int z) const;
    Vector3f SobelNormalClamped(int x, int z) const;
    void ComputePatchMinMax(int x, int y, int level);
    void NotifyUsers();
    void ResizePatchTables();
    // After a checked or fast read: the stored arrays against the stored sizes.
    void FinishRead(int storedVersionAtMost2, int storedVersionAtMost1);

    HeightmapOwner* m_Owner;
    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    dynamic_array<HeightmapUser*> m_Users;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale = Vector3f(1, 1, 1);
    RenderTexture* m_HeightmapTexture = nullptr;
    PhysicsHeightField* m_PhysicsData = nullptr;
};

// Heightmap texture formats by device type: render-texture format 25 and upload format
// 62 (two 8-bit channels holding the 16-bit sample) on the OpenGL ES devices and type 21,
// render format 28 and upload format 9 (one 16-bit channel) elsewhere.
int GetHeightmapRenderTextureFormat(int deviceType);
int GetHeightmapUploadTextureFormat(int deviceType);
