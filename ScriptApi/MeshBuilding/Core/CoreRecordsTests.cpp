// The vector hash, the rounded vector key, shared vertex groups and edges.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/CoreRecordsTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/Edge.h"
#include "ScriptApi/MeshBuilding/Core/RoundedVector3.h"
#include "ScriptApi/MeshBuilding/Core/VectorHash.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;
using ScriptRuntime::Ref;
using Lists2 = std::vector<std::vector<int32_t>>;

// Edges, groups, arrays and boxed values live in the script heap, so each test runs inside its own
// domain.
class MeshBuildingCoreRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Core Records Tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(MeshBuildingCoreRecordsTest, VectorHashRoundsThousandthsHalvesToEven)
{
    struct Case
    {
        Vector2 v;
        int32_t hash;
    };
    // The expected values follow a fold that starts at 27 and multiplies by 29 before adding each
    // component in thousandths. Zero gives 27 * 29 * 29 = 22707, a step in x adds 29 and a step in
    // y adds 1. 0.0025 is 2.5 steps and goes to the even 2, adding 58; 0.0035 is 3.5 steps and
    // goes to 4, adding 116.
    const Case cases[] = {
        {{0, 0}, 22707},
        {{0.001f, 0}, 22736},
        {{0.0025f, 0}, 22765},
        {{0.0035f, 0}, 22823},
        {{-0.0025f, 0}, 22707 - 29 * 2},
        {{0, 0.001f}, 22708},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, VectorHash::GetHashCode(c.v)) << c.v.x << ", " << c.v.y;
    // A third component brings another factor of 29, so the base is 27 * 29 * 29 * 29 = 658503. An
    // x of 1 is 1000 steps, each worth 841.
    EXPECT_EQ(658503 + 841000, VectorHash::GetHashCode(Vector3{1, 0, 0}));
    // Steps of 1, 2, 3 and 4 carry the weights 24389, 841, 29 and 1, so swapped components would
    // change the result.
    EXPECT_EQ(19096587 + 24389 + 841 * 2 + 29 * 3 + 4, VectorHash::GetHashCode(Vector4{0.001f, 0.002f, 0.003f, 0.004f}));
    // The fold wraps instead of overflowing.
    EXPECT_EQ(static_cast<int32_t>(658503u + 841u * 2000000000u), VectorHash::GetHashCode(Vector3{2000000.0f, 0, 0}));
}

TEST_F(MeshBuildingCoreRecordsTest, UnroundableComponentsRaiseOverflow)
{
    // Three million is 3,000,000,000 thousandths, beyond the int32 limit of 2,147,483,647. NaN and
    // infinity have no integer value at all.
    const float cases[] = {3000000.0f, -3000000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float value : cases)
    {
        EXPECT_EQ("System.OverflowException", ScriptRuntime::ScriptExceptionRaisedBy([&] { VectorHash::GetHashCode(Vector3{0, value, 0}); })) << value;
        // Comparing rounds the components too, so it raises for the same values as hashing.
        EXPECT_EQ("System.OverflowException", ScriptRuntime::ScriptExceptionRaisedBy([&] { RoundedVector3::New(value, 0, 0).Equals(RoundedVector3::New(0, 0, 0)); }))
            << value;
    }
}

TEST_F(MeshBuildingCoreRecordsTest, RoundedKeysCompareOnTheThousandthGrid)
{
    struct Case
    {
        float a;
        float b;
        bool equal;
    };
    // In thousandths the left values are 0.4, 0.6, 0.5, 1.5 and 1000.4, which round to 0, 1, 0, 2
    // and 1000. The two halves go to the even neighbour.
    const Case cases[] = {
        {0.0004f, 0, true},
        {0.0006f, 0, false},
        {0.0005f, 0, true},
        {0.0015f, 0.002f, true},
        {1.0004f, 1, true},
    };
    for (const Case& c : cases)
    {
        RoundedVector3 a = RoundedVector3::New(c.a, 0, 0);
        RoundedVector3 b = RoundedVector3::New(c.b, 0, 0);
        EXPECT_EQ(c.equal, a.Equals(b)) << c.a << " against " << c.b;
        // The overload that takes a plain vector must agree with the one that takes a key.
        EXPECT_EQ(c.equal, a.Equals(Vector3{c.b, 0, 0}));
        if (c.equal)
        {
            // Keys that compare equal must hash alike or a dictionary would miss them. Unequal
            // keys are not checked, since they may collide.
            EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
        }
    }
    // The stored components are never rounded.
    EXPECT_EQ(0.0004f, RoundedVector3::New(0.0004f, 0, 0).ToVector3().x);

    // The object overload accepts a boxed vector as well as a boxed key. Another boxed type or
    // null compares as false and does not raise.
    RoundedVector3 key = RoundedVector3::New(1, 2, 3);
    Vector3 same{1, 2, 3};
    int32_t number = 1;
    EXPECT_TRUE(key.Equals(ScriptRuntime::Box(ScriptRuntime::ClassOf<Vector3>(), &same)));
    EXPECT_TRUE(key.Equals(ScriptRuntime::Box(ScriptRuntime::ClassOf<RoundedVector3>(), &key)));
    EXPECT_FALSE(key.Equals(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<int32_t>(), &number)));
    EXPECT_FALSE(key.Equals(static_cast<ScriptRuntime::Object*>(nullptr)));
}

TEST_F(MeshBuildingCoreRecordsTest, EdgesAreUnordered)
{
    Ref<Edge> a = Edge::New(3, 5);
    Ref<Edge> b = Edge::New(5, 3);
    EXPECT_TRUE(a->Equals(b));
    // The smaller index is hashed first whichever way the edge runs: 22707 + 29 * 3 + 5 = 22799.
    EXPECT_EQ(22799, a->GetHashCode());
    EXPECT_EQ(22799, b->GetHashCode());
    // Only comparison and hashing ignore direction; the edge keeps its ends as they were given.
    EXPECT_EQ(5, b->x);
    // The casts in the checks below select the object overload; this one uses the typed overload
    // with an empty reference.
    EXPECT_FALSE(a->Equals(Ref<Edge>()));
    EXPECT_FALSE(a->Equals(static_cast<ScriptRuntime::Object*>(System::String::New("[3, 5]").Get())));
    EXPECT_TRUE(a->Equals(static_cast<ScriptRuntime::Object*>(b.Get())));
    EXPECT_FALSE(a->Equals(static_cast<ScriptRuntime::Object*>(nullptr)));

    struct ValidCase
    {
        int32_t x;
        int32_t y;
        bool valid;
    };
    // A valid edge has two different ends, neither of them negative. Index 0 is allowed.
    for (const ValidCase& c : {ValidCase{2, 2, false}, ValidCase{-1, 4, false}, ValidCase{4, -1, false}, ValidCase{0, 1, true}})
        EXPECT_EQ(c.valid, Edge::New(c.x, c.y)->IsValid()) << c.x << ", " << c.y;

    // One shared vertex is enough: 1-2 and 3-2 meet at 2, while 1-2 and 3-4 have nothing in
    // common.
    EXPECT_TRUE(Edge::New(1, 2)->Contains(Edge::New(3, 2)));
    EXPECT_FALSE(Edge::New(1, 2)->Contains(Edge::New(3, 4)));
    // The array follows the stored direction and is not sorted.
    EXPECT_EQ((std::vector<int32_t>{5, 3}), Values(b->ToArray()));
}

TEST_F(MeshBuildingCoreRecordsTest, EdgeArithmeticMakesNewEdges)
{
    Ref<Edge> a = Edge::New(1, 2);
    Ref<Edge> sum = a + Edge::New(10, 20);
    EXPECT_EQ(11, sum->x);
    EXPECT_EQ(22, sum->y);
    // The operand is unchanged by the sum, so edges held elsewhere are not affected.
    EXPECT_EQ(1, a->x);
    // A single number is subtracted from both ends.
    Ref<Edge> less = Edge::New(5, 7) - 5;
    EXPECT_EQ(0, less->x);
    EXPECT_EQ(2, less->y);
    // Overflow wraps to the smallest int and raises nothing.
    Ref<Edge> wrapped = Edge::New(INT32_MAX, 0) + 1;
    EXPECT_EQ(INT32_MIN, wrapped->x);
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { (void)(a + Ref<Edge>()); }));
}

TEST_F(MeshBuildingCoreRecordsTest, EdgesAndGroups)
{
    // Group 0 holds vertices 4 and 7, and group 1 holds vertex 2. The checks below go back and
    // forth between these two numberings.
    GroupArray groups = Groups({{4, 7}, {2}});
    // The ends of this edge are group numbers. Each is replaced by the first vertex of its group,
    // so (1, 0) becomes (2, 4).
    Ref<Edge> vertexEdge = Edge::FirstVertexEdge(Edge::New(1, 0), groups);
    EXPECT_EQ(2, vertexEdge->x);
    EXPECT_EQ(4, vertexEdge->y);

    ArrayRef<Ref<Edge>> edges = ScriptRuntime::NewArray<Ref<Edge>>(1);
    (*edges.Get())[0] = Edge::New(7, 2);
    // This is the opposite direction: vertex 7 is in group 0 and vertex 2 in group 1, so (7, 2)
    // becomes (0, 1).
    ArrayRef<Ref<Edge>> groupEdges = Edge::ToGroupEdges(edges, groups);
    EXPECT_EQ(0, (*groupEdges.Get())[0]->x);
    EXPECT_EQ(1, (*groupEdges.Get())[0]->y);
    // Through the lookup the edges become 0-1 and 1-0, which are equal because direction does not
    // count.
    EXPECT_TRUE(Edge::New(4, 2)->Equals(Edge::New(2, 7), SharedVertexGroup::ToLookup(groups)));
    // 7 and 4 are in the same group, so the edge counts as containing 4 although neither end is 4.
    // Its other end, 0, is in no group, and that does not raise.
    EXPECT_TRUE(Edge::New(0, 7)->Contains(4, groups));
    EXPECT_FALSE(Edge::New(0, 7)->Contains(2, groups));

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    // The error tells which path failed: going through an array of groups raises IndexOutOfRange,
    // while a vertex missing from a dictionary raises KeyNotFound. Callers that catch one will not
    // catch the other.
    const Case cases[] = {
        {"group edge past the groups", [&] { Edge::FirstVertexEdge(Edge::New(2, 0), groups); }, "System.IndexOutOfRangeException"},
        {"empty group", [&] { Edge::FirstVertexEdge(Edge::New(0, 0), Groups({{}})); }, "System.IndexOutOfRangeException"},
        {"null edge in the array", [&] { Edge::ToGroupEdges(ScriptRuntime::NewArray<Ref<Edge>>(1), groups); }, "System.NullReferenceException"},
        {"vertex missing from the lookup", [&] {
             // Vertex 9 belongs to no group, so the second end cannot be translated.
             ArrayRef<Ref<Edge>> far = ScriptRuntime::NewArray<Ref<Edge>>(1);
             (*far.Get())[0] = Edge::New(4, 9);
             Edge::ToGroupEdges(far, groups);
         }, "System.Collections.Generic.KeyNotFoundException"},
        {"edge index missing from the lookup", [&] { Edge::New(4, 9)->Equals(Edge::New(2, 7), SharedVertexGroup::ToLookup(groups)); }, "System.Collections.Generic.KeyNotFoundException"},
        {"vertex in no group", [&] { Edge::New(0, 1)->Contains(9, groups); }, "System.IndexOutOfRangeException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, ScriptRuntime::ScriptExceptionRaisedBy(c.call)) << c.name;
}

TEST_F(MeshBuildingCoreRecordsTest, LookupsAndChangesOfForm)
{
    // Vertex 3 appears in groups 0 and 1. The first group keeps it, and the entries stay in the
    // order in which vertices were first met.
    Lookup lookup = SharedVertexGroup::ToLookup(Groups({{0, 3}, {1, 3}, {2}}));
    std::vector<std::pair<int32_t, int32_t>> entries;
    for (const auto& entry : lookup->Entries())
        entries.emplace_back(entry.key, entry.value);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {3, 0}, {1, 1}, {2, 2}}), entries);

    // Each pair is a vertex and a key. Vertices with equal keys join, so 4 and 6 share a group,
    // and 5 with -1 stands alone. Groups are numbered by first appearance, not by the key's value.
    EXPECT_EQ((Lists2{{4, 6}, {5}, {8}}), Lists(SharedVertexGroup::FromLookup({{4, 7}, {5, -1}, {6, 7}, {8, 2}})));

    // Elements 0 and 2 keep the zero vector of a new array. 1.0004 rounds to 1 on the thousandth
    // grid, so elements 1 and 3 form the second group.
    ArrayRef<NuvroEngine::Vector3> positions = ScriptRuntime::NewArray<NuvroEngine::Vector3>(4);
    (*positions.Get())[1] = Vector3{1, 0, 0};
    (*positions.Get())[3] = Vector3{1.0004f, 0, 0};
    EXPECT_EQ((Lists2{{0, 2}, {1, 3}}), Lists(SharedVertexGroup::FromPositions(positions)));

    // Both conversions pass on the same index arrays without copying them, so a write through the
    // jagged form also changes the group.
    ArrayRef<int32_t> shared = Ints({1, 2});
    ArrayRef<ArrayRef<int32_t>> jagged = ScriptRuntime::NewArray<ArrayRef<int32_t>>(1);
    (*jagged.Get())[0] = shared;
    GroupArray fromJagged = SharedVertexGroup::FromJaggedArray(jagged);
    EXPECT_EQ(shared.Get(), (*fromJagged.Get())[0]->m_Indexes.Get());
    EXPECT_EQ(shared.Get(), (*SharedVertexGroup::ToJaggedArray(fromJagged).Get())[0].Get());
}

TEST_F(MeshBuildingCoreRecordsTest, Queries)
{
    GroupArray groups = Groups({{0, 4}, {1}, {2, 5}});
    struct IndexOfCase
    {
        int32_t vertex;
        int32_t group;
    };
    for (const IndexOfCase& c : {IndexOfCase{4, 0}, IndexOfCase{5, 2}, IndexOfCase{3, -1}})
        EXPECT_EQ(c.group, SharedVertexGroup::IndexOf(groups, c.vertex)) << c.vertex;
    // A null array of groups counts as having no match and does not raise.
    EXPECT_EQ(-1, SharedVertexGroup::IndexOf(GroupArray(), 0));

    // The result is a position in the first array, not a vertex: 4 shares a group with 0 and
    // stands at position 2.
    EXPECT_EQ(2, SharedVertexGroup::IndexOfGroupMember(Ints({9, 1, 4}), 0, Groups({{0, 4}, {1}})));
    // 7 and 9 are both in no group, but that does not make them a match.
    EXPECT_EQ(-1, SharedVertexGroup::IndexOfGroupMember(Ints({9, 1, 4}), 7, Groups({{0, 4}, {1}})));
    // The lookup form follows the same rule: 5 shares a group with 2 and stands at position 1.
    EXPECT_EQ(1, SharedVertexGroup::IndexOfGroupMember(std::vector<int32_t>{1, 5}, 2, SharedVertexGroup::ToLookup(groups)));

    // Vertices 5 and 2 are both in group 2, which the set holds once.
    EXPECT_EQ((IntSet{2, 0}), SharedVertexGroup::GroupIndexes(groups, {5, 4, 2}));
    // Whole groups come out in the order of the vertices asked for, so the group of 5 precedes the
    // group of 0.
    ListRef<int32_t> all = SharedVertexGroup::AllIndexesInGroups(groups, {5, 0});
    EXPECT_EQ((std::vector<int32_t>{2, 5, 0, 4}), std::vector<int32_t>(all->begin(), all->end()));
    // 2 lies in the group already covered by 5 and adds nothing. The group of 5 gives its first
    // vertex, 2, not 5 itself.
    ListRef<int32_t> firsts = SharedVertexGroup::FirstIndexOfEachGroup(groups, {5, 1, 2});
    EXPECT_EQ((std::vector<int32_t>{2, 1}), std::vector<int32_t>(firsts->begin(), firsts->end()));
    // An ungrouped vertex raises here, where IndexOf returns -1.
    EXPECT_EQ("System.Collections.Generic.KeyNotFoundException", ScriptRuntime::ScriptExceptionRaisedBy([&] { SharedVertexGroup::GroupIndexes(groups, {3}); }));

    // The argument holds group numbers this time. The enumerator yields boxed integers, so each
    // one is unboxed before it is stored.
    ScriptRuntime::IEnumerator firstOfGroups = SharedVertexGroup::FirstIndexOfGroups(groups, {2, 0})->GetEnumerator();
    std::vector<int32_t> yielded;
    while (firstOfGroups->MoveNext())
        yielded.push_back(*static_cast<int32_t*>(ScriptRuntime::Unbox(firstOfGroups->get_Current().Get())));
    EXPECT_EQ((std::vector<int32_t>{2, 0}), yielded);
}

TEST_F(MeshBuildingCoreRecordsTest, MergeAddAndRemove)
{
    GroupArray groups = Groups({{0, 4}, {1}, {2, 5}});
    // 4 and 2 pull in their whole groups, and 7, which had none, is added after them. The merged
    // group goes to the end and the untouched {1} moves to index 0, so group numbers held from
    // before are no longer valid.
    EXPECT_EQ(1, SharedVertexGroup::MergeIntoOneGroup(&groups, Ints({4, 2, 7})));
    EXPECT_EQ((Lists2{{1}, {0, 4, 2, 5, 7}}), Lists(groups));

    GroupArray before = groups;
    // One vertex has nothing to merge with, so the result is -1 and the caller's array is not even
    // replaced.
    EXPECT_EQ(-1, SharedVertexGroup::MergeIntoOneGroup(&groups, Ints({1})));
    EXPECT_EQ(before.Get(), groups.Get());

    GroupArray none;
    ArrayRef<int32_t> pair = Ints({2, 5});
    // With no groups at all, the given array itself becomes the only group's storage. It is not
    // copied, so the caller shares it from then on.
    EXPECT_EQ(0, SharedVertexGroup::MergeIntoOneGroup(&none, pair));
    EXPECT_EQ((Lists2{{2, 5}}), Lists(none));
    EXPECT_EQ(pair.Get(), (*none.Get())[0]->m_Indexes.Get());

    GroupArray three = Groups({{0}, {1}, {2}});
    // Group -1 asks for a new group at the end, and the result is its index. An existing index
    // extends that group and comes back unchanged.
    EXPECT_EQ(3, SharedVertexGroup::AddToGroup(&three, -1, 9));
    EXPECT_EQ(1, SharedVertexGroup::AddToGroup(&three, 1, Ints({7, 8})));
    EXPECT_EQ((Lists2{{0}, {1, 7, 8}, {2}, {9}}), Lists(three));

    GroupArray moving = Groups({{0, 4}, {1, 5}});
    // Vertex 5 leaves its old group and joins the end of the group that holds 0.
    SharedVertexGroup::MoveIntoGroupOf(&moving, 0, 5);
    EXPECT_EQ((Lists2{{0, 4, 5}, {1}}), Lists(moving));
    GroupArray sameGroup = Groups({{0, 4, 6}});
    // Moving within one group still removes and appends, so 4 goes behind 6.
    SharedVertexGroup::MoveIntoGroupOf(&sameGroup, 0, 4);
    EXPECT_EQ((Lists2{{0, 6, 4}}), Lists(sameGroup));

    GroupArray removing = Groups({{0, 4}, {2, 2}, {3}});
    // Both copies of 2 go, and the group they leave empty is dropped. Repeats in the list of
    // removals do no harm.
    SharedVertexGroup::RemoveIndexes(&removing, Ints({4, 2, 2}));
    EXPECT_EQ((Lists2{{0}, {3}}), Lists(removing));

    GroupArray shifting = Groups({{0, 4}, {2, 6}, {3}});
    // Each remaining vertex drops by the number of removed ones below it: with 2 and 3 gone, 4
    // becomes 2 and 6 becomes 4, while 0 stays.
    SharedVertexGroup::RemoveAndShiftIndexes(&shifting, {3, 2});
    EXPECT_EQ((Lists2{{0, 2}, {4}}), Lists(shifting));

    // Covers three kinds of emptiness: a null group at 0, a group without indexes at 1 and a group
    // with a null index array at 3.
    GroupArray withHoles = ScriptRuntime::NewArray<Ref<SharedVertexGroup>>(4);
    (*withHoles.Get())[1] = SharedVertexGroup::New(Ints({}));
    (*withHoles.Get())[2] = SharedVertexGroup::New(Ints({3}));
    (*withHoles.Get())[3] = SharedVertexGroup::New(ArrayRef<int32_t>());
    // The compacted array is returned and also written back through the pointer.
    EXPECT_EQ((Lists2{{3}}), Lists(SharedVertexGroup::RemoveEmptyGroups(&withHoles)));
    EXPECT_EQ((Lists2{{3}}), Lists(withHoles));
}

TEST_F(MeshBuildingCoreRecordsTest, MoveOfAnUngroupedVertexChangesNothing)
{
    GroupArray groups = Groups({{0, 4}, {1}});
    GroupArray before = groups;
    // The failure has to come before anything is written, so the caller keeps the same array with
    // the same contents.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { SharedVertexGroup::MoveIntoGroupOf(&groups, 0, 9); }));
    EXPECT_EQ(before.Get(), groups.Get());
    EXPECT_EQ((Lists2{{0, 4}, {1}}), Lists(groups));
    // Here neither vertex is in a group, and the array must still hold both of its groups.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { SharedVertexGroup::MoveIntoGroupOf(&groups, 9, 8); }));
    EXPECT_EQ(2, groups->Length());
}

TEST_F(MeshBuildingCoreRecordsTest, GroupFailures)
{
    // New reference arrays start out null, so this one holds a single missing group.
    GroupArray holed = ScriptRuntime::NewArray<Ref<SharedVertexGroup>>(1);
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    // A null group raises in IndexOf, although a null array does not. AddToGroup creates a group
    // only for -1: index 1 in an array of one group is out of range.
    const Case cases[] = {
        {"lookup of no groups", [] { SharedVertexGroup::ToLookup(GroupArray()); }, "System.NullReferenceException"},
        {"lookup over a null group", [&] { SharedVertexGroup::ToLookup(holed); }, "System.NullReferenceException"},
        {"index of a null group", [&] { SharedVertexGroup::IndexOf(holed, 1); }, "System.NullReferenceException"},
        {"add to a group past the end", [] {
             GroupArray groups = Groups({{0}});
             SharedVertexGroup::AddToGroup(&groups, 1, 3);
         }, "System.IndexOutOfRangeException"},
        {"item past the end", [] { SharedVertexGroup::New(Ints({1}))->get_Item(1); }, "System.IndexOutOfRangeException"},
        {"first index of an empty group", [] { SharedVertexGroup::FirstIndexOfGroups(Groups({{}, {1}}), {1, 0})->GetEnumerator()->MoveNext(); }, ""},
        {"first index of an empty group, reached", [] {
             // Groups are read one step at a time. The first step reads group 1 and succeeds; the
             // error appears when the second step reaches the empty group 0.
             ScriptRuntime::IEnumerator steps = SharedVertexGroup::FirstIndexOfGroups(Groups({{}, {1}}), {1, 0})->GetEnumerator();
             steps->MoveNext();
             steps->MoveNext();
         }, "System.IndexOutOfRangeException"},
        {"position too far to round", [] {
             // Grouping rounds positions to thousandths, so a coordinate of three million
             // overflows just as it does in the hash.
             ArrayRef<Vector3> far = ScriptRuntime::NewArray<Vector3>(1);
             (*far.Get())[0] = Vector3{0, 0, 3000000.0f};
             SharedVertexGroup::FromPositions(far);
         }, "System.OverflowException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, ScriptRuntime::ScriptExceptionRaisedBy(c.call)) << c.name;
}
} // namespace
