// Grouped edges, keyed edge lists and the edge operations that compare edges across faces.

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/EdgeUtility.h"
#include "ScriptApi/MeshBuilding/Core/EditableFace.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Core/GroupedEdge.h"
#include "ScriptApi/MeshBuilding/Helpers/SimpleTuple.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using EdgeRef = ScriptRuntime::Ref<Edge>;
using GroupedEdgeSet = std::unordered_set<ScriptRuntime::Ref<GroupedEdge>, DefaultHasher<ScriptRuntime::Ref<GroupedEdge>>, DefaultEqualTo<ScriptRuntime::Ref<GroupedEdge>>>;

// Gives array loops a plain reference and turns a missing element into a null reference error at
// the point where it is reached.
Edge& EdgeAt(ScriptRuntime::Array<EdgeRef>& edges, int32_t i)
{
    if (edges[i].Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *edges[i].Get();
}

int32_t GroupOf(const Lookup& lookup, int32_t vertex)
{
    if (lookup.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return (*lookup.Get())[vertex];
}

// Pairs the caller's own edge object with a new edge of group positions. The vertex edge is not
// copied, so consumers get back the object they passed in.
ScriptRuntime::Ref<GroupedEdge> Grouped(const EdgeRef& edge, const Lookup& lookup)
{
    if (edge.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return GroupedEdge::New(Edge::New(GroupOf(lookup, edge->x), GroupOf(lookup, edge->y)), edge);
}

// The parameters are taken by value so that the coroutine's frame holds its own references between
// steps. A reference parameter could outlive the lambda capture it points to.
ScriptRuntime::IEnumerator GroupedEdgeSteps(ArrayRef<EdgeRef> edges, Lookup lookup)
{
    for (int32_t i = 0; i < CoreUtilityDetail::Deref(edges).Length(); ++i)
        co_yield SequenceValue(Grouped((*edges.Get())[i], lookup));
}

// One key for both orders of a pair of indexes.
uint64_t UnorderedKey(int32_t a, int32_t b)
{
    // Both casts go through 32 bits, since a negative index widened directly would fill the upper
    // half with ones and overwrite the other index. (5, 2) and (2, 5) both give 2 * 2^32 + 5 =
    // 8589934597, and different pairs never share a key.
    const uint32_t low = static_cast<uint32_t>(std::min(a, b));
    const uint32_t high = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(low) << 32) | high;
}

// An object's own text (its script ToString), its class name when it has none.
std::string ObjectText(ScriptRuntime::Object* object)
{
    if (object == nullptr)
        return "null";
    const ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(object);
    // The lookup starts from the object's runtime class, so keys of any script type can supply
    // their own text.
    if (const ScriptRuntime::Method* toString = ScriptRuntime::FindMethod(klass, "ToString", 0))
    {
        ScriptRuntime::Object* exception = nullptr;
        ScriptRuntime::Ref<ScriptRuntime::Object> text(ScriptRuntime::Invoke(toString, object, nullptr, &exception));
        // An exception thrown by the script method is passed on to the caller instead of being
        // hidden behind the class name.
        if (exception != nullptr)
            ScriptRuntime::Raise(exception);
        // A null result, or one that is not a string, fails this cast and falls through to the
        // class name.
        if (System::String* string = dynamic_cast<System::String*>(text.Get()))
            return string->ToUtf8();
    }
    return klass->FullName();
}

// A stable 32-bit fold of an object's address: the identity hash of the runtime's objects.
int32_t IdentityHash(const void* object)
{
    // Folding the upper half in lets addresses that differ only above bit 31 hash apart:
    // 0x200000010 gives 0x10 ^ 0x2 = 0x12. A null object gives 0.
    const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
    return static_cast<int32_t>(static_cast<uint32_t>(bits ^ (bits >> 32)));
}
} // namespace

// ---- grouped edges ----

bool GroupedEdge::Equals(const ScriptRuntime::Ref<GroupedEdge>& other) const
{
    // The other side is tested first, so a missing group edge on this side raises only when the
    // other has one. Vertex edges take no part: two edges on different vertexes are equal when
    // their groups match in either order.
    if (other.Get() == nullptr || other->groupEdge.Get() == nullptr)
        return false;
    if (groupEdge.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return groupEdge->Equals(other->groupEdge);
}

bool GroupedEdge::Equals(ScriptRuntime::Object* other) const
{
    GroupedEdge* grouped = dynamic_cast<GroupedEdge*>(other);
    return grouped != nullptr && Equals(ScriptRuntime::Ref<GroupedEdge>(grouped));
}

// Uses the group edge alone, the same part Equals compares. Adding the vertex edge would put equal
// items in different buckets and break the grouping in DistinctByGroup.
int32_t GroupedEdge::GetHashCode() const
{
    if (groupEdge.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return groupEdge->GetHashCode();
}

ScriptRuntime::Ref<System::String> GroupedEdge::ToString() const
{
    if (groupEdge.Get() == nullptr || vertexEdge.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return System::String::New("[group (" + std::to_string(groupEdge->x) + ", " + std::to_string(groupEdge->y) + "), vertex (" + std::to_string(vertexEdge->x) + ", " +
                               std::to_string(vertexEdge->y) + "), hash " + std::to_string(GetHashCode()) + "]");
}

// No edge is grouped in this function itself; the lambda starts a walk from the first edge when it
// is called. It captures both references by value, so the sequence does not depend on the caller's
// variables, and changes made to the array before a step are seen by that step.
ScriptRuntime::Ref<ScriptSequence> GroupedEdge::FromEdges(const ArrayRef<EdgeRef>& edges, const Lookup& lookup)
{
    return ScriptSequence::Make([edges, lookup]() { return GroupedEdgeSteps(edges, lookup); });
}

// The operands are not treated alike: null on the left raises, even against another null, while
// null on the right compares as false.
bool operator==(const ScriptRuntime::Ref<GroupedEdge>& a, const ScriptRuntime::Ref<GroupedEdge>& b)
{
    if (a.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return a->Equals(b);
}

// ---- keyed edge lists ----

bool KeyedEdgeList::Equals(const ScriptRuntime::Ref<KeyedEdgeList>& other) const
{
    // A null argument raises here, whereas the overload taking any object answers false. Keys are
    // compared by identity, so two separate key objects with the same content differ, and two
    // lists without a key are equal.
    if (other.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return m_Key.Get() == other->m_Key.Get();
}

bool KeyedEdgeList::Equals(ScriptRuntime::Object* other) const
{
    KeyedEdgeList* list = dynamic_cast<KeyedEdgeList*>(other);
    return list != nullptr && m_Key.Get() == list->m_Key.Get();
}

// Hashes the key's address to match the identity test in Equals; the edges can change without
// moving the list to another hash bucket.
int32_t KeyedEdgeList::GetHashCode() const
{
    return IdentityHash(m_Key.Get());
}

// Accepts a missing edge list and missing elements, so a partly filled object can still be
// printed. With key text K and edges (1, 2) and null, the result is "K edges: [1, 2], null".
ScriptRuntime::Ref<System::String> KeyedEdgeList::ToString() const
{
    const std::string keyText = ObjectText(m_Key.Get());
    std::string edgeText;
    if (edges.Get() != nullptr)
        for (const EdgeRef& edge : *edges.Get())
            edgeText += (edgeText.empty() ? "" : ", ") + (edge.Get() == nullptr ? std::string("null") : edge->ToString()->ToUtf8());
    return System::String::New(keyText + " edges: " + edgeText);
}

// Joins the edges of the lists in order, then lets EdgeUtility flatten them to x, y, x, y.
// Repeated indexes stay. A null edge is only noticed in that second step, after every list has
// been walked.
ListRef<int32_t> KeyedEdgeList::AllIndexes(const ListRef<ScriptRuntime::Ref<KeyedEdgeList>>& lists)
{
    ListRef<EdgeRef> all = ScriptRuntime::New<System::Collections::Generic::List<EdgeRef>>();
    for (const ScriptRuntime::Ref<KeyedEdgeList>& list : CoreUtilityDetail::Deref(lists))
    {
        if (list.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        for (const EdgeRef& edge : CoreUtilityDetail::Deref(list->edges))
            all->Add(edge);
    }
    return EdgeUtility::AllIndexes(all);
}

// ---- keyed index lists ----

ScriptRuntime::Ref<KeyedIndexList> KeyedIndexList::DistinctByGroup(const GroupArray& groups) const
{
    System::Collections::Generic::List<int32_t>& held = CoreUtilityDetail::Deref(indexes);
    // The indexes are copied into a vector for the group helper, so this list's own indexes are
    // not handed over for change.
    const std::vector<int32_t> vertexes(held.begin(), held.end());
    // The new list is given the same key object rather than a copy, because Equals and GetHashCode
    // go by the key's identity.
    return New(m_Key, SharedVertexGroup::FirstIndexOfEachGroup(groups, vertexes));
}

// Follows the same rules as KeyedEdgeList: null raises, and the key's identity alone decides.
// Lists with different indexes are equal when they share a key.
bool KeyedIndexList::Equals(const ScriptRuntime::Ref<KeyedIndexList>& other) const
{
    if (other.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return m_Key.Get() == other->m_Key.Get();
}

bool KeyedIndexList::Equals(ScriptRuntime::Object* other) const
{
    KeyedIndexList* list = dynamic_cast<KeyedIndexList*>(other);
    return list != nullptr && m_Key.Get() == list->m_Key.Get();
}

int32_t KeyedIndexList::GetHashCode() const
{
    return IdentityHash(m_Key.Get());
}

// A missing index list prints as no indexes; indexes 4 and 7 under key text K give "K indexes: 4,
// 7".
ScriptRuntime::Ref<System::String> KeyedIndexList::ToString() const
{
    std::string indexText;
    if (indexes.Get() != nullptr)
        for (int32_t index : *indexes.Get())
            indexText += (indexText.empty() ? "" : ", ") + std::to_string(index);
    return System::String::New(ObjectText(m_Key.Get()) + " indexes: " + indexText);
}

// Concatenates in list order and keeps repeats, so {1, 2} and {2, 3} give 1, 2, 2, 3.
ListRef<int32_t> KeyedIndexList::AllIndexes(const ListRef<ScriptRuntime::Ref<KeyedIndexList>>& lists)
{
    ListRef<int32_t> all = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    for (const ScriptRuntime::Ref<KeyedIndexList>& list : CoreUtilityDetail::Deref(lists))
    {
        if (list.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        for (int32_t index : CoreUtilityDetail::Deref(list->indexes))
            all->Add(index);
    }
    return all;
}

// ---- edge operations across faces ----

ArrayRef<EdgeRef> Edge::FirstVertexEdges(const ArrayRef<EdgeRef>& groupEdges, const GroupArray& groups)
{
    ScriptRuntime::Array<EdgeRef>& source = CoreUtilityDetail::Deref(groupEdges);
    ArrayRef<EdgeRef> result = ScriptRuntime::NewArray<EdgeRef>(source.Length());
    // Results line up with the input by position, and group edges that repeat give separate edge
    // objects.
    for (int32_t i = 0; i < source.Length(); ++i)
        (*result.Get())[i] = FirstVertexEdge(source[i], groups);
    return result;
}

// Works in three steps: build a vertex-to-group table, turn the request into sorted unique
// group-pair keys, then scan the face outlines and take the first edge for each key. Comparing
// integer keys avoids making a grouped edge object for every outline edge.
ListRef<EdgeRef> Edge::MatchPerimeterEdges(EditableMesh& mesh, const ArrayRef<EdgeRef>& requested)
{
    // The groups' vertex-to-group map (a vertex in two groups maps to the lower one), flat
    // over the vertex indexes the groups hold.
    const ScriptRuntime::Array<ScriptRuntime::Ref<SharedVertexGroup>>& groups = CoreUtilityDetail::Deref(mesh.sharedVertexGroups());
    // Indexed by vertex, with -1 for a vertex no group holds. The -1 is also what tells a gap in
    // the numbering from group 0.
    std::vector<int32_t> groupOf;
    std::unordered_map<int32_t, int32_t> negativeGroupOf;
    for (int32_t g = 0; g < groups.Length(); ++g)
    {
        if (groups[g].Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        for (int32_t vertex : CoreUtilityDetail::Deref(groups[g]->m_Indexes))
        {
            // A negative vertex cannot index the flat table, so it goes to the map. emplace leaves
            // an existing entry alone, which keeps the lower group as the flat table does.
            if (vertex < 0)
            {
                negativeGroupOf.emplace(vertex, g);
                continue;
            }
            // Grows just far enough for this vertex and marks the new slots as ungrouped; earlier
            // entries keep their values.
            if (static_cast<size_t>(vertex) >= groupOf.size())
                groupOf.resize(static_cast<size_t>(vertex) + 1, -1);
            // Groups are visited in rising order, so writing only to an empty slot makes the
            // lowest group win: a vertex in groups 2 and 5 stays at 2.
            if (groupOf[static_cast<size_t>(vertex)] < 0)
                groupOf[static_cast<size_t>(vertex)] = g;
        }
    }
    auto lookup = [&](int32_t vertex) {
        // The size test must come before the table is read. A vertex past the end or in an
        // unfilled slot falls through to the map, which holds negative vertexes only, and so ends
        // as a missing key.
        if (vertex >= 0 && static_cast<size_t>(vertex) < groupOf.size() && groupOf[static_cast<size_t>(vertex)] >= 0)
            return groupOf[static_cast<size_t>(vertex)];
        auto found = negativeGroupOf.find(vertex);
        if (found == negativeGroupOf.end())
            ScriptRuntime::RaiseKeyNotFound();
        return found->second;
    };

    // The requested surface edges as sorted unordered group pairs: copies of one surface
    // edge collapse to one entry, as grouped edges do, without an object per edge.
    ScriptRuntime::Array<EdgeRef>& request = CoreUtilityDetail::Deref(requested);
    std::vector<uint64_t> wanted;
    wanted.reserve(static_cast<size_t>(request.Length()));
    // The whole request is resolved before any face is read, so a null edge or an ungrouped vertex
    // in it raises even if no face would have matched.
    for (int32_t i = 0; i < request.Length(); ++i)
    {
        const Edge& edge = EdgeAt(request, i);
        wanted.push_back(UnorderedKey(lookup(edge.x), lookup(edge.y)));
    }
    // unique removes only neighbouring repeats and lower_bound needs ordered data, so both later
    // steps depend on this sort. If vertexes 1 and 4 are in group 0 and 2 and 5 in group 3,
    // requests (1, 2) and (5, 4) both become the pair (0, 3) and leave one entry.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // Runs parallel to wanted, so wanted must not be reordered or resized from here on.
    std::vector<bool> matchedAlready(wanted.size(), false);
    size_t remaining = wanted.size();

    ListRef<EdgeRef> matched = ScriptRuntime::New<System::Collections::Generic::List<EdgeRef>>();
    for (const ScriptRuntime::Ref<EditableFace>& face : CoreUtilityDetail::Deref(mesh.faces()))
    {
        if (face.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        // Holding the outline in a local reference keeps the array alive while its edges are read.
        const ArrayRef<EdgeRef> outline = face->perimeterEdges();
        for (int32_t i = 0; i < CoreUtilityDetail::Deref(outline).Length(); ++i)
        {
            const Edge& edge = EdgeAt(*outline.Get(), i);
            // Outline edges are mapped whether or not they were requested, so an ungrouped vertex
            // on a scanned face raises too.
            const uint64_t key = UnorderedKey(lookup(edge.x), lookup(edge.y));
            // lower_bound returns the first key not less than the one sought, which may be the end
            // or a larger key, hence the two tests before the entry counts as a hit.
            const auto at = std::lower_bound(wanted.begin(), wanted.end(), key);
            if (at == wanted.end() || *at != key || matchedAlready[static_cast<size_t>(at - wanted.begin())])
                continue;
            matchedAlready[static_cast<size_t>(at - wanted.begin())] = true;
            // The new edge keeps the outline's vertexes and direction, not those of the request: a
            // request for (1, 2) met by outline edge (5, 4) yields (5, 4).
            matched->Add(Edge::New(edge.x, edge.y));
            // Once every key is matched, later faces cannot add anything and are not examined. The
            // count drops only after a new match, so it cannot go below zero; an empty request
            // never gets here and the scan runs through all faces.
            if (--remaining == 0)
                return matched;
        }
    }
    return matched;
}

bool Edge::FindFaceWithEdge(EditableMesh& mesh, const EdgeRef& edge, ScriptRuntime::Ref<SimpleTuple<ScriptRuntime::Ref<EditableFace>, EdgeRef>>* result)
{
    const GroupArray& groups = mesh.sharedVertexGroups();
    if (edge.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Both groups are found before the result is cleared, so an error raised up to this point
    // leaves the caller's result unchanged.
    const int32_t groupX = SharedVertexGroup::IndexOf(groups, edge->x);
    const int32_t groupY = SharedVertexGroup::IndexOf(groups, edge->y);
    *result = nullptr;
    for (const ScriptRuntime::Ref<EditableFace>& face : CoreUtilityDetail::Deref(mesh.faces()))
    {
        if (face.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        const ArrayRef<int32_t> distinct = face->distinctIndexes();
        // Finds where the face's distinct indexes first meet the given group. The position is
        // relative to distinct, which is why a and b index that array below; the position inside
        // the group is not used.
        auto firstIn = [&](int32_t group, int32_t* position) {
            const ScriptRuntime::Ref<SharedVertexGroup>& members = CoreUtilityDetail::Deref(groups)[group];
            if (members.Get() == nullptr)
                ScriptRuntime::ThrowNullReferenceException();
            int32_t inGroup = -1;
            return CoreUtility::FirstCommonElement(distinct, members->m_Indexes, position, &inGroup);
        };
        int32_t a = -1;
        int32_t b = -1;
        // Only the presence of both groups is tested, not that an outline edge joins them, so
        // opposite corners of a face qualify. With groups {0, 4} and {1, 5}, edge (0, 1) and a
        // face whose distinct indexes are 4, 5, 6, a is 0 and b is 1, giving edge (4, 5).
        if (!firstIn(groupX, &a) || !firstIn(groupY, &b))
            continue;
        *result = ScriptRuntime::New<SimpleTuple<ScriptRuntime::Ref<EditableFace>, EdgeRef>>(face, Edge::New((*distinct.Get())[a], (*distinct.Get())[b]));
        return true;
    }
    return false;
}

ArrayRef<EdgeRef> Edge::AllPerimeterEdges(const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces)
{
    ScriptRuntime::Array<ScriptRuntime::Ref<EditableFace>>& source = CoreUtilityDetail::Deref(faces);
    // The outlines are kept from the counting pass, so the copying pass reads the very arrays that
    // were measured and fills the result exactly.
    std::vector<ArrayRef<EdgeRef>> outlines;
    int32_t count = 0;
    for (const ScriptRuntime::Ref<EditableFace>& face : source)
    {
        if (face.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        outlines.push_back(face->perimeterEdges());
        count += CoreUtilityDetail::Deref(outlines.back()).Length();
    }
    ArrayRef<EdgeRef> all = ScriptRuntime::NewArray<EdgeRef>(count);
    int32_t at = 0;
    for (const ArrayRef<EdgeRef>& outline : outlines)
        for (const EdgeRef& edge : *outline.Get())
            (*all.Get())[at++] = edge;
    return all;
}

bool Edge::ContainsDuplicate(const ArrayRef<EdgeRef>& edges, const EdgeRef& edge)
{
    ScriptRuntime::Array<EdgeRef>& source = CoreUtilityDetail::Deref(edges);
    // A null edge is answered before the elements are looked at, so null elements do not raise in
    // that case.
    if (edge.Get() == nullptr)
        return false;
    int32_t found = 0;
    // Stops at the second match, so a null element after it goes unnoticed. In (1, 2), (3, 4), (2,
    // 1) the edge (1, 2) is found twice, since order is ignored.
    for (int32_t i = 0; i < source.Length(); ++i)
        if (EdgeAt(source, i).Equals(edge) && ++found >= 2)
            return true;
    return false;
}

ArrayRef<NuvroEngine::Vector3> Edge::ToPositions(const ArrayRef<EdgeRef>& edges, const ArrayRef<NuvroEngine::Vector3>& positions)
{
    ScriptRuntime::Array<EdgeRef>& source = CoreUtilityDetail::Deref(edges);
    ScriptRuntime::Array<NuvroEngine::Vector3>& points = CoreUtilityDetail::Deref(positions);
    // Each edge owns two slots, 2i and 2i + 1, and shared vertexes are written again: edges (3, 5)
    // and (5, 6) give the points 3, 5, 5, 6.
    ArrayRef<NuvroEngine::Vector3> result = ScriptRuntime::NewArray<NuvroEngine::Vector3>(source.Length() * 2);
    for (int32_t i = 0; i < source.Length(); ++i)
    {
        const Edge& edge = EdgeAt(source, i);
        (*result.Get())[2 * i] = points[edge.x];
        (*result.Get())[2 * i + 1] = points[edge.y];
    }
    return result;
}

ArrayRef<EdgeRef> Edge::UniqueEdges(const ArrayRef<EdgeRef>& edges)
{
    // One counting pass over the unordered pairs instead of comparing every pair of
    // elements. As in a pair scan, a missing element that some later element would be
    // compared against is an error, and a missing last element equals nothing.
    ScriptRuntime::Array<EdgeRef>& source = CoreUtilityDetail::Deref(edges);
    const int32_t count = source.Length();
    // The key uses raw vertex indexes, so edges on the same groups but different vertexes count as
    // different here.
    auto key = [](const Edge& edge) { return UnorderedKey(edge.x, edge.y); };
    std::unordered_map<uint64_t, int32_t> occurrences;
    occurrences.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        if (source[i].Get() == nullptr)
        {
            // Null is tolerated in the last place only; anywhere earlier it raises before a result
            // is built.
            if (i + 1 < count)
                ScriptRuntime::ThrowNullReferenceException();
            continue;
        }
        ++occurrences[key(*source[i].Get())];
    }
    std::vector<EdgeRef> unique;
    // Keeps edges that occur exactly once rather than one of each: (1, 2), (2, 1), (3, 4) leaves
    // only (3, 4). The null test comes first because a null last element has no key, and it is
    // carried into the result.
    for (int32_t i = 0; i < count; ++i)
        if (source[i].Get() == nullptr || occurrences[key(*source[i].Get())] == 1)
            unique.push_back(source[i]);
    ArrayRef<EdgeRef> result = ScriptRuntime::NewArray<EdgeRef>(static_cast<int32_t>(unique.size()));
    for (size_t i = 0; i < unique.size(); ++i)
        (*result.Get())[static_cast<int32_t>(i)] = unique[i];
    return result;
}

// ---- edge collections ----

ArrayRef<int32_t> EdgeUtility::AllIndexes(const ArrayRef<EdgeRef>& edges)
{
    ScriptRuntime::Array<EdgeRef>& source = CoreUtilityDetail::Deref(edges);
    ArrayRef<int32_t> indexes = ScriptRuntime::NewArray<int32_t>(source.Length() * 2);
    // Edge i fills slots 2i and 2i + 1, so ends stay paired and repeated vertexes are kept;
    // callers can step through the result in twos.
    for (int32_t i = 0; i < source.Length(); ++i)
    {
        const Edge& edge = EdgeAt(source, i);
        (*indexes.Get())[2 * i] = edge.x;
        (*indexes.Get())[2 * i + 1] = edge.y;
    }
    return indexes;
}

// Gives the same x, y order as the array overload, with repeats kept, but as a growable list.
ListRef<int32_t> EdgeUtility::AllIndexes(const ListRef<EdgeRef>& edges)
{
    ListRef<int32_t> indexes = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    for (const EdgeRef& edge : CoreUtilityDetail::Deref(edges))
    {
        if (edge.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        indexes->Add(edge->x);
        indexes->Add(edge->y);
    }
    return indexes;
}

bool EdgeUtility::Contains(const ArrayRef<EdgeRef>& edges, const EdgeRef& edge)
{
    ScriptRuntime::Array<EdgeRef>& source = CoreUtilityDetail::Deref(edges);
    for (int32_t i = 0; i < source.Length(); ++i)
    {
        // Elements are checked before the searched edge is considered, so a null element raises
        // even when the edge is null. A null edge otherwise matches nothing.
        const Edge& element = EdgeAt(source, i);
        if (edge.Get() != nullptr && element.Equals(edge))
            return true;
    }
    return false;
}

bool EdgeUtility::Contains(const ArrayRef<EdgeRef>& edges, int32_t x, int32_t y)
{
    ScriptRuntime::Array<EdgeRef>& source = CoreUtilityDetail::Deref(edges);
    for (int32_t i = 0; i < source.Length(); ++i)
    {
        const Edge& element = EdgeAt(source, i);
        // Tests both orders directly on the numbers, so a caller with two indexes need not create
        // an edge to search for.
        if ((element.x == x && element.y == y) || (element.x == y && element.y == x))
            return true;
    }
    return false;
}

bool EdgeUtility::ContainsDuplicate(const ListRef<EdgeRef>& edges, const EdgeRef& edge, const Lookup& lookup)
{
    int32_t found = 0;
    for (const EdgeRef& element : CoreUtilityDetail::Deref(edges))
    {
        if (element.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        // Matches by group rather than by raw index, so each vertex compared must be in the
        // lookup. A null edge raises at the first element, while an empty list just gives false.
        if (element->Equals(edge, lookup) && ++found >= 2)
            return true;
    }
    return false;
}

// Returns the position of the first edge on the same groups in either order, or -1 when there is
// none. Elements after the match are not checked for null.
int32_t EdgeUtility::IndexOf(const ListRef<EdgeRef>& edges, const EdgeRef& edge, const Lookup& lookup)
{
    System::Collections::Generic::List<EdgeRef>& source = CoreUtilityDetail::Deref(edges);
    for (int32_t i = 0; i < source.Count(); ++i)
    {
        if (source[i].Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        if (source[i]->Equals(edge, lookup))
            return i;
    }
    return -1;
}

namespace
{
ScriptRuntime::IEnumerator DistinctByGroupSteps(ArrayRef<EdgeRef> edges, Lookup lookup)
{
    // The set lives in the coroutine's frame, so it remembers pairs between steps and each new
    // walk starts empty.
    GroupedEdgeSet seen;
    for (int32_t i = 0; i < CoreUtilityDetail::Deref(edges).Length(); ++i)
    {
        ScriptRuntime::Ref<GroupedEdge> grouped = Grouped((*edges.Get())[i], lookup);
        // insert reports true only for a group pair not seen before, so the first vertex edge of
        // each pair is yielded, in input order. With vertexes 0 and 4 in group 0 and 1 and 5 in
        // group 1, edges (0, 1) and (5, 4) yield only (0, 1).
        if (seen.insert(grouped).second)
            co_yield SequenceValue(grouped->vertexEdge);
    }
}
} // namespace

// Runs on demand like GroupedEdge::FromEdges: the lambda holds both references and begins a fresh
// walk with its own set of seen pairs.
ScriptRuntime::Ref<ScriptSequence> EdgeUtility::DistinctByGroup(const ArrayRef<EdgeRef>& edges, const Lookup& lookup)
{
    return ScriptSequence::Make([edges, lookup]() { return DistinctByGroupSteps(edges, lookup); });
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::GroupedEdge, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "GroupedEdge")
{
    using Nuvro::MeshBuilding::GroupedEdge;
    c.Field("vertexEdge", &GroupedEdge::vertexEdge);
    c.Field("groupEdge", &GroupedEdge::groupEdge);
    c.Method("GetHashCode", &GroupedEdge::GetHashCode);
    c.Method("ToString", &GroupedEdge::ToString);
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::KeyedEdgeList, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "KeyedEdgeList")
{
    using Nuvro::MeshBuilding::KeyedEdgeList;
    // Marked private for scripts, unlike the key of KeyedIndexList below, which is registered as
    // an ordinary field.
    c.Field("m_Key", &KeyedEdgeList::m_Key, ScriptRuntime::kFieldPrivate);
    c.Field("edges", &KeyedEdgeList::edges);
    // The get_ prefix is the .NET naming for a property getter, so the script name differs from
    // the C++ method name.
    c.Method("get_hasMultipleEdges", &KeyedEdgeList::hasMultipleEdges);
    c.Method("GetHashCode", &KeyedEdgeList::GetHashCode);
    c.Method("ToString", &KeyedEdgeList::ToString);
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::KeyedIndexList, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "KeyedIndexList")
{
    using Nuvro::MeshBuilding::KeyedIndexList;
    // The script name is "key" although the C++ member is m_Key; renaming the member must leave
    // this string as it is.
    c.Field("key", &KeyedIndexList::m_Key);
    c.Field("indexes", &KeyedIndexList::indexes);
    c.Method("get_hasMultipleIndexes", &KeyedIndexList::hasMultipleIndexes);
    c.Method("DistinctByGroup", &KeyedIndexList::DistinctByGroup);
    c.Method("GetHashCode", &KeyedIndexList::GetHashCode);
    c.Method("ToString", &KeyedIndexList::ToString);
    c.Method("AllIndexes", &KeyedIndexList::AllIndexes);
}

// Registers the class name with no fields or methods listed.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::EdgeUtility, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "EdgeUtility")
{
}
