/*
 * Builds drawable records from tree prefabs and keeps the stored tree instances consistent with
 * the prototypes they name. RefreshPrototypes drops the old records and makes one per prototype;
 * Set then takes the prefab's LOD group if it has one, and otherwise its mesh and renderer,
 * copying materials only on the mesh path. Instances refer to prototypes by index, so the records
 * keep the order of the prototype array, and ValidateTrees removes instances whose index falls
 * outside it. The records hold plain pointers to their material copies, so Cleanup destroys the
 * copies before it clears the array.
 */
#include "Modules/Terrain/Public/TreeDatabase.h"

#include <algorithm>
#include <set>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Graphics/LODGroupQuery.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kTreeMaterialHideFlags = 61;

int32_t TreePropertyID(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

void WarnAboutTree(const char* format, const GameObject& prefab)
{
    WarningStringObject(FormatString(format, prefab.GetName()).c_str(), prefab.GetInstanceID());
}

// Takes the pointer by reference so that the array entry itself becomes null; a second call on the
// same entry then does nothing.
void DestroyTreeMaterial(Material*& material)
{
    if (material != nullptr)
        Object::DestroyPersistentAware(material);
    material = nullptr;
}

// Every material of the renderer resolves, and there is one at least.
bool TreeMaterialsResolve(const Renderer& renderer, const GameObject& prefab)
{
    if (renderer.GetMaterialCount() == 0)
    {
        WarnAboutTree("The tree %s couldn't be instanced because it has no material.", prefab);
        return false;
    }
    // Set dereferences each material without a null test of its own, relying on this loop having
    // passed.
    for (uint32_t i = 0; i < renderer.GetMaterialCount(); ++i)
        if (PPtr<Material>(renderer.GetMaterialID(i)).Get() == nullptr)
        {
            WarnAboutTree("The tree %s couldn't be instanced because one of the materials is missing.", prefab);
            return false;
        }
    return true;
}
} // namespace

// Writes kind only after all checks have passed, so a false return leaves the
// kTreePrototypeInvalid that Set stored first. The renderers lie in one flat list and slot runs on
// across LODs: with counts {2, 1}, LOD 0 takes slots 0 and 1, and LOD 1 takes slot 2.
bool TreePrototypeRecord::SetLODGroup(const GameObject& prefab, const LODGroupInfo& group)
{
    // Null if no type of this name is registered; a billboard then ends in the warning about other
    // renderer types.
    const TypeRecord* billboardType = FindTypeByName("BillboardRenderer");
    const size_t lodCount = group.lodSlotCounts.size();
    size_t slot = 0;
    for (size_t lod = 0; lod < lodCount; ++lod)
        for (uint32_t i = 0; i < group.lodSlotCounts[lod]; ++i, ++slot)
        {
            // A slot count past the renderers listed reads as empty slots.
            Object* object = slot < group.slotRenderers.size() ? Object::IDToPointer(group.slotRenderers[slot]) : nullptr;
            if (object != nullptr && object->Is<MeshRenderer>())
            {
                if (!TreeMaterialsResolve(*static_cast<Renderer*>(object), prefab))
                    return false;
                continue;
            }
            if (object != nullptr && billboardType != nullptr && object->IsDerivedFrom(billboardType))
            {
                if (lod + 1 != lodCount)
                {
                    WarnAboutTree("The tree %s couldn't be instanced because billboard can only appear as the last LOD.", prefab);
                    return false;
                }
                billboardRendererID = object->GetInstanceID();
                continue;
            }
            WarnAboutTree("The tree %s couldn't be instanced because one of its LODs contains renderer of type other than MeshRenderer and BillboardRenderer.",
                          prefab);
            return false;
        }
    if (!group.hasBounds)
    {
        WarnAboutTree("The tree %s couldn't be instanced because bounds could not be determined.", prefab);
        return false;
    }
    boundsCenter = (group.boundsMin + group.boundsMax) * 0.5f;
    boundsExtents = (group.boundsMax - group.boundsMin) * 0.5f;
    kind = kTreePrototypeLODGroup;
    lodGroupID = group.instanceID;
    return true;
}

// Fills the record from one prefab, with kind as the sign of success: it starts invalid, and a
// failed check logs its reason and returns with kind unchanged.
void TreePrototypeRecord::Set(GameObject& prefab, bool useUnitPrototypeScale, float prototypeBendFactor)
{
    prefabID = prefab.GetInstanceID();
    kind = kTreePrototypeInvalid;
    if (LODGroupInfo group; QueryLODGroup(prefab, group))
    {
        if (SetLODGroup(prefab, group))
            ApplyPrefabScale(prefab, useUnitPrototypeScale);
        // A prefab with an LOD group never falls back to the mesh path, even when SetLODGroup
        // refused it.
        return;
    }
    MeshFilter* filter = prefab.QueryComponent<MeshFilter>();
    Renderer* renderer = prefab.QueryComponent<Renderer>();
    Mesh* mesh = filter != nullptr ? filter->GetSharedMesh().Get() : nullptr;
    if (mesh == nullptr || renderer == nullptr)
    {
        WarnAboutTree("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.", prefab);
        return;
    }
    if (!TreeMaterialsResolve(*renderer, prefab))
        return;
    kind = kTreePrototypeMesh;
    meshID = mesh->GetInstanceID();
    const size_t count = renderer->GetMaterialCount();
    // Releases the copies of an earlier Set before the arrays change size; shrinking first could
    // drop pointers to materials still alive.
    DestroyMaterials();
    inverseCutoffs.resize_initialized(count, 1.0f);
    colors.resize_initialized(count, ColorRGBAf(1, 1, 1, 1));
    materials.resize_initialized(count, nullptr);
    billboardMaterials.resize_initialized(count, nullptr);
    // A false result only earns a warning: the copies exist by then and the prototype stays a mesh
    // tree.
    for (size_t i = 0; i < count; ++i)
        if (!SetupMaterial(i, *PPtr<Material>(renderer->GetMaterialID(uint32_t(i))).Get()))
            WarnAboutTree("The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.", prefab);
    const AABB& bounds = mesh->GetLocalAABB();
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    boundsCenter = c;
    boundsExtents = e;
    // These sizes come from the unscaled mesh, since ApplyPrefabScale runs last and multiplies
    // only the bounds. With center (1, 4, 0) and extent (2, 5, 3) the height is 10, and the
    // visible height, measured up from y = 0, is 9.
    treeHeight = 2.0f * e.y;
    treeVisibleHeight = c.y + e.y;
    // Measured from the vertical axis through the origin, so an off-center mesh gets a wider tree:
    // the same bounds give 1.9 * max(1, 3, 3, 3) = 5.7.
    treeWidth = 1.9f * std::max({std::abs(c.x - e.x), std::abs(c.x + e.x), std::abs(c.z - e.z), std::abs(c.z + e.z)});
    // A flat mesh has no aspect: its width is taken as the height.
    treeAspectRatio = e.y != 0.0f ? treeWidth / (2.0f * e.y) : 1.0f;
    bendFactor = prototypeBendFactor;
    ApplyPrefabScale(prefab, useUnitPrototypeScale);
}

// Multiplies the bounds in place, so it must run once per fresh set of bounds; a second call would
// scale them twice. The scale itself is kept for the instance matrices.
void TreePrototypeRecord::ApplyPrefabScale(GameObject& prefab, bool useUnitPrototypeScale)
{
    Transform* transform = prefab.QueryComponent<Transform>();
    scale = useUnitPrototypeScale || transform == nullptr ? Vector3f(1, 1, 1) : transform->GetLossyScale();
    boundsCenter = Vector3f(boundsCenter.x * scale.x, boundsCenter.y * scale.y, boundsCenter.z * scale.z);
    boundsExtents = Vector3f(boundsExtents.x * scale.x, boundsExtents.y * scale.y, boundsExtents.z * scale.z);
}

// Makes two private copies, one for the mesh and one for the billboard, so that the shader and
// property changes below don't touch the prefab's own material. Returns false only when no
// BillboardShader dependency is found; the billboard copy then keeps the source shader. An index
// outside the arrays changes nothing and returns true.
bool TreePrototypeRecord::SetupMaterial(size_t index, Material& material)
{
    if (index >= materials.size() || index >= billboardMaterials.size() || index >= colors.size() || index >= inverseCutoffs.size())
        return true;
    const int32_t color = TreePropertyID("_Color"), cutoff = TreePropertyID("_Cutoff");
    colors[index] = material.HasProperty(color) ? material.GetColor(color) : ColorRGBAf(1, 1, 1, 1);
    const bool hasCutoff = material.HasProperty(cutoff);
    inverseCutoffs[index] = ComputeTreeInverseCutoff(hasCutoff, hasCutoff ? material.GetFloat(cutoff) : 0.0f);
    DestroyTreeMaterial(materials[index]);
    materials[index] = Material::CreateMaterialCopy(material, kTreeMaterialHideFlags);
    DestroyTreeMaterial(billboardMaterials[index]);
    billboardMaterials[index] = Material::CreateMaterialCopy(material, kTreeMaterialHideFlags);
    Shader* shader = materials[index]->GetShader();
    Shader* billboardShader = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboardShader == nullptr)
        return false;
    Material& billboard = *billboardMaterials[index];
    billboard.SetShader(billboardShader);
    billboard.SetColor(color, colors[index]);
    billboard.SetFloat(TreePropertyID("_HalfOverCutoff"), inverseCutoffs[index]);
    Matrix4x4f identity;
    identity.SetIdentity();
    billboard.SetMatrix(TreePropertyID("_TerrainEngineBendTree"), identity.GetPtr());
    return true;
}

void TreePrototypeRecord::DestroyMaterials()
{
    for (Material*& material : materials)
        DestroyTreeMaterial(material);
    for (Material*& material : billboardMaterials)
        DestroyTreeMaterial(material);
}

void TreeDatabase::RefreshPrototypes()
{
    // Has to come before the resize, while the old records still point to their material copies.
    Cleanup();
    m_Prototypes.resize_initialized(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
    {
        // Only a prefab already in memory: loading one here could recurse into this data.
        GameObject* prefab = dynamic_cast<GameObject*>(Object::IDToPointer(m_TreePrototypes[i].prefab.GetInstanceID()));
        // The record keeps its place even without a prefab, so that m_Prototypes[i] still belongs
        // to m_TreePrototypes[i].
        if (prefab == nullptr)
        {
            ErrorStringObject("A tree couldn't be loaded because the prefab is missing.", m_OwnerInstanceID);
            continue;
        }
        m_Prototypes[i].Set(*prefab, m_UseUnitPrototypeScale, m_TreePrototypes[i].bendFactor);
    }
}

void TreeDatabase::Cleanup()
{
    for (TreePrototypeRecord& prototype : m_Prototypes)
        prototype.DestroyMaterials();
    m_Prototypes.clear_dealloc();
}

// Clamps each coordinate to 0..1 and compacts the array in place. kept never exceeds i, so a write
// lands only on an entry already read. With two prototypes, indices 0, 5, 1, 5, 7 leave 0 and 1 in
// their old order.
void TreeDatabase::ValidateTrees()
{
    const int32_t prototypeCount = int32_t(m_TreePrototypes.size());
    // A set, so that many trees with the same bad index give one error, in ascending order of
    // index.
    std::set<int32_t> removed;
    size_t kept = 0;
    for (size_t i = 0; i < m_TreeInstances.size(); ++i)
    {
        TreeInstance& instance = m_TreeInstances[i];
        for (int axis = 0; axis < 3; ++axis)
            instance.position[axis] = std::clamp(instance.position[axis], 0.0f, 1.0f);
        if (instance.index < 0 || instance.index >= prototypeCount)
        {
            removed.insert(instance.index);
            continue;
        }
        m_TreeInstances[kept++] = instance;
    }
    m_TreeInstances.resize_uninitialized(kept);
    for (int32_t index : removed)
        ErrorStringObject(FormatString("Tree removed: invalid prototype %d", index).c_str(), m_OwnerInstanceID);
}

Matrix4x4f TreeDatabase::GetInstanceMatrix(const TreePrototypeRecord& prototype, const Vector3f& position, const TreeInstance& instance)
{
    // Legacy mesh trees are drawn unrotated.
    const Quaternionf rotation =
        prototype.kind == kTreePrototypeLODGroup ? AxisAngleToQuaternion(Vector3f(0, 1, 0), instance.rotation) : Quaternionf(0, 0, 0, 1);
    Matrix4x4f matrix;
    matrix.SetTRS(position, rotation,
                  Vector3f(prototype.scale.x * instance.widthScale, prototype.scale.y * instance.heightScale, prototype.scale.z * instance.widthScale));
    return matrix;
}

Matrix4x4f TreeDatabase::GetInstanceMatrixUnrotated(const TreePrototypeRecord& prototype, const Vector3f& position, const TreeInstance& instance)
{
    Matrix4x4f matrix;
    matrix.SetTRS(position, Quaternionf(0, 0, 0, 1),
                  Vector3f(prototype.scale.x * instance.widthScale, prototype.scale.y * instance.heightScale, prototype.scale.z * instance.widthScale));
    return matrix;
}

// Returns 0.5 / cutoff, so 0.25 gives 2 and 0.5 gives 1. A missing, zero or negative cutoff gives
// 1, which avoids a division by zero and a negative result.
float ComputeTreeInverseCutoff(bool hasCutoff, float cutoff)
{
    return hasCutoff && cutoff > 0.0f ? 0.5f / cutoff : 1.0f;
}

// One field list serves reading, writing and the type tree, so its order is the stream layout:
// moving or retyping a line changes the stored data. A streamed instance takes 36 bytes, with
// color at offset 24 and index at 32.
template<typename Fields>
void TreeDatabase::TransferFields(Fields& fields, bool storedVersionAtMost1)
{
    fields.Array("m_TreeInstances", m_TreeInstances, [&](TreeInstance& instance) {
        fields.Record("data", "TreeInstance", &instance, [&] {
            fields.Value("position", instance.position);
            fields.Basic("widthScale", instance.widthScale);
            fields.Basic("heightScale", instance.heightScale);
            fields.Basic("rotation", instance.rotation);
            fields.Value("color", instance.color);
            fields.Value("lightmapColor", instance.lightmapColor);
            fields.Basic("index", instance.index);
        });
    });
    fields.Align();
    fields.Array("m_TreePrototypes", m_TreePrototypes, [&](TreePrototype& prototype) {
        fields.Record("data", "TreePrototype", &prototype, [&] {
            fields.Reference("prefab", prototype.prefab, "GameObject");
            fields.Basic("bendFactor", prototype.bendFactor);
        });
    });
    fields.Align();
    // Data of version 1 or older makes later refreshes ignore the prefab's scale. The flag is set
    // only when reading and is not cleared here for newer data.
    if constexpr (Fields::kReading)
        if (storedVersionAtMost1)
            m_UseUnitPrototypeScale = true;
}

template<typename Fields>
void TreeDatabase::RemapReferences(Fields& fields)
{
    for (TreePrototype& prototype : m_TreePrototypes)
        fields.Reference("prefab", prototype.prefab, "GameObject");
}

// The template bodies live in this .cpp, so each field class used from elsewhere needs its
// instantiation here, or linking fails.
template void TreeDatabase::TransferFields<TypeTreeFields>(TypeTreeFields&, bool);
template void TreeDatabase::TransferFields<StreamWriteFields>(StreamWriteFields&, bool);
template void TreeDatabase::TransferFields<StreamReadFields>(StreamReadFields&, bool);
template void TreeDatabase::TransferFields<CheckedReadFields>(CheckedReadFields&, bool);
template void TreeDatabase::RemapReferences<RemapFields>(RemapFields&);
