#pragma once
// One edge of the surface in both of its forms: in vertex indexes and in shared-group
// positions. Equality and hash look at the group edge alone, so a hash set of grouped
// edges keeps one entry per surface edge whatever vertex copies name it. Beside it, a
// list of edges keyed by the object that owns them.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/MeshBuilding/Core/Edge.h"
#include "ScriptApi/MeshBuilding/Helpers/ScriptSequence.h"

namespace Nuvro::MeshBuilding
{
class GroupedEdge final : public ScriptRuntime::Object
{
public:
    void ctor(int32_t groupX, int32_t groupY, int32_t vertexX, int32_t vertexY)
    {
        groupEdge = Edge::New(groupX, groupY);
        vertexEdge = Edge::New(vertexX, vertexY);
    }
    void ctor(ScriptRuntime::Ref<Edge> group, ScriptRuntime::Ref<Edge> vertex)
    {
        groupEdge = std::move(group);
        vertexEdge = std::move(vertex);
    }
    static ScriptRuntime::Ref<GroupedEdge> New(ScriptRuntime::Ref<Edge> group, ScriptRuntime::Ref<Edge> vertex)
    {
        return ScriptRuntime::New<GroupedEdge>(std::move(group), std::move(vertex));
    }

    // False for null and for a grouped edge without a group edge.
    bool Equals(const ScriptRuntime::Ref<GroupedEdge>& other) const;
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    // Lazily, per edge e: the pair of e itself and the new group edge (lookup[e.x],
    // lookup[e.y]); the lookup is read as the sequence is enumerated.
    static ScriptRuntime::Ref<ScriptSequence> FromEdges(const ArrayRef<ScriptRuntime::Ref<Edge>>& edges, const Lookup& lookup);

    ScriptRuntime::Ref<Edge> vertexEdge;
    ScriptRuntime::Ref<Edge> groupEdge;
};

bool operator==(const ScriptRuntime::Ref<GroupedEdge>& a, const ScriptRuntime::Ref<GroupedEdge>& b);
inline bool operator!=(const ScriptRuntime::Ref<GroupedEdge>& a, const ScriptRuntime::Ref<GroupedEdge>& b)
{
    return !(a == b);
}

class KeyedEdgeList final : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> newKey, ListRef<ScriptRuntime::Ref<Edge>> newEdges)
    {
        m_Key = std::move(newKey);
        edges = std::move(newEdges);
    }
    static ScriptRuntime::Ref<KeyedEdgeList> New(ScriptRuntime::Ref<ScriptRuntime::Object> key, ListRef<ScriptRuntime::Ref<Edge>> edges)
    {
        return ScriptRuntime::New<KeyedEdgeList>(std::move(key), std::move(edges));
    }

    const ScriptRuntime::Ref<ScriptRuntime::Object>& key() const { return m_Key; }
    bool hasMultipleEdges() const { return edges.Get() != nullptr && edges->Count() > 1; }
    // The same key object; a missing other raises a null-reference error.
    bool Equals(const ScriptRuntime::Ref<KeyedEdgeList>& other) const;
    bool Equals(ScriptRuntime::Object* other) const;
    // The key's identity, so lists equal by their key hash alike.
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    // x then y of every edge of every entry, in order.
    static ListRef<int32_t> AllIndexes(const ListRef<ScriptRuntime::Ref<KeyedEdgeList>>& lists);

    ScriptRuntime::Ref<ScriptRuntime::Object> m_Key;
    ListRef<ScriptRuntime::Ref<Edge>> edges;
};

// A list of vertex indexes keyed by the object they belong to, compared by that object.
class KeyedIndexList final : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> newKey, ListRef<int32_t> newIndexes)
    {
        m_Key = std::move(newKey);
        indexes = std::move(newIndexes);
    }
    static ScriptRuntime::Ref<KeyedIndexList> New(ScriptRuntime::Ref<ScriptRuntime::Object> key, ListRef<int32_t> indexes)
    {
        return ScriptRuntime::New<KeyedIndexList>(std::move(key), std::move(indexes));
    }

    const ScriptRuntime::Ref<ScriptRuntime::Object>& key() const { return m_Key; }
    bool hasMultipleIndexes() const { return indexes.Get() != nullptr && indexes->Count() > 1; }
    // The same key and the first vertex of each distinct group the indexes touch.
    ScriptRuntime::Ref<KeyedIndexList> DistinctByGroup(const GroupArray& groups) const;
    // The same key object; a missing other raises a null-reference error.
    bool Equals(const ScriptRuntime::Ref<KeyedIndexList>& other) const;
    bool Equals(ScriptRuntime::Object* other) const;
    // The key's identity, so lists equal by their key hash alike.
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    // The indexes of every entry, entry by entry.
    static ListRef<int32_t> AllIndexes(const ListRef<ScriptRuntime::Ref<KeyedIndexList>>& lists);

    ScriptRuntime::Ref<ScriptRuntime::Object> m_Key;
    ListRef<int32_t> indexes;
};
} // namespace Nuvro::MeshBuilding
