// The winged-edge graph of an editable model: wings and their rings, opposites across
// shared groups, spokes, and the edge orderings.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/CoreRecordsTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/FakeMaterialWorld.h"
#include "ScriptApi/MeshBuilding/Core/WingedEdge.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using WingPairs = std::vector<std::pair<int32_t, int32_t>>;

using MeshBuildingWingedEdgeTest = MeshBuildingModelTest;

// Gives each pair its own Edge in the order listed, with x and y as written, since the sorting
// under test depends on both.
ListRef<Ref<Edge>> WingEdgeList(const WingPairs& pairs)
{
    ListRef<Ref<Edge>> edges = ScriptRuntime::New<System::Collections::Generic::List<Ref<Edge>>>();
    for (const auto& [x, y] : pairs)
        edges->Add(Edge::New(x, y));
    return edges;
}

// Copies the numbers out so that the lists are compared by value rather than by edge object.
WingPairs WingPairsOf(const ListRef<Ref<Edge>>& edges)
{
    WingPairs pairs;
    for (const Ref<Edge>& edge : *edges.Get())
        pairs.emplace_back(edge->x, edge->y);
    return pairs;
}

// Two triangles over a square, sharing the diagonal 1-2 through copies of its vertexes.
Ref<EditableMesh> TwoTriangles()
{
    // Vertices 1 and 3 lie at (1, 0, 0) and 2 and 5 at (0, 1, 0), so the six vertices make four
    // shared positions.
    return ModelMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
}

TEST_F(MeshBuildingWingedEdgeTest, NeighbouringFacesMeetAcrossTheirSharedGroups)
{
    Ref<EditableMesh> mesh = TwoTriangles();
    WingedEdge::WingList wings = WingedEdge::GetWingedEdges(*mesh.Get(), false);
    // Two triangles with three perimeter edges each.
    ASSERT_EQ(6, wings->Count());
    int32_t paired = 0;
    for (const WingedEdge::WingRef& wing : *wings.Get())
    {
        // Stepping forward and then back must return to the same wing, which shows the ring is
        // linked both ways.
        EXPECT_EQ(wing.Get(), wing->next->previous.Get());
        EXPECT_EQ(wing->face.Get(), wing->next->face.Get());
        if (wing->opposite.Get() == nullptr)
            continue;
        ++paired;
        EXPECT_EQ(wing.Get(), wing->opposite->opposite.Get()) << "opposites point at each other";
        EXPECT_NE(wing->face.Get(), wing->opposite->face.Get());
        EXPECT_TRUE(wing->edge->groupEdge->Equals(wing->opposite->edge->groupEdge));
    }
    // Just the diagonal is shared; it has one wing in each triangle, and the four outer wings have
    // no opposite.
    EXPECT_EQ(2, paired);

    // One wing per face, every wing still made and ringed.
    WingedEdge::WingList firsts = WingedEdge::GetWingedEdges(*mesh.Get(), true);
    ASSERT_EQ(2, firsts->Count());
    int32_t ring = 0;
    // The other two wings of the face are not in the list and are reached here through next.
    auto walk = (*firsts.Get())[0]->GetEnumerator();
    while (walk->MoveNext())
        ++ring;
    EXPECT_EQ(3, ring) << "a triangle's ring has three wings and stops";
    // After the loop the enumerator rests on the start wing, so without Reset the next step would
    // go to the second wing.
    walk->Reset();
    EXPECT_EQ(nullptr, walk->Current().Get());
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ((*firsts.Get())[0].Get(), walk->Current().Get());
    // Which of the three wings lies on the diagonal depends on the perimeter order, so the whole
    // ring is searched for an opposite.
    EXPECT_TRUE((*firsts.Get())[0]->opposite.Get() != nullptr || (*firsts.Get())[0]->next->opposite.Get() != nullptr ||
                (*firsts.Get())[0]->previous->opposite.Get() != nullptr);

    // A face passed twice makes its wings once.
    EditableMesh::FaceArray twice = ScriptRuntime::NewArray<Ref<EditableFace>>(2);
    (*twice.Get())[0] = (*twice.Get())[1] = (*mesh->faces().Get())[0];
    EXPECT_EQ(3, WingedEdge::GetWingedEdges(*mesh.Get(), twice, false, nullptr)->Count());

    // A vertex in no group fails the lookup.
    Lookup partial = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
    // Each edge of a triangle joins two vertices, so with vertex 0 alone in the lookup the first
    // wing already fails.
    partial->Add(0, 0);
    EXPECT_EQ("System.Collections.Generic.KeyNotFoundException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { WingedEdge::GetWingedEdges(*mesh.Get(), mesh->faces(), false, partial); }));
}

TEST_F(MeshBuildingWingedEdgeTest, EqualityHashesAndNeighboursByCommonGroup)
{
    Ref<EditableMesh> mesh = TwoTriangles();
    WingedEdge::WingList wings = WingedEdge::GetWingedEdges(*mesh.Get(), false);
    WingedEdge& first = *(*wings.Get())[0].Get();
    Ref<WingedEdge> reversed = ScriptRuntime::New<WingedEdge>();
    // The groups 9, 9 match nothing in the mesh, which shows that equality looks at the vertex
    // edge alone.
    reversed->edge = ScriptRuntime::New<GroupedEdge>(9, 9, first.edge->vertexEdge->y, first.edge->vertexEdge->x);
    EXPECT_TRUE(first.Equals(reversed.Get())) << "the vertex edge in either order";
    EXPECT_EQ(first.GetHashCode(), reversed->GetHashCode());
    EXPECT_FALSE(first.Equals(static_cast<ScriptRuntime::Object*>(nullptr)));
    EXPECT_FALSE(first.Equals(first.edge->vertexEdge.Get())) << "a bare edge is no wing";
    EXPECT_FALSE(first.Equals((*wings.Get())[1].Get()));

    // The group at the edge's y end also belongs to the wing that follows or precedes it around
    // the face.
    const int32_t shared = first.edge->groupEdge->y;
    WingedEdge::WingRef neighbour = first.GetAdjacentEdgeWithCommonIndex(shared);
    ASSERT_NE(nullptr, neighbour.Get());
    EXPECT_TRUE(neighbour->edge->groupEdge->Contains(shared));
    // The mesh has four groups, so 99 belongs to neither neighbour and the result is null.
    EXPECT_EQ(nullptr, first.GetAdjacentEdgeWithCommonIndex(99).Get());
}

TEST_F(MeshBuildingWingedEdgeTest, SpokesListEachWingUnderBothGroups)
{
    Ref<EditableMesh> mesh = TwoTriangles();
    WingedEdge::WingList wings = WingedEdge::GetWingedEdges(*mesh.Get(), false);
    auto spokes = WingedEdge::GetSpokes(wings);
    EXPECT_EQ(4, spokes->Count()) << "four shared positions";
    int32_t listed = 0;
    for (const auto& entry : spokes->Entries())
        listed += entry.value->Count();
    // Six wings filed under two groups apiece make twelve entries.
    EXPECT_EQ(12, listed);
    // A wing is filed under x before y, so the first key is the first wing's x.
    EXPECT_EQ((*wings.Get())[0]->edge->groupEdge->x, spokes->Entries()[0].key) << "keys in the order first met";
}

TEST_F(MeshBuildingWingedEdgeTest, EdgesAndGroupsInChainOrder)
{
    // The first case needs one swap, the second is already chained, and the empty list never
    // enters the loop.
    const struct
    {
        WingPairs given;
        WingPairs sorted;
    } cases[] = {
        {{{0, 1}, {2, 3}, {1, 2}, {3, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {{{0, 1}, {1, 2}, {2, 0}}, {{0, 1}, {1, 2}, {2, 0}}},
        {{}, {}},
    };
    for (const auto& c : cases)
    {
        ListRef<Ref<Edge>> edges = WingEdgeList(c.given);
        EXPECT_EQ(edges.Get(), WingedEdge::SortEdgesByAdjacency(edges).Get()) << "in place";
        EXPECT_EQ(c.sorted, WingPairsOf(edges));
    }

    // A closed quad: its four group positions in perimeter order from the first wing's x.
    Ref<EditableMesh> quad = ModelMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 1, 3, 2}});
    WingedEdge::WingList wings = WingedEdge::GetWingedEdges(*quad.Get(), false);
    // The two triangles share the inner edge 1-2, which is not on the perimeter, so four wings
    // remain from the outer edges.
    ASSERT_EQ(4, wings->Count());
    ListRef<int32_t> all = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t group : {0, 1, 2, 3})
        all->Add(group);
    ListRef<int32_t> ordered = WingedEdge::SortCommonIndexesByAdjacency(wings, all);
    ASSERT_NE(nullptr, ordered.Get());
    ASSERT_EQ(4, ordered->Count());
    EXPECT_EQ((*wings.Get())[0]->edge->groupEdge->x, (*ordered.Get())[0]);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*wings.Get())[i]->edge->groupEdge->x, (*ordered.Get())[i]) << "the ring's order";
    // Each corner touches two of the four outer edges, so without one group two edges are left for
    // three positions and the counts differ.
    all->RemoveAt(3);
    EXPECT_EQ(nullptr, WingedEdge::SortCommonIndexesByAdjacency(wings, all).Get()) << "three of the four";
}
} // namespace
