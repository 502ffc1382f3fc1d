/*
 * Compares, hashes, converts and combines pairs of 32-bit indexes. Equality and the hash both
 * ignore the order of x and y, and the two must agree for edges to work as hash keys. The lookup
 * overloads first turn vertex indexes into group positions and then apply the same order-free
 * test, so two edges on different vertexes can match as one surface edge. Conversions and
 * operators build new objects and leave their operands as they were. The block at the end exposes
 * part of this to scripts by name.
 */
#include "ScriptApi/MeshBuilding/Core/Edge.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Core/VectorHash.h"

namespace Nuvro::MeshBuilding
{
namespace
{
bool SameUnordered(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    return (ax == bx && ay == by) || (ax == by && ay == bx);
}

Edge& EdgeOf(const ScriptRuntime::Ref<Edge>& edge)
{
    if (edge.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *edge.Get();
}

// A missing lookup raises here, before the map is read, so callers need no null test of their own.
int32_t Mapped(const Lookup& lookup, int32_t index)
{
    if (lookup.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return (*lookup.Get())[index];
}

// Subtracts as unsigned because signed overflow is undefined in C++; the lowest int32 minus 1
// becomes the highest.
int32_t WrapSubtract(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
} // namespace

ScriptRuntime::Ref<System::String> Edge::ToString() const
{
    return System::String::New("[" + std::to_string(x) + ", " + std::to_string(y) + "]");
}

bool Edge::Equals(const ScriptRuntime::Ref<Edge>& other) const
{
    return other.Get() != nullptr && SameUnordered(x, y, other->x, other->y);
}

bool Edge::Equals(ScriptRuntime::Object* other) const
{
    Edge* edge = dynamic_cast<Edge*>(other);
    return edge != nullptr && SameUnordered(x, y, edge->x, edge->y);
}

// This edge is mapped before the other is tested for null, so an unmapped x or y of this edge is
// the error raised first.
bool Edge::Equals(const ScriptRuntime::Ref<Edge>& other, const Lookup& lookup) const
{
    int32_t ax = Mapped(lookup, x);
    int32_t ay = Mapped(lookup, y);
    Edge& edge = EdgeOf(other);
    int32_t bx = Mapped(lookup, edge.x);
    int32_t by = Mapped(lookup, edge.y);
    return SameUnordered(ax, ay, bx, by);
}

int32_t Edge::GetHashCode() const
{
    // Min and max make the hash order-free, as Equals requires: (2, 1) and (1, 2) both give 22707
    // + 29 * 1 + 2 = 22738.
    return WrapAdd(WrapAdd(22707, WrapMultiply(29, std::min(x, y))), std::max(x, y));
}

ArrayRef<int32_t> Edge::ToArray() const
{
    ArrayRef<int32_t> array = ScriptRuntime::NewArray<int32_t>(2);
    (*array.Get())[0] = x;
    (*array.Get())[1] = y;
    return array;
}

// One shared index is enough, in either position: (1, 2) contains (2, 3). Raw indexes are
// compared, not groups.
bool Edge::Contains(const ScriptRuntime::Ref<Edge>& other) const
{
    Edge& edge = EdgeOf(other);
    return x == edge.x || x == edge.y || y == edge.x || y == edge.y;
}

bool Edge::Contains(int32_t vertex, const GroupArray& groups) const
{
    int32_t g = SharedVertexGroup::IndexOf(groups, vertex);
    const ScriptRuntime::Ref<SharedVertexGroup>& group = CoreUtilityDetail::Deref(groups)[g];
    if (group.Get() == nullptr || group->m_Indexes.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    for (int32_t member : *group->m_Indexes.Get())
        if (member == x || member == y)
            return true;
    return false;
}

// Position i of the result belongs to position i of the input, and repeats stay. An edge whose
// ends share group 4 becomes (4, 4), which IsValid rejects.
ArrayRef<ScriptRuntime::Ref<Edge>> Edge::ToGroupEdges(const ArrayRef<ScriptRuntime::Ref<Edge>>& edges, const Lookup& lookup)
{
    ScriptRuntime::Array<ScriptRuntime::Ref<Edge>>& source = CoreUtilityDetail::Deref(edges);
    ArrayRef<ScriptRuntime::Ref<Edge>> result = ScriptRuntime::NewArray<ScriptRuntime::Ref<Edge>>(source.Length());
    for (int32_t i = 0; i < source.Length(); ++i)
    {
        Edge& edge = EdgeOf(source[i]);
        (*result.Get())[i] = New(Mapped(lookup, edge.x), Mapped(lookup, edge.y));
    }
    return result;
}

ArrayRef<ScriptRuntime::Ref<Edge>> Edge::ToGroupEdges(const ArrayRef<ScriptRuntime::Ref<Edge>>& edges, const GroupArray& groups)
{
    return ToGroupEdges(edges, SharedVertexGroup::ToLookup(groups));
}

ScriptRuntime::Ref<Edge> Edge::FirstVertexEdge(const ScriptRuntime::Ref<Edge>& groupEdge, const GroupArray& groups)
{
    Edge& edge = EdgeOf(groupEdge);
    ScriptRuntime::Array<ScriptRuntime::Ref<SharedVertexGroup>>& array = CoreUtilityDetail::Deref(groups);
    // x and y are positions in the group array here, not vertex indexes; passing a vertex edge
    // would pick unrelated groups.
    const ScriptRuntime::Ref<SharedVertexGroup>& first = array[edge.x];
    const ScriptRuntime::Ref<SharedVertexGroup>& second = array[edge.y];
    if (first.Get() == nullptr || second.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return New(first->get_Item(0), second->get_Item(0));
}

ScriptRuntime::Ref<Edge> operator+(const ScriptRuntime::Ref<Edge>& a, const ScriptRuntime::Ref<Edge>& b)
{
    return Edge::New(WrapAdd(EdgeOf(a).x, EdgeOf(b).x), WrapAdd(a->y, b->y));
}
ScriptRuntime::Ref<Edge> operator-(const ScriptRuntime::Ref<Edge>& a, const ScriptRuntime::Ref<Edge>& b)
{
    return Edge::New(WrapSubtract(EdgeOf(a).x, EdgeOf(b).x), WrapSubtract(a->y, b->y));
}
ScriptRuntime::Ref<Edge> operator+(const ScriptRuntime::Ref<Edge>& a, int32_t n)
{
    return Edge::New(WrapAdd(EdgeOf(a).x, n), WrapAdd(a->y, n));
}
ScriptRuntime::Ref<Edge> operator-(const ScriptRuntime::Ref<Edge>& a, int32_t n)
{
    return Edge::New(WrapSubtract(EdgeOf(a).x, n), WrapSubtract(a->y, n));
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::Edge, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "Edge")
{
    using Nuvro::MeshBuilding::Edge;
    c.Field("x", &Edge::x);
    c.Field("y", &Edge::y);
    c.Method("IsValid", &Edge::IsValid);
    // ObjectText in EdgeMatching.cpp finds a class's text method by the name "ToString" with no
    // arguments.
    c.Method("ToString", &Edge::ToString);
    c.Method("GetHashCode", &Edge::GetHashCode);
    c.Method("ToArray", &Edge::ToArray);
}
