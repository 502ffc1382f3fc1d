#pragma once
// The trees of a terrain: the prototypes (which prefab, how much it bends) and the placed
// instances. Both arrays are serialized inside the terrain data's detail block,
// "m_TreeInstances" first:
//   TreeInstance (36 bytes): position (Vector3f, normalised to the terrain), widthScale,
//     heightScale, rotation (radians about +y), color, lightmapColor (ColorRGBA),
//     index (int, of its prototype);
//   TreePrototype (16 bytes): prefab (PPtr<GameObject>), bendFactor.
// Each array is an int32 count and the elements, padded to 4.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct TreePrototype
{
    PPtr<GameObject> prefab;
    float bendFactor = 1.0f;
};

struct TreeInstance
{
    Vector3f position = Vector3f(0, 0, 0);
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    float rotation = 0.0f;
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 0);
    ColorRGBA32 lightmapColor = ColorRGBA32(0, 0, 0, 0);
    int32_t index = 0;
    float sqrCameraDistance = 0.0f; // run time only, written by the tree renderer's culling
};

enum TreePrototypeKind : int32_t
{
    kTreePrototypeInvalid = 0,
    kTreePrototypeMesh = 1,
    kTreePrototypeLODGroup = 2,
};

class Material;
struct LODGroupInfo;

// What the tree renderers read of one validated prototype.
struct TreePrototypeRecord
{
    int32_t prefabID = 0;
    int32_t kind = kTreePrototypeInvalid;
    int32_t lodGroupID = 0;
    int32_t billboardRendererID = 0;
    int32_t meshID = 0;
    Vector3f boundsCenter = Vector3f(0, 0, 0);
    Vector3f boundsExtents = Vector3f(0, 0, 0);
    Vector3f scale = Vector3f(1, 1, 1);
    float treeHeight = 1.0f;
    float treeVisibleHeight = 1.0f;
    float treeWidth = 1.0f;
    float treeAspectRatio = 1.0f;
    float bendFactor = 0.0f;
    // Per material of the prefab's renderer: 0.5 / "_Cutoff" (1 without one), its "_Color"
    // (white without one), a private copy, and a copy drawn with the shader's
    // "BillboardShader". The copies belong to the record (DestroyMaterials).
    dynamic_array<float> inverseCutoffs{kMemDynamicArray};
    dynamic_array<ColorRGBAf> colors{kMemDynamicArray};
    dynamic_array<Material*> materials{kMemDynamicArray};
    dynamic_array<Material*> billboardMaterials{kMemDynamicArray};

    // Validates the prefab as a tree, warning (with the prefab as context) why it cannot
    // be drawn; an invalid prototype keeps kind 0.
    void Set(GameObject& prefab, bool useUnitPrototypeScale, float prototypeBendFactor);
    // The copies of material `index`; false when its shader has no billboard shader.
    bool SetupMaterial(size_t index, Material& material);
    void DestroyMaterials();

private:
    // An LOD tree: mesh renderers with their materials in every LOD, a billboard only in
    // the last, and the group's bounds.
    bool SetLODGroup(const GameObject& prefab, const LODGroupInfo& group);
    void ApplyPrefabScale(GameObject& prefab, bool useUnitPrototypeScale);
};

class TreeDatabase
{
public:
    // Context of the database's messages (the terrain data's instance ID).
    explicit TreeDatabase(int32_t ownerInstanceID = 0) : m_OwnerInstanceID(ownerInstanceID) {}

    void SetOwnerInstanceID(int32_t ownerInstanceID) { m_OwnerInstanceID = ownerInstanceID; }
    dynamic_array<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    dynamic_array<TreeInstance>& GetTreeInstances() { return m_TreeInstances; }
    dynamic_array<TreePrototypeRecord>& GetPrototypeRecords() { return m_Prototypes; }
    bool UsesUnitPrototypeScale() const { return m_UseUnitPrototypeScale; }
    void SetUseUnitPrototypeScale(bool unit) { m_UseUnitPrototypeScale = unit; }

    // One record per prototype, from the prefabs loaded now; a missing prefab is reported
    // and leaves its record invalid.
    void RefreshPrototypes();
    // Destroys the records' material copies and the records.
    void Cleanup();

    // Clamps positions into the terrain and removes instances of prototypes that do not
    // exist, reporting each such index once.
    void ValidateTrees();

    static Matrix4x4f GetInstanceMatrix(const TreePrototypeRecord& prototype, const Vector3f& position, const TreeInstance& instance);
    static Matrix4x4f GetInstanceMatrixUnrotated(const TreePrototypeRecord& prototype, const Vector3f& position, const TreeInstance& instance);

    // The two arrays as the detail block serializes them; a stored block of version 1 or
    // older (storedVersionAtMost1) asks for unit prototype scales.
    template<typename Fields>
    void TransferFields(Fields& fields, bool storedVersionAtMost1);
    template<typename Fields>
    void RemapReferences(Fields& fields);

private:
    int32_t m_OwnerInstanceID;
    dynamic_array<TreePrototype> m_TreePrototypes;
    dynamic_array<TreeInstance> m_TreeInstances;
    dynamic_array<TreePrototypeRecord> m_Prototypes;
    bool m_UseUnitPrototypeScale = false;
};

// The factor the billboard material gets for a material's alpha cutoff: 0.5 / cutoff, or
// 1 without a cutoff or with a cutoff of 0 or less (which cuts nothing).
float ComputeTreeInverseCutoff(bool hasCutoff, float cutoff);
