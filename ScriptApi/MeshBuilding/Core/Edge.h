#pragma once
// An unordered pair of vertex indexes (or of group positions): (1, 2) and (2, 1) are
// equal and hash alike, while x and y keep the order they were made in.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/MeshBuilding/Core/SharedVertexGroup.h"

namespace Nuvro::MeshBuilding
{
class EditableFace;
class EditableMesh;
template<typename... Items>
class SimpleTuple;

class Edge final : public ScriptRuntime::Object
{
public:
    void ctor(int32_t newX, int32_t newY)
    {
        x = newX;
        y = newY;
    }
    static ScriptRuntime::Ref<Edge> New(int32_t x, int32_t y) { return ScriptRuntime::New<Edge>(x, y); }
    static ScriptRuntime::Ref<Edge> Copy(const ScriptRuntime::Ref<Edge>& other) { return New(other->x, other->y); }

    bool IsValid() const { return x >= 0 && y >= 0 && x != y; }
    ScriptRuntime::Ref<System::String> ToString() const;
    bool Equals(const ScriptRuntime::Ref<Edge>& other) const;
    // False for null and for anything that is not an edge.
    bool Equals(ScriptRuntime::Object* other) const;
    // Compares after mapping all four indexes through the lookup; a missing key raises.
    bool Equals(const ScriptRuntime::Ref<Edge>& other, const Lookup& lookup) const;
    int32_t GetHashCode() const;
    ArrayRef<int32_t> ToArray() const;
    bool Contains(int32_t index) const { return index == x || index == y; }
    bool Contains(const ScriptRuntime::Ref<Edge>& other) const;
    // Whether the group holding the vertex also holds x or y.
    bool Contains(int32_t vertex, const GroupArray& groups) const;

    static ArrayRef<ScriptRuntime::Ref<Edge>> ToGroupEdges(const ArrayRef<ScriptRuntime::Ref<Edge>>& edges, const Lookup& lookup);
    static ArrayRef<ScriptRuntime::Ref<Edge>> ToGroupEdges(const ArrayRef<ScriptRuntime::Ref<Edge>>& edges, const GroupArray& groups);
    // The vertex edge between the first vertexes of the two groups a group edge names.
    static ScriptRuntime::Ref<Edge> FirstVertexEdge(const ScriptRuntime::Ref<Edge>& groupEdge, const GroupArray& groups);
    static ArrayRef<ScriptRuntime::Ref<Edge>> FirstVertexEdges(const ArrayRef<ScriptRuntime::Ref<Edge>>& groupEdges, const GroupArray& groups);

    // Edge matching across faces (EdgeMatching.cpp). One new vertex edge per distinct
    // surface edge of the request that some face outline holds: the first such outline
    // edge in face order, so the result follows the faces, not the request.
    static ListRef<ScriptRuntime::Ref<Edge>> MatchPerimeterEdges(EditableMesh& mesh, const ArrayRef<ScriptRuntime::Ref<Edge>>& requested);
    // The first face holding vertexes of both of the edge's groups, with the edge between
    // its first such vertexes; false and null when no face does. An end in no group
    // raises the index error once a face is examined.
    static bool FindFaceWithEdge(EditableMesh& mesh, const ScriptRuntime::Ref<Edge>& edge,
                                 ScriptRuntime::Ref<SimpleTuple<ScriptRuntime::Ref<EditableFace>, ScriptRuntime::Ref<Edge>>>* result);
    // Every face's outline edges (the faces' own objects), face by face.
    static ArrayRef<ScriptRuntime::Ref<Edge>> AllPerimeterEdges(const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces);
    // Whether at least two elements equal the edge (raw indexes); false for a null edge.
    static bool ContainsDuplicate(const ArrayRef<ScriptRuntime::Ref<Edge>>& edges, const ScriptRuntime::Ref<Edge>& edge);
    // positions[x] then positions[y] of each edge.
    static ArrayRef<NuvroEngine::Vector3> ToPositions(const ArrayRef<ScriptRuntime::Ref<Edge>>& edges, const ArrayRef<NuvroEngine::Vector3>& positions);
    // The edges no other element equals, in their order.
    static ArrayRef<ScriptRuntime::Ref<Edge>> UniqueEdges(const ArrayRef<ScriptRuntime::Ref<Edge>>& edges);

    int32_t x;
    int32_t y;
};

// Sums and differences wrap in 32 bits; each makes a new edge.
ScriptRuntime::Ref<Edge> operator+(const ScriptRuntime::Ref<Edge>& a, const ScriptRuntime::Ref<Edge>& b);
ScriptRuntime::Ref<Edge> operator-(const ScriptRuntime::Ref<Edge>& a, const ScriptRuntime::Ref<Edge>& b);
ScriptRuntime::Ref<Edge> operator+(const ScriptRuntime::Ref<Edge>& a, int32_t n);
ScriptRuntime::Ref<Edge> operator-(const ScriptRuntime::Ref<Edge>& a, int32_t n);
} // namespace Nuvro::MeshBuilding
