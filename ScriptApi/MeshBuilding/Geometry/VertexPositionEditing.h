#pragma once
// Moving the vertexes of an editable mesh: world-space copies of its positions, moves that
// take every vertex sharing a moved position along (optionally snapped to a world grid),
// whole shared groups set at once, and the face that holds a triangle. Moves change the
// model's position array in place and write it to the engine mesh's vertices only.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

namespace Nuvro::MeshBuilding
{
class VertexRecord;

class VertexPositionEditing final
{
public:
    using Vector3 = NuvroEngine::Vector3;

    static ArrayRef<Vector3> VerticesInWorldSpace(EditableMesh& mesh);
    // Warns and gives null without an index array.
    static ArrayRef<Vector3> VerticesInWorldSpace(EditableMesh& mesh, const ArrayRef<int32_t>& indexes);
    static void TranslateVerticesInWorldSpace(EditableMesh& mesh, const ArrayRef<int32_t>& indexes, Vector3 offset);
    // Snaps each moved vertex to a world grid of snapValue when its magnitude is above the
    // engine's epsilon; snapAxisOnly snaps only the axes the offset moves along.
    static void TranslateVerticesInWorldSpace(EditableMesh& mesh, const ArrayRef<int32_t>& indexes, bool snapAxisOnly, const Lookup& lookup, Vector3 offset,
                                              float snapValue);
    static void TranslateVertices(EditableMesh& mesh, const ArrayRef<int32_t>& indexes, Vector3 offset);
    static void SetSharedVertexPosition(EditableMesh& mesh, int32_t groupIndex, Vector3 position);
    // The one record at every vertex of the group; the model's arrays are replaced, the
    // engine mesh is left alone.
    static void SetSharedVertexValues(EditableMesh& mesh, int32_t groupIndex, const ScriptRuntime::Ref<VertexRecord>& vertex);
    static bool TryGetFaceWithTriangle(EditableMesh& mesh, const std::vector<int32_t>& indexes, ScriptRuntime::Ref<EditableFace>* face);
    static bool TryGetFaceIndexWithTriangle(EditableMesh& mesh, const std::vector<int32_t>& indexes, int32_t* index);
};

// A list of points kept beside an editable mesh.
class PointListShape final : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    // The kept editable mesh, looked up on the object again while it is missing.
    ScriptRuntime::Ref<EditableMesh> editableMesh();
    void set_editableMesh(ScriptRuntime::Ref<EditableMesh> value) { m_EditableMesh = std::move(value); }
    bool flag() const { return m_Flag; }

    ListRef<NuvroEngine::Vector3> m_Points;
    ScriptRuntime::Ref<EditableMesh> m_EditableMesh;
    bool m_Flag;
};
} // namespace Nuvro::MeshBuilding
