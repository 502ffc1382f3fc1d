#pragma once
// Terrain: the behaviour that places a TerrainData in the scene and draws it. For every
// camera that looks at it, it keeps a set of three renderers (heightmap patches, trees,
// details), made on first use and dropped when the camera has not used them for more
// than 100 frames or no longer exists. Changes of the data arrive as TerrainChangedFlags
// and are applied before the next draw.
//
// Serialized form (version 3), after the Behaviour part: m_TerrainData; m_TreeDistance,
// m_TreeBillboardDistance, m_TreeCrossFadeLength; m_TreeMaximumFullLODCount;
// m_DetailObjectDistance, m_DetailObjectDensity, m_HeightmapPixelError,
// m_SplatMapDistance; m_HeightmapMaximumLOD; m_CastShadows, m_DrawHeightmap,
// m_DrawInstanced, m_DrawTreesAndFoliage (bytes, then align); m_ReflectionProbeUsage,
// m_MaterialType; m_LegacySpecular ("ColorRGBA"); m_LegacyShininess; m_MaterialTemplate;
// m_LightmapIndex, m_LightmapIndexDynamic ("UInt16"); m_LightmapTilingOffset,
// m_LightmapTilingOffsetDynamic ("Vector4f"); m_ExplicitProbeSetHash ("Hash128");
// m_BakeLightProbesForTrees, m_PreserveTreePrototypeLayers (align); m_DynamicUVST,
// m_ChunkDynamicUVST (align); m_GroupingID; m_AllowAutoConnect.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class DetailRenderer;
class Material;
class Mesh;
class ShaderPropertySheet;
class SplatMaterials;
class TerrainData;
class TerrainRenderer;
class TerrainSharedPatchBuffers;
class TreeRenderer;
struct AABB;
struct TerrainNeighborhood;

enum TerrainMaterialType : int32_t
{
    kTerrainMaterialStandard = 0,
    kTerrainMaterialDiffuse = 1,
    kTerrainMaterialSpecular = 2,
    kTerrainMaterialCustom = 3,
};

enum TerrainRenderFlags : int32_t
{
    kTerrainDrawHeightmap = 1,
    kTerrainDrawTrees = 2,
    kTerrainDrawDetails = 4,
    kTerrainDrawAll = 7,
};

inline constexpr uint16_t kNoTerrainLightmap = 0xFFFF;
// A camera's renderer set is dropped once it goes unused for more frames than this.
inline constexpr int32_t kTerrainRendererUnusedFrames = 100;

struct TerrainCameraRenderers
{
    int32_t cameraInstanceID = 0;
    TerrainRenderer* terrain = nullptr;
    TreeRenderer* trees = nullptr;
    DetailRenderer* details = nullptr;
    int32_t lastUsedFrame = 0;
};

class Terrain : public Behaviour
{
public:
    typedef Behaviour Super;
    Terrain(MemLabelId label, int creationMode);
    ~Terrain() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void ResetToDefaults() override;
    void Reset() override { ResetToDefaults(); }
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    TerrainData* GetTerrainData() const;
    int32_t GetTerrainDataID() const { return m_TerrainData.GetInstanceID(); }
    void SetTerrainData(int32_t instanceID);
    Material* GetMaterialTemplate() const;
    void SetMaterialTemplate(int32_t instanceID);
    TerrainMaterialType GetMaterialType() const { return TerrainMaterialType(m_MaterialType); }
    void SetMaterialType(TerrainMaterialType type);
    bool GetDrawInstanced() const { return m_DrawInstanced; }
    void SetDrawInstanced(bool drawInstanced);
    bool GetAllowAutoConnect() const { return m_AllowAutoConnect; }
    void SetAllowAutoConnect(bool allow);
    int32_t GetGroupingID() const { return m_GroupingID; }
    void SetGroupingID(int32_t groupingID) { m_GroupingID = groupingID; }

    // 0 the static lightmap, 1 the dynamic one. -1 and values up to 65535 are stored (both
    // 65535 and -1 mean none); larger values are refused with an error and mean none.
    void SetLightmapIndex(int32_t value, int which);
    uint16_t GetLightmapIndex(int which) const { return which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic; }
    // Static index in the low 16 bits, dynamic in the high 16 bits.
    uint32_t GetPackedLightmapIndices() const { return uint32_t(m_LightmapIndex) | (uint32_t(m_LightmapIndexDynamic) << 16); }
    // Stores both indices and hands them to every camera's renderers when they changed.
    void SetPackedLightmapIndices(uint32_t packed);
    void SetLightmapTilingOffset(const Vector4f& scaleOffset, int which);
    // 0 the static scale-offset; 1 the dynamic one combined with m_DynamicUVST.
    Vector4f GetLightmapTilingOffset(int which) const;
    void SetDynamicUVST(const Vector4f& uvst) { m_DynamicUVST = uvst; }

    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    Terrain* GetLeftNeighbor() const;
    Terrain* GetRightNeighbor() const;
    Terrain* GetTopNeighbor() const;
    Terrain* GetBottomNeighbor() const;
    void CollectNeighborhood(TerrainNeighborhood& neighborhood);
    void MarkNeighborhoodDirty();

    Vector3f GetPosition() const;
    // The heightmap's bounds relative to the terrain position; false without data.
    bool GetLocalBounds(AABB& bounds) const;
    bool GetWorldBounds(AABB& bounds) const;

    // Called by the terrain data for each of its users.
    void OnTerrainChanged(uint32_t flags);
    void ApplyPendingChanges();
    uint32_t GetPendingChanges() const { return m_PendingChanges; }
    void ReleaseUnusedRenderers();
    // The camera's renderer set, made on first use and marked used this frame; null
    // without terrain data.
    TerrainCameraRenderers* GetCameraRenderers(int32_t cameraInstanceID);
    const dynamic_array<TerrainCameraRenderers>& GetAllCameraRenderers() const { return m_CameraRenderers; }
    void FlushRenderers();
    void UpdateMaterial();
    SplatMaterials* GetSplatMaterials() const { return m_SplatMaterials; }
    // A unit quad in x and z, made once and owned by the terrain.
    Mesh* GetQuadMesh();
    // The mesh the realtime GI draws the terrain's albedo with: a grid over the heightmap
    // (at most 33 vertices a side) in the terrain's local space, its texture coordinates
    // 0, 1 and 2 spanning the terrain over [0, 1]; made on first use and owned by the
    // terrain until its heights or data change, null without terrain data.
    Mesh* GetGIMesh();
    // Drops the GI mesh (heights or terrain data changed); the next use makes it again.
    void ReleaseGIMesh();
    // The material the terrain's albedo is drawn with: the splat materials' base map
    // material, else their first pass material, else the template; null for none.
    Material* GetGIMaterial() const;
    // The grid the terrain's instanced patches are drawn from, made on first use.
    TerrainSharedPatchBuffers& GetSharedPatchBuffers();
    // Applied to every patch draw; the terrain holds one reference (null for none).
    void SetCustomPropertySheet(ShaderPropertySheet* sheet);
    ShaderPropertySheet* GetCustomPropertySheet() const { return m_CustomPropertySheet; }

    // Draw settings read by the terrain manager and the renderers.
    float m_HeightmapPixelError = 5.0f;
    int32_t m_HeightmapMaximumLOD = 0;
    float m_SplatMapDistance = 1000.0f;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int32_t m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    bool m_CastShadows = true;
    bool m_DrawHeightmap = true;
    bool m_DrawTreesAndFoliage = true;
    int32_t m_ReflectionProbeUsage = 1;
    ColorRGBA32 m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    float m_LegacyShininess = 0.078125f;
    Hash128 m_ExplicitProbeSetHash;
    bool m_BakeLightProbesForTrees = true;
    bool m_PreserveTreePrototypeLayers = false;
    float m_TreeLODBiasMultiplier = 1.0f;
    bool m_FreeUnusedDetailPatches = true;
    int32_t m_RenderFlags = kTerrainDrawAll;
    bool m_FreeUnusedRenderers = true;
    Vector3f m_CachedPosition = Vector3f(0, 0, 0);

private:
    void DestroyRendererSet(TerrainCameraRenderers& set);
    void PushLightmapToRenderers();

    PPtr<TerrainData> m_TerrainData;
    bool m_DrawInstanced = false;
    int32_t m_GroupingID = 0;
    int32_t m_MaterialType = kTerrainMaterialStandard;
    PPtr<Material> m_MaterialTemplate;
    SplatMaterials* m_SplatMaterials = nullptr;
    Vector4f m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    uint16_t m_LightmapIndex = kNoTerrainLightmap;
    uint16_t m_LightmapIndexDynamic = kNoTerrainLightmap;
    Vector4f m_DynamicUVST = Vector4f(1, 1, 0, 0);
    Vector4f m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    Mesh* m_QuadMesh = nullptr;
    Mesh* m_GIMesh = nullptr;
    TerrainSharedPatchBuffers* m_SharedPatchBuffers = nullptr;
    ShaderPropertySheet* m_CustomPropertySheet = nullptr;
    bool m_AllowAutoConnect = false;
    int32_t m_LeftNeighbor = 0;
    int32_t m_RightNeighbor = 0;
    int32_t m_BottomNeighbor = 0;
    int32_t m_TopNeighbor = 0;
    dynamic_array<TerrainCameraRenderers> m_CameraRenderers;
    bool m_RegisteredWithManager = false;
    uint32_t m_PendingChanges = 0;
};

void RegisterTerrainClass();
