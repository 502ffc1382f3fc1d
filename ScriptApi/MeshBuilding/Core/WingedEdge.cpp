/*
 * Builds wings face by face and joins wings of neighbouring faces through a map keyed by their
 * unordered pair of shared groups. A wing's vertex edge decides equality and hashing, while its
 * group edge decides adjacency, opposites and spokes. The enumerator, the neighbour search and the
 * functions that take a list of wings read the links and group edges that GetWingedEdges sets.
 */
#include "ScriptApi/MeshBuilding/Core/WingedEdge.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using WingRef = WingedEdge::WingRef;
using EdgeRef = ScriptRuntime::Ref<Edge>;

template<typename T>
T& WingPart(const ScriptRuntime::Ref<T>& value)
{
    if (value.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *value.Get();
}

// An unordered pair of group positions as one key.
uint64_t UnorderedKey(const Edge& edge)
{
    // The lower position fills the high half, so 1-2 and 2-1 both give 1 * 2^32 + 2 = 4294967298.
    // The cast to 32 unsigned bits comes before the widening so that a negative position cannot
    // spread its sign bits over the other half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(std::min(edge.x, edge.y))) << 32) | static_cast<uint32_t>(std::max(edge.x, edge.y));
}

bool Holds(const ListRef<int32_t>& values, int32_t value)
{
    for (int32_t held : WingPart(values))
        if (held == value)
            return true;
    return false;
}
} // namespace

bool WingedEdge::Equals(const WingRef& other) const
{
    return other.Get() != nullptr && WingPart(WingPart(edge).vertexEdge).Equals(WingPart(other->edge).vertexEdge);
}

bool WingedEdge::Equals(ScriptRuntime::Object* other) const
{
    auto* wing = dynamic_cast<WingedEdge*>(other);
    // dynamic_cast gives null both for a null pointer and for an object of another type, so both
    // end as unequal.
    return wing != nullptr && Equals(WingRef(wing));
}

int32_t WingedEdge::GetHashCode() const
{
    // Hashes the same vertex edge that Equals compares; moving one of them to the group edge
    // without the other would let equal wings hash apart.
    return WingPart(WingPart(edge).vertexEdge).GetHashCode();
}

ScriptRuntime::Ref<System::String> WingedEdge::ToString() const
{
    const GroupedEdge& grouped = WingPart(edge);
    // The opposite is printed by its edge alone: calling its own ToString would come back to this
    // wing and never end.
    const std::string other = opposite.Get() != nullptr ? WingPart(opposite->edge).ToString()->ToUtf8() : std::string("none");
    return System::String::New("group " + WingPart(grouped.groupEdge).ToString()->ToUtf8() + " vertex " + WingPart(grouped.vertexEdge).ToString()->ToUtf8() +
                               " opposite " + other + " face " + WingPart(face).ToString()->ToUtf8());
}

ScriptRuntime::Ref<WingedEdgeEnumerator> WingedEdge::GetEnumerator()
{
    return ScriptRuntime::New<WingedEdgeEnumerator>(WingRef(this));
}

WingRef WingedEdge::GetAdjacentEdgeWithCommonIndex(int32_t group) const
{
    if (WingPart(WingPart(WingPart(next).edge).groupEdge).Contains(group))
        return next;
    if (WingPart(WingPart(WingPart(previous).edge).groupEdge).Contains(group))
        return previous;
    return nullptr;
}

bool WingedEdgeEnumerator::MoveNext()
{
    // A null current means the walk has not begun. For a ring a, b, c the calls yield a, b and c,
    // and the fourth returns false with current back on a.
    if (current.Get() == nullptr)
    {
        current = start;
        return current.Get() != nullptr;
    }
    current = current->next;
    return current.Get() != nullptr && current.Get() != start.Get();
}

WingedEdge::WingList WingedEdge::GetWingedEdges(EditableMesh& mesh, const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces, bool oneWingPerFace,
                                                const Lookup& given)
{
    const Lookup lookup = given.Get() != nullptr ? given : SharedVertexGroup::ToLookup(mesh.sharedVertexGroups());
    WingList result = ScriptRuntime::New<System::Collections::Generic::List<WingRef>>();
    // The raw pointers stay valid because result holds each face's first wing and the others hang
    // from it through next.
    std::unordered_map<uint64_t, WingedEdge*> firstOverGroups;
    std::vector<const EditableFace*> seen;
    for (const ScriptRuntime::Ref<EditableFace>& given : CoreUtilityDetail::Deref(faces))
    {
        EditableFace& face = WingPart(given);
        // Faces are compared by address, so a repeated reference is skipped while a separate face
        // with the same indexes still gets its own wings.
        if (std::find(seen.begin(), seen.end(), &face) != seen.end())
            continue;
        seen.push_back(&face);
        ListRef<EdgeRef> edges = SortEdgesByAdjacency(face);
        WingRef first;
        WingRef before;
        for (int32_t i = 0; i < edges->Count(); ++i)
        {
            const Edge& e = WingPart((*edges.Get())[i]);
            WingRef wing = ScriptRuntime::New<WingedEdge>();
            wing->edge = ScriptRuntime::New<GroupedEdge>((*lookup.Get())[e.x], (*lookup.Get())[e.y], e.x, e.y);
            wing->face = given;
            if (i == 0)
                first = wing;
            else
            {
                wing->previous = before;
                before->next = wing;
            }
            // With the last wing made, the ring closes in both directions; a face with a single
            // edge gets a wing that is its own next and previous.
            if (i == edges->Count() - 1)
            {
                wing->next = first;
                first->previous = wing;
            }
            const auto [stored, inserted] = firstOverGroups.emplace(UnorderedKey(*wing->edge->groupEdge.Get()), wing.Get());
            // When a third wing lies over the same pair, the first wing's opposite moves to it
            // while the second keeps pointing at the first.
            if (!inserted)
            {
                stored->second->opposite = wing;
                wing->opposite = WingRef(stored->second);
            }
            if (i == 0 || !oneWingPerFace)
                result->Add(wing);
            before = wing;
        }
    }
    return result;
}

WingedEdge::WingList WingedEdge::GetWingedEdges(EditableMesh& mesh, bool oneWingPerFace)
{
    return GetWingedEdges(mesh, mesh.faces(), oneWingPerFace, nullptr);
}

ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, WingedEdge::WingList>> WingedEdge::GetSpokes(const WingList& wings)
{
    auto spokes = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, WingList>>();
    auto file = [&spokes](int32_t key, const WingRef& wing) {
        WingList listed;
        if (!spokes->TryGetValue(key, &listed))
        {
            listed = ScriptRuntime::New<System::Collections::Generic::List<WingRef>>();
            spokes->Add(key, listed);
        }
        listed->Add(wing);
    };
    for (const WingRef& wing : WingPart(wings))
    {
        const Edge& groups = WingPart(WingPart(WingPart(wing).edge).groupEdge);
        file(groups.x, wing);
        // A wing whose two groups are equal is listed twice under that key.
        file(groups.y, wing);
    }
    return spokes;
}

ListRef<EdgeRef> WingedEdge::SortEdgesByAdjacency(const ListRef<EdgeRef>& edgeList)
{
    System::Collections::Generic::List<EdgeRef>& edges = WingPart(edgeList);
    for (int32_t i = 1; i < edges.Count(); ++i)
    {
        const int32_t tail = WingPart(edges[i - 1]).y;
        for (int32_t j = i + 1; j < edges.Count(); ++j)
            if (WingPart(edges[j]).x == tail || edges[j]->y == tail)
            {
                // With 0-1, 2-3, 1-2, 3-0 the tail after the first edge is 1, so 2-3 and 1-2
                // change places and the rest already chains.
                EdgeRef swapped = edges[i];
                edges[i] = edges[j];
                edges[j] = swapped;
            }
    }
    return edgeList;
}

ListRef<EdgeRef> WingedEdge::SortEdgesByAdjacency(EditableFace& face)
{
    // Copying into a new list keeps the swaps from reordering the face's own perimeter array.
    ListRef<EdgeRef> edges = ScriptRuntime::New<System::Collections::Generic::List<EdgeRef>>();
    for (const EdgeRef& edge : CoreUtilityDetail::Deref(face.perimeterEdges()))
        edges->Add(edge);
    return SortEdgesByAdjacency(edges);
}

ListRef<int32_t> WingedEdge::SortCommonIndexesByAdjacency(const WingList& wings, const ListRef<int32_t>& groups)
{
    ListRef<EdgeRef> edges = ScriptRuntime::New<System::Collections::Generic::List<EdgeRef>>();
    for (const WingRef& wing : WingPart(wings))
    {
        const EdgeRef& groupEdge = WingPart(WingPart(wing).edge).groupEdge;
        if (Holds(groups, WingPart(groupEdge).x) && Holds(groups, groupEdge->y))
            edges->Add(groupEdge);
    }
    // A closed loop through n positions has n edges, so a different count means the wings do not
    // form one loop over these groups.
    if (edges->Count() != groups->Count())
        return nullptr;
    SortEdgesByAdjacency(edges);
    ListRef<int32_t> ordered = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    // In a closed chain the x ends name each position once: 0-1, 1-2, 2-0 gives 0, 1, 2.
    for (const EdgeRef& edge : *edges.Get())
        ordered->Add(edge->x);
    return ordered;
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::WingedEdge, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "WingedEdge")
{
    using Nuvro::MeshBuilding::WingedEdge;
    c.Field("edge", &WingedEdge::edge);
    c.Field("face", &WingedEdge::face);
    c.Field("next", &WingedEdge::next);
    c.Field("previous", &WingedEdge::previous);
    c.Field("opposite", &WingedEdge::opposite);
    c.Method("GetHashCode", &WingedEdge::GetHashCode);
    c.Method("ToString", &WingedEdge::ToString);
    c.Method("GetEnumerator", &WingedEdge::GetEnumerator);
    c.Method("GetAdjacentEdgeWithCommonIndex", &WingedEdge::GetAdjacentEdgeWithCommonIndex);
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::WingedEdgeEnumerator, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "WingedEdgeEnumerator")
{
    using Nuvro::MeshBuilding::WingedEdgeEnumerator;
    c.Field("start", &WingedEdgeEnumerator::start);
    c.Field("current", &WingedEdgeEnumerator::current);
    c.Method("MoveNext", &WingedEdgeEnumerator::MoveNext);
    c.Method("Reset", &WingedEdgeEnumerator::Reset);
    // get_Current is the .NET name for the getter of a Current property.
    c.Method("get_Current", &WingedEdgeEnumerator::Current);
}
