#pragma once
// Operations on meshes as a whole: per-vertex tangents of an engine mesh, per-vertex
// normals of an editable mesh, and the smoothing of normals across vertexes that share a
// position and a smoothing group.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
class EditableMesh;

class MeshUtility final : public ScriptRuntime::Object
{
public:
    // Reads the mesh's triangles, vertices, first UV set and normals once and assigns
    // the tangents; short channels raise an index error before anything is assigned.
    static void GenerateTangents(NuvroEngine::Mesh& mesh);
    // Per vertex, the mean of the normals of the face triangles that use it, not
    // normalised again; zero for a vertex no triangle uses.
    static ArrayRef<NuvroEngine::Vector3> CalculateVertexNormals(EditableMesh& mesh);
    // Averages in place the normals of vertexes of one position group that carry the
    // same smoothing group (1 to 24); the averages are not normalised again.
    static void SmoothNormals(EditableMesh& mesh, const ArrayRef<NuvroEngine::Vector3>& normals);

    static constexpr int32_t kSmoothingGroupMax = 24;
};
} // namespace Nuvro::MeshBuilding
