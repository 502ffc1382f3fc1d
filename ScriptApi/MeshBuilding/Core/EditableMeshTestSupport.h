#pragma once
// Test support: editable meshes built from braced lists, without an engine object. Only
// the model is filled; operations that reach the engine mesh need a game object.

#include <cstdint>
#include <vector>

#include "ScriptApi/MeshBuilding/Core/CoreRecordsTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

namespace Nuvro::MeshBuilding::TestSupport
{
inline ArrayRef<NuvroEngine::Vector3> Positions(const std::vector<NuvroEngine::Vector3>& values)
{
    ArrayRef<NuvroEngine::Vector3> array = ScriptRuntime::NewArray<NuvroEngine::Vector3>(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        (*array.Get())[static_cast<int32_t>(i)] = values[i];
    return array;
}

// Positions, one face per index list, groups from the positions, zero UVs.
inline ScriptRuntime::Ref<EditableMesh> ModelMesh(const std::vector<NuvroEngine::Vector3>& positions, const std::vector<std::vector<int32_t>>& faces)
{
    ScriptRuntime::Ref<EditableMesh> mesh = ScriptRuntime::New<EditableMesh>();
    mesh->set_positions(Positions(positions));
    mesh->set_uvs(ScriptRuntime::NewArray<NuvroEngine::Vector2>(static_cast<int32_t>(positions.size())));
    ArrayRef<ScriptRuntime::Ref<EditableFace>> made = ScriptRuntime::NewArray<ScriptRuntime::Ref<EditableFace>>(static_cast<int32_t>(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i)
        (*made.Get())[static_cast<int32_t>(i)] = EditableFace::New(Ints(faces[i]));
    mesh->SetFaces(made);
    mesh->set_sharedVertexGroups(SharedVertexGroup::FromPositions(mesh->positions()));
    return mesh;
}

// Two unit quads side by side in the x-y plane sharing the edge x = 1: vertexes 0 and 5
// share (1, 0, 0), 1 and 4 share (1, 1, 0).
inline ScriptRuntime::Ref<EditableMesh> TwoQuadsSharingAnEdge()
{
    return ModelMesh({{1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 1, 0}, {2, 0, 0}}, {{0, 1, 2, 1, 3, 2}, {4, 5, 6, 5, 7, 6}});
}
} // namespace Nuvro::MeshBuilding::TestSupport
