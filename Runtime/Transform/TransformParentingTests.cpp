/*
 * Drives Transform through changes of father and sibling order and checks the links, the poses and
 * the notifications that result. The fixture registers one recorder for three transform messages,
 * which writes to s_Events and can run a one-shot action in the middle of a SetParent; systems
 * registered with the dispatches write to s_ParentingNotified. A typical test makes its trees with
 * Make, calls RebuildHierarchy on the roots, moves something, then uses
 * ExpectStorageMatchesChildLists to compare the flat storage with the child lists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "Runtime/Transform/TransformTreeExpectations.h"

namespace
{
// Entries read "message@object" in the order of arrival, so one comparison checks the receivers
// and the sequence together.
std::vector<std::string> s_Events;
// Run by RecordMessage on the next before-parent-changed message and emptied first, so a test has
// to set it again for each move it wants to disturb.
std::function<void(Transform*)> s_BeforeParentChangedAction;
// SetUp does not clear this list; a test that reads it clears it just before the move it measures.
std::vector<std::pair<uint32_t, uint32_t>> s_ParentingNotified;  // kind, entry count

// A system is registered with a bare function address, so the number that tells one system's calls
// from another's is built in as a template argument. The numbers are labels chosen by the tests.
template<uint32_t Kind>
void ParentingRecordKind(const TransformAccess*, uint32_t count)
{
    s_ParentingNotified.push_back({Kind, count});
}

// Serves the three messages alike and finds out which one arrived by looking up the name for its
// index. The event is recorded before the action runs, so messages caused by the action come later
// in s_Events.
void RecordMessage(Object* receiver, int32_t messageIndex, const void*)
{
    auto* transform = static_cast<Transform*>(receiver);
    const std::string name = MessageDispatchTable::GetMessage(messageIndex)->name;
    s_Events.push_back(name + "@" + transform->GetGameObjectName());
    if (name == "OnBeforeTransformParentChanged" && s_BeforeParentChangedAction)
    {
        // An action usually calls SetParent, which sends this same message again. Emptying the
        // hook first keeps the action from calling itself without end, and the local copy keeps
        // the callable alive while it runs.
        std::function<void(Transform*)> action = s_BeforeParentChangedAction;
        s_BeforeParentChangedAction = nullptr;
        action(transform);
    }
}

// Holds the trees, the dispatches and the message table of one test. SetUp and TearDown bring the
// global table and type registry up and down around each test, so nothing registered here carries
// over to the next.
class TransformParentingTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterGameObjectClasses();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        MessageDispatchTable& table = GetMessageDispatchTable();
        // The order matters: the table is initialized before handlers are added, and Build comes
        // after the last handler.
        table.Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        table.RegisterHandler(Transform::GetTypeStatic(), GetBeforeTransformParentChangedMessage(), &RecordMessage, nullptr);
        table.RegisterHandler(Transform::GetTypeStatic(), GetTransformParentChangedMessage(), &RecordMessage, nullptr);
        table.RegisterHandler(Transform::GetTypeStatic(), GetTransformChildrenChangedMessage(), &RecordMessage, nullptr);
        table.Build();
        s_Events.clear();
        s_BeforeParentChangedAction = nullptr;
    }
    void TearDown() override
    {
        // The transforms go first, while the types, messages and dispatches they were made with
        // are still there. The containers are members and outlive TearDown, so they cannot be left
        // to clean up by themselves.
        DestroyTestTransforms(m_GameObjects, m_Transforms);
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        UnregisterGameObjectMessages();
        UnregisterTransformMessages();
        s_Events.clear();
        s_BeforeParentChangedAction = nullptr;
        ObjectModelTest::TearDown();
    }

    // A named game object holding one transform, built into a storage when a root.
    Transform* Make(const char* name, Transform* father = nullptr, Vector3f position = Vector3f(0, 0, 0), Vector3f scale = Vector3f(1, 1, 1))
    {
        // The pose goes into the serialized fields, so the tests call RebuildHierarchy on a root
        // after its last child is made and before they move anything.
        Transform* transform = MakeTestTransform<Transform>(m_GameObjects, m_Transforms, name, father);
        transform->SetSerializedLocalPose(position, Quaternionf(0, 0, 0, 1), scale);
        return transform;
    }

    // Members are destroyed in reverse order: m_Transforms first, then the dispatches, then the
    // game objects.
    TestGameObjects m_GameObjects;
    ScopedTransformDispatches m_Dispatches;
    TestTransforms m_Transforms;
};
} // namespace

TEST_F(TransformParentingTest, MovingWithinOneTreeRelinksTheNodesAndKeepsTheCapacity)
{
    // root -> {a -> {x -> {y, z}}, b}
    Transform* root = Make("root");
    Transform* a = Make("a", root);
    Transform* x = Make("x", a);
    Make("y", x);
    Make("z", x);
    Transform* b = Make("b", root);
    root->RebuildHierarchy();
    // Taken before the move; the same capacity afterwards shows that the storage was not enlarged
    // for a move that adds no node.
    const uint32_t capacity = root->GetHierarchyUnsynced()->capacity;

    EXPECT_TRUE(x->SetParent(b, Transform::kLocalPositionStays));
    EXPECT_EQ(b, x->GetParent());
    EXPECT_TRUE(a->GetChildrenInternal().empty());
    EXPECT_EQ(capacity, root->GetHierarchyUnsynced()->capacity);
    ExpectStorageMatchesChildLists(root);
    // The counts include the node itself: b has b, x, y and z, which makes 4, and a is left with
    // 1.
    EXPECT_EQ(4, b->GetHierarchyUnsynced()->deepChildCount[b->GetTransformAccess().index]);
    EXPECT_EQ(1, a->GetHierarchyUnsynced()->deepChildCount[a->GetTransformAccess().index]);
    // The whole moved subtree hears the before message, father before children, and only then does
    // the after message start. The children-changed message comes last, to the old father a and
    // then to the new father b.
    EXPECT_EQ((std::vector<std::string>{"OnBeforeTransformParentChanged@x", "OnBeforeTransformParentChanged@y", "OnBeforeTransformParentChanged@z",
                                        "OnTransformParentChanged@x", "OnTransformParentChanged@y", "OnTransformParentChanged@z",
                                        "OnTransformChildrenChanged@a", "OnTransformChildrenChanged@b"}),
              s_Events);
    // A root has depth 0, so b is at 1 and x at 2.
    EXPECT_EQ(2, x->GetDepth());
    EXPECT_EQ(root, x->GetRoot());
}

// Takes one subtree through three moves in a row: into another tree, out to a root, and back under
// its first father. Each move starts from the state the one before it left.
TEST_F(TransformParentingTest, MovingBetweenTreesDetachingAndJoining)
{
    Transform* left = Make("left");
    Transform* sub = Make("sub", left);
    Make("leaf", sub);
    Transform* right = Make("right");
    Make("r1", right);
    left->RebuildHierarchy();
    right->RebuildHierarchy();

    EXPECT_TRUE(sub->SetParent(right, Transform::kLocalPositionStays));
    ExpectStorageMatchesChildLists(left);
    ExpectStorageMatchesChildLists(right);
    // Slot 0 is the root of a storage. With sub and leaf gone, left counts only itself.
    EXPECT_EQ(1, left->GetHierarchyUnsynced()->deepChildCount[0]);

    // Becomes a root with a storage of its own.
    EXPECT_TRUE(sub->SetParent(nullptr, Transform::kLocalPositionStays));
    EXPECT_EQ(nullptr, sub->GetParent());
    ExpectStorageMatchesChildLists(sub);
    ExpectStorageMatchesChildLists(right);
    // right keeps its storage and sub gets another; sharing one would leave two roots in a single
    // storage.
    EXPECT_NE(right->GetHierarchyUnsynced(), sub->GetHierarchyUnsynced());
    EXPECT_EQ(sub, sub->GetRoot());

    // A root joins another tree; its old storage goes.
    EXPECT_TRUE(sub->SetParent(left, Transform::kLocalPositionStays));
    ExpectStorageMatchesChildLists(left);
    EXPECT_EQ(left, sub->GetRoot());
}

// A move inside one storage must reach only the systems that watch for a new parent, while a move
// that enlarges the destination's storage must reach those that watch the storage as well.
TEST_F(TransformParentingTest, NotificationsTellAMoveWithinATreeFromAMoveBetweenTrees)
{
    Transform* left = Make("left");
    Transform* a = Make("a", left);
    Transform* sub = Make("sub", left);
    Make("s1", sub);
    Make("s2", sub);
    Transform* right = Make("right");
    left->RebuildHierarchy();
    right->RebuildHierarchy();
    TransformHierarchyChangeDispatch& dispatch = m_Dispatches.Hierarchy();
    // Kind 4 in the recorded pairs stands for the parent system and kind 1 for the storage system.
    const TransformHierarchyChangeSystemHandle parent = dispatch.RegisterSystem("parent", kHierarchyChangeParent, &ParentingRecordKind<4>);
    const TransformHierarchyChangeSystemHandle storage = dispatch.RegisterSystem("storage", kHierarchyChangeStorage, &ParentingRecordKind<1>);
    // Follows the next links from slot 0 until -1, which visits the nodes of a tree, and signs
    // both systems up on each one. Nodes that do not move are interested too, so an entry count of
    // 3 shows that only the moved ones were reported.
    for (TransformHierarchy* h : {left->GetHierarchyUnsynced(), right->GetHierarchyUnsynced()})
        for (int32_t k = 0; k != -1; k = h->next[k])
        {
            dispatch.SetSystemInterested(*h, k, parent, true);
            dispatch.SetSystemInterested(*h, k, storage, true);
        }

    s_ParentingNotified.clear();
    const uint32_t capacity = left->GetHierarchyUnsynced()->capacity;
    EXPECT_TRUE(sub->SetParent(a, Transform::kLocalPositionStays));
    EXPECT_EQ(capacity, left->GetHierarchyUnsynced()->capacity);
    // One call with three entries, for sub, s1 and s2, and none from the storage system.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{4, 3}}), s_ParentingNotified);

    s_ParentingNotified.clear();
    // right has one node and takes in three, so it needs 4 slots and the expected capacity is 8.
    EXPECT_TRUE(sub->SetParent(right, Transform::kLocalPositionStays));
    ExpectStorageMatchesChildLists(left);
    ExpectStorageMatchesChildLists(right);
    // The destination grows to twice what it needs; the storage change is told too.
    EXPECT_EQ(8u, right->GetHierarchyUnsynced()->capacity);
    bool movedAcross = false;
    // Looks for the wanted pair instead of comparing the whole list, because the storage system
    // adds calls of its own and their number and order are not what is tested.
    for (const auto& [kind, count] : s_ParentingNotified)
        movedAcross = movedAcross || (kind == 4 && count == 3);
    EXPECT_TRUE(movedAcross);
    bool storageTold = false;
    for (const auto& [kind, count] : s_ParentingNotified)
        storageTold = storageTold || kind == 1;
    EXPECT_TRUE(storageTold);
}

TEST_F(TransformParentingTest, AMovedSubtreeKeepsEveryInterestOfItsNodesAndTellsTheirSystems)
{
    // Interests of each kind the dispatches keep per node: one a system set on the node,
    // one tied to the transform's type, and one of the transform-change dispatch; and the
    // component the change dispatch keeps for a system on each node (here the node's own
    // transform), which must stay with its node and pass to no other.
    struct Case
    {
        // Appended to each failure message, since the cases share one loop body.
        const char* move;
        // Performs the move. All cases get the same three transforms and use the ones they need.
        std::function<bool(Transform* sub, Transform* sibling, Transform* otherRoot)> apply;
    };
    const Case cases[] = {
        {"within its tree", [](Transform* sub, Transform* sibling, Transform*) { return sub->SetParent(sibling, Transform::kLocalPositionStays); }},
        {"into another tree that grows", [](Transform* sub, Transform*, Transform* otherRoot) { return sub->SetParent(otherRoot, Transform::kLocalPositionStays); }},
        {"to a root of its own", [](Transform* sub, Transform*, Transform*) { return sub->SetParent(nullptr, Transform::kLocalPositionStays); }},
    };
    TransformHierarchyChangeDispatch& hierarchy = m_Dispatches.Hierarchy();
    TransformChangeDispatch& changes = m_Dispatches.Changes();
    // The two hierarchy systems watch the same kind of change and differ in how a node becomes
    // interested: this one is switched on node by node below, the next one is tied to the type and
    // the test never switches it on.
    const TransformHierarchyChangeSystemHandle set = hierarchy.RegisterSystem("set on the node", kHierarchyChangeParent, &ParentingRecordKind<1>);
    const TransformHierarchyChangeSystemHandle typed =
        hierarchy.RegisterSystemForType("tied to the type", Transform::GetTypeStatic(), kHierarchyChangeParent, &ParentingRecordKind<2>);
    const TransformChangeSystemHandle moves = changes.RegisterSystem("moves", 1u << kTransformChangePosition);
    // Each case builds new trees under the same names. Those of earlier cases stay alive until
    // TearDown, but their nodes must not show up in the counts.
    for (const Case& c : cases)
    {
        Transform* left = Make("left");
        Transform* sibling = Make("a", left);
        Transform* sub = Make("sub", left);
        Transform* s1 = Make("s1", sub);
        Transform* s2 = Make("s2", sub);
        Transform* right = Make("right");
        left->RebuildHierarchy();
        right->RebuildHierarchy();
        for (Transform* node : {sub, s1, s2})
        {
            // Valid only until the move. A node may then sit in another storage or slot, so the
            // checks below ask for the access again.
            const TransformAccess access = node->GetTransformAccess();
            hierarchy.SetSystemInterested(*access.hierarchy, access.index, set, true);
            changes.SetSystemInterested(*access.hierarchy, access.index, moves, true);
            // The node is stored as its own kept component, so an entry that ends up in another
            // node's slot shows at once.
            changes.SetKeptComponent(*access.hierarchy, access.index, node);
        }
        s_ParentingNotified.clear();
        ASSERT_TRUE(c.apply(sub, sibling, right)) << c.move;
        // Each hierarchy system is called once with three entries. The typed system is interested
        // in left, sibling and right as well, yet these are not reported because their father did
        // not change.
        EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{1, 3}, {2, 3}}), s_ParentingNotified) << c.move;
        for (Transform* node : {sub, s1, s2})
        {
            const TransformAccess access = node->GetTransformAccess();
            EXPECT_TRUE(hierarchy.IsSystemInterested(*access.hierarchy, access.index, set)) << c.move << ", " << node->GetGameObjectName();
            EXPECT_TRUE(hierarchy.IsSystemInterested(*access.hierarchy, access.index, typed)) << c.move << ", " << node->GetGameObjectName();
            EXPECT_TRUE(changes.IsSystemInterested(*access.hierarchy, access.index, moves)) << c.move << ", " << node->GetGameObjectName();
            EXPECT_EQ(TransformChangeDispatch::GetKeptComponent(access), node) << c.move << ", " << node->GetGameObjectName();
        }
        // The nodes that stayed never had a kept component, so anything found here was left behind
        // or handed to the wrong slot by the move.
        for (Transform* node : {left, sibling, right})
            EXPECT_EQ(TransformChangeDispatch::GetKeptComponent(node->GetTransformAccess()), nullptr) << c.move << ", " << node->GetGameObjectName();
    }
}

// Puts two equal transforms under a parent scaled by 2 and compares the two modes of
// SetParentKeepingWorldPose.
TEST_F(TransformParentingTest, KeepingTheWorldPoseOrTheLocalPose)
{
    Transform* parent = Make("parent", nullptr, Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    Transform* kept = Make("kept", nullptr, Vector3f(1, 0, 0));
    Transform* local = Make("local", nullptr, Vector3f(1, 0, 0));
    parent->RebuildHierarchy();
    kept->RebuildHierarchy();
    local->RebuildHierarchy();

    EXPECT_TRUE(kept->SetParentKeepingWorldPose(parent, true));
    // The world position 1 under a scale of 2 becomes the local position 0.5, and the scale 1
    // becomes 0.5, so that the product with the parent gives back the old world values.
    EXPECT_TRUE(CompareApproximately(Vector3f(0.5f, 0, 0), kept->GetLocalPosition(), 1e-6f));
    EXPECT_TRUE(CompareApproximately(Vector3f(0.5f, 0.5f, 0.5f), kept->GetLocalScale(), 1e-6f));
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 0, 0), kept->GetPosition(), 1e-6f));

    EXPECT_TRUE(local->SetParentKeepingWorldPose(parent, false));
    // The tolerance is 0 because the local value must not be recomputed. The world position then
    // becomes 2 * 1 = 2.
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 0, 0), local->GetLocalPosition(), 0));
    EXPECT_TRUE(CompareApproximately(Vector3f(2, 0, 0), local->GetPosition(), 1e-6f));
}

// Checks that a move which is refused or has nothing to do sends no message and changes no link,
// and which of the refusals are logged.
TEST_F(TransformParentingTest, RefusalsAndNoOps)
{
    Transform* a = Make("A");
    Transform* b = Make("B", a);
    Transform* c = Make("C");
    a->RebuildHierarchy();
    c->RebuildHierarchy();

    // Same father: true, no message.
    EXPECT_TRUE(b->SetParent(a));
    EXPECT_TRUE(s_Events.empty());

    // Under its own child: refused silently.
    {
        LogCapture log;
        EXPECT_FALSE(a->SetParent(b));
        EXPECT_TRUE(log.Records().empty());
    }
    // Still empty, so the refusal comes before the first broadcast.
    EXPECT_TRUE(s_Events.empty());
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_EQ(a, b->GetParent());

    // Game objects being destroyed: logged refusals, nothing moves.
    c->GetGameObject()->WillDestroyGameObject();
    {
        // Both directions are tried with C being destroyed, first as the new parent and then as
        // the one to move. Each has its own text, so a count of 1 also shows that the other check
        // did not answer.
        LogCapture log;
        EXPECT_FALSE(b->SetParent(c));
        EXPECT_EQ(1, log.Count("Cannot set the parent of the GameObject 'B' while its new parent 'C' is being destroyed"));
        EXPECT_FALSE(c->SetParent(a));
        EXPECT_EQ(1, log.Count("Cannot set the parent of the GameObject 'C' while it is being destroyed."));
    }
    EXPECT_TRUE(s_Events.empty());
    EXPECT_EQ(a, b->GetParent());
    EXPECT_EQ(nullptr, c->GetParent());
    ExpectStorageMatchesChildLists(a);
}

// The before message is sent while the tree can still be changed by a handler, so SetParent cannot
// rely on the father it saw before the broadcast. Both parts let the handler move the same
// transform first.
TEST_F(TransformParentingTest, AHandlerThatReparentsOrDetachesBeforeTheMoveLeavesTheTreesSound)
{
    Transform* root = Make("root");
    Transform* a = Make("a", root);
    Transform* b = Make("b", root);
    Transform* moving = Make("moving", a);
    root->RebuildHierarchy();

    // The handler moves the transform under b itself: the outer call finds it there.
    s_BeforeParentChangedAction = [&](Transform* t) { t->SetParent(b, Transform::kLocalPositionStays); };
    EXPECT_TRUE(moving->SetParent(b, Transform::kLocalPositionStays));
    EXPECT_EQ(b, moving->GetParent());
    // A count of 1 shows that the outer call did not enter the child a second time.
    EXPECT_EQ(1u, b->GetChildCount());
    ExpectStorageMatchesChildLists(root);

    // The handler makes it a root: the outer call moves it from there.
    s_BeforeParentChangedAction = [&](Transform* t) { t->SetParent(nullptr, Transform::kLocalPositionStays); };
    // The nested call has given the transform a storage of its own, so the outer call now moves it
    // between storages, although it started as a move within one tree.
    EXPECT_TRUE(moving->SetParent(a, Transform::kLocalPositionStays));
    EXPECT_EQ(a, moving->GetParent());
    EXPECT_EQ(0u, b->GetChildCount());
    ExpectStorageMatchesChildLists(root);
}

TEST_F(TransformParentingTest, SiblingOrder)
{
    Transform* root = Make("root");
    Transform* first = Make("first", root);
    // Gives first a subtree of two nodes, so that reordering has to carry more than a single slot
    // along.
    Make("inner", first);
    Transform* second = Make("second", root);
    Transform* third = Make("third", root);
    root->RebuildHierarchy();

    // The cases build on one another, starting from first, second, third. A negative index and one
    // past the end both mean the last place, so -1 and 100 give the same order. Index 1 is the
    // place after the move: taking first out of second, third, first and putting it at 1 gives
    // second, first, third.
    const struct
    {
        int index;
        std::vector<Transform*> order;
    } cases[] = {
        {-1, {second, third, first}},
        {0, {first, second, third}},
        {100, {second, third, first}},
        {1, {second, first, third}},
    };
    for (const auto& c : cases)
    {
        first->SetSiblingIndex(c.index);
        std::vector<Transform*> order(root->GetChildrenInternal().begin(), root->GetChildrenInternal().end());
        EXPECT_EQ(c.order, order) << c.index;
        ExpectStorageMatchesChildLists(root);
    }
    EXPECT_EQ(1, first->GetSiblingIndex());
    // A root has no siblings and reports 0.
    EXPECT_EQ(0, root->GetSiblingIndex());
    EXPECT_EQ(first, root->GetChild(1));
    EXPECT_EQ(nullptr, root->GetChild(3));
    EXPECT_EQ(nullptr, root->GetChild(-1));
    // A transform that is not in the list gives the end iterator, not an error.
    EXPECT_EQ(root->GetChildrenInternal().end(), root->FindChildEntry(root));
    EXPECT_TRUE(first->IsChildOf(root));
    // IsChildOf means "in the subtree of": it counts the transform itself and accepts any depth,
    // and a null parent gives false.
    EXPECT_TRUE(first->IsChildOf(first));
    EXPECT_FALSE(root->IsChildOf(first));
    EXPECT_FALSE(root->IsChildOf(nullptr));
}

// Two children share the name "twin", and only the second has a child, which separates taking the
// first match from searching on.
TEST_F(TransformParentingTest, PathLookupsAndPaths)
{
    Transform* root = Make("root");
    Transform* twinA = Make("twin", root);
    Transform* twinB = Make("twin", root);
    Transform* deep = Make("deep", twinB);
    Transform* other = Make("other", root);
    root->RebuildHierarchy();

    // "twin" gives the first match, twinA. "twin/deep" succeeds although twinA has no such child,
    // so the search goes back and tries twinB. "tw" fails because a part of a name does not match,
    // a trailing slash is ignored, and ".." above the root gives null.
    const struct
    {
        Transform* from;
        const char* path;
        Transform* expected;
    } cases[] = {
        {deep, "", deep},
        {deep, "..", twinB},
        {root, "..", nullptr},
        {root, "../x", nullptr},
        {deep, "../..", root},
        {twinA, "../other", other},
        {root, "twin", twinA},
        {root, "twin/deep", deep},
        {root, "twin/missing", nullptr},
        {root, "tw", nullptr},
        {root, "other/", other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Transform::FindRelativeTransformWithPath(c.from, c.path, false)) << c.path;
    (void)twinA;

    // The given root's own name is left out of the path; with a null root the path starts at the
    // topmost transform. A transform relative to itself gives an empty path, which the first
    // lookup above resolves back to the start.
    EXPECT_EQ("twin/deep", Transform::CalculateTransformPath(deep, root));
    EXPECT_EQ("root/twin/deep", Transform::CalculateTransformPath(deep, nullptr));
    EXPECT_EQ("", Transform::CalculateTransformPath(deep, deep));
}

// The children become roots, so the father's offset has to move into their own positions: 5 + 1 =
// 6 for a and 5 + 2 = 7 for b. Each then needs a storage of its own that matches its child list.
TEST_F(TransformParentingTest, DetachChildrenKeepsTheirWorldPositions)
{
    Transform* root = Make("root", nullptr, Vector3f(5, 0, 0));
    Transform* a = Make("a", root, Vector3f(1, 0, 0));
    Transform* b = Make("b", root, Vector3f(2, 0, 0));
    root->RebuildHierarchy();
    root->DetachChildren();
    EXPECT_EQ(0u, root->GetChildCount());
    EXPECT_TRUE(CompareApproximately(Vector3f(6, 0, 0), a->GetPosition(), 1e-6f));
    EXPECT_TRUE(CompareApproximately(Vector3f(7, 0, 0), b->GetPosition(), 1e-6f));
    ExpectStorageMatchesChildLists(a);
    ExpectStorageMatchesChildLists(b);
    ExpectStorageMatchesChildLists(root);
}
