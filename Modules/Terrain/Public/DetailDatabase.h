#pragma once
// The detail part of a terrain data: a grid of m_PatchCount × m_PatchCount patches, each
// holding for every layer present in it the object count of each of its
// m_PatchSamples × m_PatchSamples cells, and the prototypes (one per layer), each a
// textured quad or a small prefab mesh.
//
// Serialized form (version 2): m_Patches ("vector" of "DetailPatch": bounds ("AABB"),
// layerIndices and numberOfObjects ("vector" of UInt8, each padded to 4)),
// m_DetailPrototypes ("vector" of "DetailPrototype", version 2), m_PatchCount,
// m_PatchSamples ("int"), m_RandomRotations ("vector" of "Vector3f"), WavingGrassTint
// ("ColorRGBA"), m_WavingGrassStrength, m_WavingGrassAmount, m_WavingGrassSpeed
// ("float"), the tree database's m_TreeInstances and m_TreePrototypes, and
// m_PreloadTextureAtlasData ("vector" of PPtr<Texture2D>).

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Heightmap;
class Mesh;
class Texture2D;
class TreeDatabase;
struct DetailLayerPlan;

enum DetailRenderMode : int32_t
{
    kDetailBillboard = 0,
    kDetailMeshLit = 1,
    kDetailMeshGrass = 2,
};

struct DetailPatch
{
    AABB bounds;
    bool dirty = false; // run time only: the detail renderer drops its meshes of this patch
    dynamic_array<uint8_t> layerIndices;
    // For the k-th layer entry, samples² counts; cell (c, r) at k·samples² + r·samples + c.
    dynamic_array<uint8_t> numberOfObjects;
};

struct DetailPrototype
{
    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int32_t renderMode = kDetailMeshGrass;
    int32_t usePrototypeMesh = 0;

    // The mesh drawn per object, rebuilt from the prefab or the texture.
    dynamic_array<Vector3f> vertices;
    dynamic_array<Vector3f> normals;
    dynamic_array<Vector2f> uvs;
    dynamic_array<ColorRGBA32> colors;
    dynamic_array<uint16_t> triangles;

    void ClearMeshData();
};

class DetailDatabase
{
public:
    // The heightmap places the objects on the ground (flat ground without one).
    DetailDatabase(int32_t ownerInstanceID, TreeDatabase* treeDatabase, const Heightmap* heightmap = nullptr)
        : m_OwnerInstanceID(ownerInstanceID), m_TreeDatabase(treeDatabase), m_Heightmap(heightmap)
    {
    }
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    void SetOwnerInstanceID(int32_t ownerInstanceID) { m_OwnerInstanceID = ownerInstanceID; }
    dynamic_array<DetailPatch>& GetPatches() { return m_Patches; }
    const dynamic_array<DetailPatch>& GetPatches() const { return m_Patches; }
    dynamic_array<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    const dynamic_array<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    dynamic_array<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }
    dynamic_array<Vector3f>& GetRandomRotations() { return m_RandomRotations; }
    int32_t GetPatchCount() const { return m_PatchCount; }
    int32_t GetPatchSamples() const { return m_PatchSamples; }
    // Sizes the grid (clearing every patch); the counts of a patch are set by the caller.
    void SetDetailResolution(int32_t patchCount, int32_t patchSamples);
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    bool ArePrototypesDirty() const { return m_PrototypesDirty; }
    void SetPrototypesDirty() { m_PrototypesDirty = true; }

    // The patch at (column, row); null outside the grid.
    const DetailPatch* GetPatch(int column, int row) const;
    bool IsPatchEmpty(int column, int row) const;
    bool IsPatchDirty(int column, int row) const;

    // Removes the layers of prototypes that do not exist (with their counts), reporting
    // each such index once, and drops patches past the grid or counts of the wrong size.
    void CheckConsistency();
    // Rebuilds every prototype's mesh data (a prefab's mesh, or the textured quad) and
    // the atlas of their textures, which the uvs are mapped into.
    void RefreshPrototypes();
    void RefreshPrototypesIfDirty();
    // After load: packs the textures stored with the data into the atlas, which the next
    // refresh takes as it is; the prototypes must be rebuilt.
    void PackPreloadedAtlas();
    void DestroyAtlas();
    Texture2D* GetAtlas() const { return m_Atlas; }

    // The mesh of the objects of one render mode in patch (column, row), placed over a
    // terrain of the size; null when the patch has none of them. Each cell seeds its own
    // placement, so the same data always gives the same mesh.
    Mesh* BuildPatchMesh(int column, int row, const Vector3f& terrainSize, int renderMode, float density);
    // Vertices and indices of the patch's objects of the render mode, each layer cut to
    // what still fits in one mesh (with a warning when it is cut).
    void CountPatchVertices(const DetailPatch& patch, int renderMode, uint32_t& vertexCount, uint32_t& indexCount, float density);

    template<typename Fields>
    void TransferFields(Fields& fields);
    template<typename Fields>
    void RemapReferences(Fields& fields);

private:
    // The per-cell objects of every layer of the patch (empty plans for the layers of other
    // modes), shared by the count and the fill.
    void PlanPatch(const DetailPatch& patch, int renderMode, float density, dynamic_array<DetailLayerPlan>& plans, uint32_t& vertexCount,
                   uint32_t& indexCount);
    void FillPatchMesh(Mesh& mesh, int column, int row, const Vector3f& terrainSize, int renderMode, const dynamic_array<DetailLayerPlan>& plans,
                       uint32_t vertexCount, uint32_t indexCount);
    const char* GetPrototypeName(const DetailPrototype& prototype) const;
    // One texture per prototype (null for none) into `textures`.
    void UpdatePrototypeMeshData(dynamic_array<Texture2D*>& textures);
    void PackAtlas(dynamic_array<Texture2D*>& textures, Rectf* rects, bool finish);
    void RemapPrototypeUVs(const Rectf* rects, size_t count);

    int32_t m_OwnerInstanceID;
    TreeDatabase* m_TreeDatabase;
    const Heightmap* m_Heightmap;
    bool m_PrototypesDirty = true;
    dynamic_array<DetailPatch> m_Patches;
    dynamic_array<DetailPrototype> m_DetailPrototypes;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 32;
    dynamic_array<Vector3f> m_RandomRotations;
    Texture2D* m_Atlas = nullptr;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    dynamic_array<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    // The preloaded packing's rectangles until the first refresh maps the uvs with them.
    dynamic_array<Rectf> m_PreloadRects{kMemGfxThread};
};

// The quad of a texture prototype: foot vertices grey and transparent, top vertices white.
void FillDetailTextureQuad(DetailPrototype& prototype);

// Whether patch meshes may be built with the processor's eight-lane instructions where it
// has them (on by default). Both give the same meshes; tests run each.
void AllowDetailMeshWideLanes(bool allowed);
