#pragma once
// A new face with its own vertex records, and the append of a batch of them to an editable
// mesh's vertex and face lists: each face's indexes are renumbered into the combined vertex
// list and the vertex-to-group lookups grow with the new vertexes. The caller rebuilds the
// engine mesh afterwards. Beside it, a pair of indexes.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/MeshBuilding/Core/EditableFace.h"
#include "ScriptApi/MeshBuilding/Core/SharedVertexGroup.h"

namespace Nuvro::MeshBuilding
{
class EditableMesh;
class VertexRecord;

class FaceWithVertices final : public ScriptRuntime::Object
{
public:
    using RecordRef = ScriptRuntime::Ref<FaceWithVertices>;
    using VertexList = ListRef<ScriptRuntime::Ref<VertexRecord>>;
    using FaceList = ListRef<ScriptRuntime::Ref<EditableFace>>;

    // Group ids count only when there is one per vertex; a vertex without one (-1) gets a
    // group of its own. Either lookup may be null.
    static void Append(const ListRef<RecordRef>& records, const VertexList& vertices, const FaceList& faces, const Lookup& positionLookup, const Lookup& uvLookup);
    // Null arguments come from the mesh; the result is stored back into its model.
    static void AppendTo(const ListRef<RecordRef>& records, EditableMesh& mesh, VertexList vertices, FaceList faces, Lookup positionLookup, Lookup uvLookup);
    int32_t firstVertex() const { return m_FirstVertex; }
    ScriptRuntime::Ref<System::String> ToString() const;

    ScriptRuntime::Ref<EditableFace> face;
    VertexList vertices;
    ListRef<int32_t> sharedVertexGroupIds;
    ListRef<int32_t> sharedUVGroupIds;

private:
    int32_t m_FirstVertex = 0;
};

class IndexPair final : public ScriptRuntime::Object
{
public:
    void ctor(int32_t first, int32_t second)
    {
        x = first;
        y = second;
    }

    int32_t x;
    int32_t y;
};
} // namespace Nuvro::MeshBuilding
