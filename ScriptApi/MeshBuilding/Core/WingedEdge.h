#pragma once
// The winged-edge graph of an editable mesh's faces: one wing per perimeter edge of every
// face, ringed to the next and previous wing around its face and linked to the wing of
// another face (or the same one) over the same pair of shared vertex groups. Enumerating
// a wing walks its face's ring from it.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/MeshBuilding/Core/EditableFace.h"
#include "ScriptApi/MeshBuilding/Core/GroupedEdge.h"

namespace Nuvro::MeshBuilding
{
class EditableMesh;
class WingedEdgeEnumerator;

class WingedEdge final : public ScriptRuntime::Object
{
public:
    using WingRef = ScriptRuntime::Ref<WingedEdge>;
    using WingList = ListRef<WingRef>;

    // False for null; else whether the vertex edges are equal in either order.
    bool Equals(const WingRef& other) const;
    // A wing as above; anything else (a bare edge included) is not equal.
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;
    ScriptRuntime::Ref<WingedEdgeEnumerator> GetEnumerator();
    // The neighbour around the face whose group edge holds the group: next first, then
    // previous; null when neither does.
    WingRef GetAdjacentEdgeWithCommonIndex(int32_t group) const;

    // Wings of the distinct faces (first occurrence kept) in face order, each face's in
    // perimeter order; oneWingPerFace lists only each face's first wing, all are linked.
    // A null lookup comes from the mesh's shared vertex groups.
    static WingList GetWingedEdges(EditableMesh& mesh, const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces, bool oneWingPerFace, const Lookup& lookup);
    static WingList GetWingedEdges(EditableMesh& mesh, bool oneWingPerFace);
    // Every wing under both of its group positions, keys in the order first met.
    static ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, WingList>> GetSpokes(const WingList& wings);
    // Reordered in place so that each edge starts where the one before ends; returns it.
    static ListRef<ScriptRuntime::Ref<Edge>> SortEdgesByAdjacency(const ListRef<ScriptRuntime::Ref<Edge>>& edges);
    static ListRef<ScriptRuntime::Ref<Edge>> SortEdgesByAdjacency(EditableFace& face);
    // The group positions (distinct) along the chain of the wings' group edges that lie
    // within them; null when those edges are not one per position.
    static ListRef<int32_t> SortCommonIndexesByAdjacency(const WingList& wings, const ListRef<int32_t>& groups);

    ScriptRuntime::Ref<GroupedEdge> edge;
    ScriptRuntime::Ref<EditableFace> face;
    WingRef next;
    WingRef previous;
    WingRef opposite;
};

class WingedEdgeEnumerator final : public ScriptRuntime::Object
{
public:
    void ctor(WingedEdge::WingRef first) { start = std::move(first); }
    // The start wing first, then its next wings until the ring comes back to the start.
    bool MoveNext();
    void Reset() { current = nullptr; }
    const WingedEdge::WingRef& Current() const { return current; }

    WingedEdge::WingRef start;
    WingedEdge::WingRef current;
};
} // namespace Nuvro::MeshBuilding
