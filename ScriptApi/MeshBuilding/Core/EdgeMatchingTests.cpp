// Grouped edges, keyed edge lists, matching edges across faces and the edge collection helpers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/EdgeUtility.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/FakeMaterialWorld.h"
#include "ScriptApi/MeshBuilding/Core/GroupedEdge.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using EdgePairs = std::vector<std::pair<int32_t, int32_t>>;

// Every call makes new Edge objects, so two calls with the same pairs give edges that are equal in
// value but differ in identity. An empty pair list gives an array of length 0, not null.
ArrayRef<Ref<Edge>> Edges(const EdgePairs& pairs)
{
    ArrayRef<Ref<Edge>> edges = ScriptRuntime::NewArray<Ref<Edge>>(static_cast<int32_t>(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i)
        (*edges.Get())[static_cast<int32_t>(i)] = Edge::New(pairs[i].first, pairs[i].second);
    return edges;
}

// The list gets its edges from Edges, so the array and list forms of a test case hold the same
// pairs in the same order.
ListRef<Ref<Edge>> EdgeList(const EdgePairs& pairs)
{
    ListRef<Ref<Edge>> list = ScriptRuntime::New<System::Collections::Generic::List<Ref<Edge>>>();
    const ArrayRef<Ref<Edge>> edges = Edges(pairs);
    for (const Ref<Edge>& edge : *edges.Get())
        list->Add(edge);
    return list;
}

// Each pair with its smaller index first, for results whose orientation is the outline's.
EdgePairs Unordered(EdgePairs pairs)
{
    for (std::pair<int32_t, int32_t>& pair : pairs)
        if (pair.first > pair.second)
            std::swap(pair.first, pair.second);
    return pairs;
}

// Works for script arrays and lists alike, since it needs nothing but iteration. Each pair keeps
// the stored direction of its edge, so a test that does not care about direction has to pass the
// result through Unordered.
template<typename Edges>
EdgePairs PairsOf(Edges& edges)
{
    EdgePairs pairs;
    for (const Ref<Edge>& edge : edges)
        pairs.emplace_back(edge->x, edge->y);
    return pairs;
}

// Asks the sequence for a new enumerator on each call, so calling it twice on one sequence checks
// that enumeration can restart. The cast is unchecked: the sequence must hold Edge objects.
EdgePairs Enumerated(const Ref<ScriptSequence>& sequence)
{
    EdgePairs pairs;
    ScriptRuntime::IEnumerator enumerator = sequence->GetEnumerator();
    while (enumerator->MoveNext())
    {
        Edge* edge = static_cast<Edge*>(enumerator->get_Current().Get());
        pairs.emplace_back(edge->x, edge->y);
    }
    return pairs;
}

// Vertex to group: 0 and 5 in group 0, 1 and 4 in group 1, every other vertex alone.
Lookup GroupsOfTwoQuads()
{
    return SharedVertexGroup::ToLookup(TwoQuadsSharingAnEdge()->sharedVertexGroups());
}

using MeshBuildingEdgeMatchingTest = MeshBuildingModelTest;

// Requested edges are matched by the groups of their ends, so 5-4 finds the first quad's 0-1. Each
// case checks the matched pairs and then that the results are separate objects.
TEST_F(MeshBuildingEdgeMatchingTest, MatchingGivesTheFirstOutlineEdgeOfEachRequestedSurfaceEdgeInFaceOrder)
{
    struct Case
    {
        EdgePairs requested;
        EdgePairs matched;
    };
    const Case cases[] = {
        // The two copies of the shared edge are one surface edge: the first quad's copy.
        {{{0, 1}, {5, 4}}, {{0, 1}}},
        {{{5, 4}}, {{0, 1}}},
        {{}, {}},
        // The second quad's own outline edge, then the first quad's: face order, not request order.
        {{{6, 7}, {2, 3}}, {{2, 3}, {6, 7}}},
        // The diagonal inside a quad is in no outline.
        {{{1, 2}}, {}},
    };
    for (const Case& c : cases)
    {
        Ref<EditableMesh> mesh = TwoQuadsSharingAnEdge();
        ListRef<Ref<Edge>> matched = Edge::MatchPerimeterEdges(*mesh.Get(), Edges(c.requested));
        // Unordered normalises the two ends inside a pair but leaves the order of the list alone,
        // so this still checks that matches come in face order.
        EXPECT_EQ(c.matched, Unordered(PairsOf(*matched.Get()))) << c.requested.size();
        // New edges, never the faces' own objects.
        const ArrayRef<Ref<Edge>> outlines = Edge::AllPerimeterEdges(mesh->faces());
        for (const Ref<Edge>& edge : *matched.Get())
            for (const Ref<Edge>& own : *outlines.Get())
                EXPECT_NE(own.Get(), edge.Get());
    }
    // Vertex 99 belongs to no group, so mapping the requested edge raises an error instead of
    // quietly matching nothing.
    Ref<EditableMesh> mesh = TwoQuadsSharingAnEdge();
    EXPECT_EQ("System.Collections.Generic.KeyNotFoundException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { Edge::MatchPerimeterEdges(*mesh.Get(), Edges({{0, 99}})); }));
}

TEST_F(MeshBuildingEdgeMatchingTest, EdgeArrayOperations)
{
    Ref<EditableMesh> mesh = TwoQuadsSharingAnEdge();
    ArrayRef<Ref<Edge>> outlines = Edge::AllPerimeterEdges(mesh->faces());
    // Four outline edges for each of two quads make 8. The shared edge is counted once per quad,
    // because an outline belongs to a single face.
    ASSERT_EQ(8, outlines->Length());
    // Index 4 is where the second quad's edges begin. Comparing pointers shows that the array
    // holds the faces' own cached edges, so changing one through the array would change the face.
    EXPECT_EQ((*mesh->faces().Get())[1]->perimeterEdges()->begin()->Get(), (*outlines.Get())[4].Get());

    // Unique means occurring exactly once: 0-1 and 1-0 are the same edge, and both are dropped
    // rather than one being kept.
    EXPECT_EQ((EdgePairs{{2, 3}, {3, 4}}), PairsOf(*Edge::UniqueEdges(Edges({{0, 1}, {2, 3}, {1, 0}, {3, 4}})).Get()));
    // Three copies guard against an implementation that cancels copies in pairs and would let the
    // third one back in.
    EXPECT_EQ((EdgePairs{}), PairsOf(*Edge::UniqueEdges(Edges({{0, 1}, {1, 0}, {0, 1}})).Get()));
    // A missing last element equals nothing and stays; a missing earlier one is an error.
    ArrayRef<Ref<Edge>> withHole = Edges({{0, 1}, {2, 3}});
    (*withHole.Get())[1] = nullptr;
    EXPECT_EQ(2, Edge::UniqueEdges(withHole)->Length());
    (*withHole.Get())[0] = nullptr;
    (*withHole.Get())[1] = Edge::New(2, 3);
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { Edge::UniqueEdges(withHole); }));

    struct Duplicate
    {
        EdgePairs edges;
        bool duplicate;
    };
    // The edge has to occur at least twice to be a duplicate. In the last two cases 0-1 is present
    // once, which gives false.
    const Duplicate duplicates[] = {{{{0, 1}, {1, 0}, {2, 3}}, true}, {{{0, 1}, {2, 3}}, false}, {{{0, 1}}, false}};
    for (const Duplicate& d : duplicates)
        EXPECT_EQ(d.duplicate, Edge::ContainsDuplicate(Edges(d.edges), Edge::New(0, 1))) << d.edges.size();
    EXPECT_FALSE(Edge::ContainsDuplicate(Edges({{0, 1}, {0, 1}}), nullptr));

    // Each edge contributes two positions, x before y, so the two edges fill four slots: vertexes
    // 2, 0, 7 and 6.
    ArrayRef<Vector3> ends = Edge::ToPositions(Edges({{2, 0}, {7, 6}}), mesh->positions());
    ASSERT_EQ(4, ends->Length());
    const Vector3 expected[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], (*ends.Get())[i]) << i;
    // The mesh has vertexes 0 to 7, so 8 is the first index past the end.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { Edge::ToPositions(Edges({{0, 8}}), mesh->positions()); }));

    // Groups by lowest vertex: {0, 5}, {1, 4}, {2}, {3}, {6}, {7}.
    EXPECT_EQ((EdgePairs{{0, 1}, {6, 7}}), PairsOf(*Edge::FirstVertexEdges(Edges({{0, 1}, {4, 5}}), mesh->sharedVertexGroups()).Get()));
    // The ends passed here are group numbers, not vertexes: above, groups 4 and 5 gave vertexes 6
    // and 7. There are six groups, so 9 is out of range.
    EXPECT_EQ("System.IndexOutOfRangeException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { Edge::FirstVertexEdges(Edges({{0, 9}}), mesh->sharedVertexGroups()); }));
}

// The first two constructor numbers form the group edge and the last two the vertex edge. The
// objects a and b share a group edge in opposite directions, while c shares a's vertex edge but
// not its group edge.
TEST_F(MeshBuildingEdgeMatchingTest, GroupedEdgesAreEqualAndHashAlikeByTheirGroupEdgeAlone)
{
    Ref<GroupedEdge> a = ScriptRuntime::New<GroupedEdge>(3, 7, 0, 1);
    Ref<GroupedEdge> b = ScriptRuntime::New<GroupedEdge>(7, 3, 10, 11);
    Ref<GroupedEdge> c = ScriptRuntime::New<GroupedEdge>(3, 8, 0, 1);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    // Null, an object of another type and a grouped edge without a group edge must all compare as
    // unequal without raising an error.
    EXPECT_FALSE(a->Equals(Ref<GroupedEdge>()));
    EXPECT_FALSE(a->Equals(static_cast<ScriptRuntime::Object*>(Edge::New(3, 7).Get())));
    EXPECT_FALSE(a->Equals(GroupedEdge::New(nullptr, Edge::New(0, 1))));
    std::unordered_set<Ref<GroupedEdge>, DefaultHasher<Ref<GroupedEdge>>, DefaultEqualTo<Ref<GroupedEdge>>> set{a, b, c};
    // The set is keyed through the script hash and equality, so a and b collapse into one entry
    // and c is the second.
    EXPECT_EQ(2u, set.size());

    // FromEdges keeps each vertex edge itself and reads the lookup when enumerated.
    ArrayRef<Ref<Edge>> edges = Edges({{5, 4}});
    Lookup lookup = GroupsOfTwoQuads();
    Ref<ScriptSequence> grouped = GroupedEdge::FromEdges(edges, lookup);
    // Changed after FromEdges but before the first MoveNext. Seeing 42 below proves that the
    // groups are read during enumeration; vertex 4 still maps to group 1.
    lookup->Set(5, 42);
    ScriptRuntime::IEnumerator enumerator = grouped->GetEnumerator();
    ASSERT_TRUE(enumerator->MoveNext());
    GroupedEdge* first = static_cast<GroupedEdge*>(enumerator->get_Current().Get());
    EXPECT_EQ((*edges.Get())[0].Get(), first->vertexEdge.Get());
    EXPECT_EQ(42, first->groupEdge->x);
    EXPECT_EQ(1, first->groupEdge->y);
}

TEST_F(MeshBuildingEdgeMatchingTest, KeyedEdgeListsAreEqualByTheIdentityOfTheirKey)
{
    // Both keys hold 1-2 but are different objects, which is what separates equality by identity
    // from equality by value below.
    Ref<Edge> key = Edge::New(1, 2);
    Ref<Edge> equalKey = Edge::New(1, 2);
    Ref<KeyedEdgeList> a = KeyedEdgeList::New(key, EdgeList({{0, 1}, {1, 2}}));
    Ref<KeyedEdgeList> b = KeyedEdgeList::New(key, EdgeList({}));
    Ref<KeyedEdgeList> c = KeyedEdgeList::New(equalKey, EdgeList({{3, 4}}));
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(c));
    EXPECT_FALSE(a->Equals(static_cast<ScriptRuntime::Object*>(key.Get())));
    EXPECT_TRUE(a->hasMultipleEdges());
    EXPECT_FALSE(c->hasMultipleEdges());
    // A missing list counts as not having several edges and raises no error.
    EXPECT_FALSE(KeyedEdgeList::New(key, nullptr)->hasMultipleEdges());
    EXPECT_EQ("[1, 2] edges: [0, 1], [1, 2]", a->ToString()->ToUtf8());

    ListRef<Ref<KeyedEdgeList>> lists = ScriptRuntime::New<System::Collections::Generic::List<Ref<KeyedEdgeList>>>();
    lists->Add(a);
    lists->Add(c);
    ListRef<int32_t> indexes = KeyedEdgeList::AllIndexes(lists);
    // The lists are joined in order with repeats kept, so vertex 1 appears twice. The ends of the
    // keys are not added: the key 1-2 contributes nothing.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 2, 3, 4}), std::vector<int32_t>(indexes->begin(), indexes->end()));
}

TEST_F(MeshBuildingEdgeMatchingTest, EdgeCollectionHelpers)
{
    EXPECT_EQ(0, EdgeUtility::AllIndexes(Edges({}))->Length());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 5, 4}), Values(EdgeUtility::AllIndexes(Edges({{0, 1}, {5, 4}}))));
    ListRef<int32_t> listed = EdgeUtility::AllIndexes(EdgeList({{0, 1}, {5, 4}}));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 5, 4}), std::vector<int32_t>(listed->begin(), listed->end()));

    EXPECT_TRUE(EdgeUtility::Contains(Edges({{2, 1}}), Edge::New(1, 2)));
    EXPECT_FALSE(EdgeUtility::Contains(Edges({{2, 1}}), nullptr));
    // The overload with two indexes needs one edge to hold both ends. Asking for 1-1 matches the
    // degenerate edge, but not 0-1 and 1-2, which each contain 1 a single time.
    EXPECT_TRUE(EdgeUtility::Contains(Edges({{0, 1}, {1, 1}}), 1, 1));
    EXPECT_FALSE(EdgeUtility::Contains(Edges({{0, 1}, {1, 2}}), 1, 1));

    const Lookup lookup = GroupsOfTwoQuads();
    struct Duplicate
    {
        EdgePairs edges;
        bool duplicate;
        int32_t index;
    };
    // The duplicate flag is for edge 0-1 and the index is for edge 4-5. Both edges join groups 0
    // and 1, so each search sees the same matches; the index is that of the first match, or -1
    // when there is none.
    const Duplicate duplicates[] = {
        {{{2, 3}, {0, 1}}, false, 1},
        {{{0, 1}, {1, 0}}, true, 0},
        // Two different vertex edges whose ends lie in the same two groups.
        {{{2, 3}, {0, 1}, {5, 4}}, true, 1},
        {{{2, 3}}, false, -1},
    };
    for (const Duplicate& d : duplicates)
    {
        EXPECT_EQ(d.duplicate, EdgeUtility::ContainsDuplicate(EdgeList(d.edges), Edge::New(0, 1), lookup)) << d.edges.size();
        EXPECT_EQ(d.index, EdgeUtility::IndexOf(EdgeList(d.edges), Edge::New(4, 5), lookup)) << d.edges.size();
    }
    // An edge whose vertex is absent from the lookup is an error, not a failed search that returns
    // -1.
    EXPECT_EQ("System.Collections.Generic.KeyNotFoundException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { EdgeUtility::IndexOf(EdgeList({{0, 99}}), Edge::New(0, 1), lookup); }));

    // The first and the third map to one group edge; every enumeration starts afresh.
    Ref<ScriptSequence> distinct = EdgeUtility::DistinctByGroup(Edges({{0, 1}, {2, 3}, {5, 4}}), lookup);
    EXPECT_EQ((EdgePairs{{0, 1}, {2, 3}}), Enumerated(distinct));
    EXPECT_EQ((EdgePairs{{0, 1}, {2, 3}}), Enumerated(distinct));
}
} // namespace
