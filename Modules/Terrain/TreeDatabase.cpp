#include "Modules/Terrain/Public/TreeDatabase.h"

#include <algorithm>
#include <set>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/Word.h"

void TreeDatabase::ValidateTrees()
{
    const int32_t prototypeCount = int32_t(m_TreePrototypes.size());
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

float ComputeTreeInverseCutoff(bool hasCutoff, float cutoff)
{
    return hasCutoff && cutoff > 0.0f ? 0.5f / cutoff : 1.0f;
}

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
            fields.Reference("prefab", prototype.prefab, "PPtr<GameObject>");
            fields.Basic("bendFactor", prototype.bendFactor);
        });
    });
    fields.Align();
    if constexpr (Fields::kReading)
        if (storedVersionAtMost1)
            m_UseUnitPrototypeScale = true;
}

template<typename Fields>
void TreeDatabase::RemapReferences(Fields& fields)
{
    for (TreePrototype& prototype : m_TreePrototypes)
        fields.Reference("prefab", prototype.prefab, "PPtr<GameObject>");
}

template void TreeDatabase::TransferFields<TypeTreeFields>(TypeTreeFields&, bool);
template void TreeDatabase::TransferFields<StreamWriteFields>(StreamWriteFields&, bool);
template void TreeDatabase::TransferFields<StreamReadFields>(StreamReadFields&, bool);
template void TreeDatabase::TransferFields<CheckedReadFields>(CheckedReadFields&, bool);
template void TreeDatabase::RemapReferences<RemapFields>(RemapFields&);
