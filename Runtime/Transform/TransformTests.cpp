/*
 * Exercises Transform together with TransformHierarchy, the storage that keeps a tree's poses and
 * links in numbered slots. Tests link bare transforms with Make, let RebuildHierarchy or another
 * call build the storage, and then inspect slots, links and poses directly. Callbacks of
 * hierarchy-change systems append to the shared s_Notified, which is cleared before a step whose
 * notifications are counted. Several tests clear, grow or split a storage and check that poses,
 * interests and pending changes stay with the right transform.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformAccessArray.h"
#include "Runtime/Transform/TransformClearedNodes.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// One callback call: the kind its function was instantiated for and a copy of the entries, which
// stays readable after the callback has returned.
struct Notified
{
    uint32_t kind;
    std::vector<TransformAccess> entries;
};
std::vector<Notified> s_Notified;

// The callback is not told which kind of change it reports, so the template parameter carries it.
// Each instantiation is a plain function of its own that can be registered.
template<uint32_t Kind>
void RecordKind(const TransformAccess* accesses, uint32_t count)
{
    s_Notified.push_back(Notified{Kind, std::vector<TransformAccess>(accesses, accesses + count)});
}

// The object model with the game object and Transform classes registered and
// initialised, so that the has-changed system is tied to the Transform type.
class TransformTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterGameObjectClasses();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The table must be initialised before the class callbacks run, because the Transform
        // initialiser registers its handlers in it. Build comes after them, when the handlers are
        // in place.
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Build();
        s_Notified.clear();
        TransformAccessArrayRegistry::InitializeClass();
    }
    void TearDown() override
    {
        // Roots first: their storages go with them.
        for (auto& transform : m_Transforms)
            if (transform->GetParent() == nullptr)
                transform->CleanupBeforeDestroy();
        m_Transforms.clear();
        // The registries, classes and messages go only after the last transform has been freed, so
        // a transform being destroyed still finds them.
        TransformAccessArrayRegistry::CleanupClass();
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        UnregisterGameObjectMessages();
        UnregisterTransformMessages();
        s_Notified.clear();
        ObjectModelTest::TearDown();
    }

    // Links father and child on both sides but builds no storage, so a test must do that before it
    // asks for slots. The ID is twice the length of the list: the third transform gets 6. Erasing
    // transforms and making new ones in the same test therefore hands out IDs again.
    Transform* Make(Transform* father = nullptr, Vector3f position = Vector3f(0, 0, 0))
    {
        m_Transforms.push_back(std::make_unique<Transform>(kMemTransform, 0));
        Transform* transform = m_Transforms.back().get();
        transform->ResetToDefaults();
        transform->SetSerializedLocalPose(position, Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
        transform->SetInstanceID(static_cast<int32_t>(m_Transforms.size()) * 2);
        if (father != nullptr)
        {
            transform->SetParentInternal(father);
            father->GetChildrenInternal().push_back(transform);
        }
        return transform;
    }

    // Registers a hierarchy-change system interested in every node of the tree.
    template<uint32_t Kind>
    void Listen(Transform* root)
    {
        TransformHierarchyChangeSystemHandle system = m_Dispatches.Hierarchy().RegisterSystem("listener", Kind, &RecordKind<Kind>);
        // The tree must have its storage already. Nodes that join it after this walk are not
        // watched.
        TransformHierarchy* h = root->GetHierarchyUnsynced();
        for (int32_t k = 0; k != -1; k = h->next[k])
            m_Dispatches.Hierarchy().SetSystemInterested(*h, k, system, true);
    }

    // Declared before the transforms, so the dispatches are destroyed after them.
    ScopedTransformDispatches m_Dispatches;
    std::vector<std::unique_ptr<Transform>> m_Transforms;
};

TEST_F(TransformTest, RebuildingPlacesTheTreeInDepthFirstSlots)
{
    Transform* single = Make();
    single->RebuildHierarchy();
    TransformHierarchy* one = single->GetHierarchyUnsynced();
    ASSERT_NE(nullptr, one);
    // A lone transform gets a storage of exactly one slot, which leaves nothing for the free list:
    // firstFree is -1.
    EXPECT_EQ(1u, one->capacity);
    EXPECT_EQ(-1, one->parentIndex[0]);
    EXPECT_EQ(1, one->deepChildCount[0]);
    EXPECT_EQ(-1, one->next[0]);
    EXPECT_EQ(-1, one->firstFree);

    // root -> {a -> {c}, b}
    Transform* root = Make();
    Transform* a = Make(root, Vector3f(1, 0, 0));
    Transform* b = Make(root, Vector3f(2, 0, 0));
    Transform* c = Make(a, Vector3f(3, 0, 0));
    // The call is made on the deepest node, yet the storage is built for the whole tree and found
    // through the root.
    c->RebuildHierarchy();
    TransformHierarchy* h = root->GetHierarchyUnsynced();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), WalkNext(*h, 0));
    // Depth-first order puts c, the child of a, ahead of b, although b was made first.
    Transform* const expected[] = {root, a, c, b};
    const int parents[] = {-1, 0, 1, 0};
    // The count includes the node itself: the root has 4, a has 2 with its child, and the leaves
    // have 1.
    const int deep[] = {4, 2, 1, 1};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(expected[k], h->transforms[k]);
        EXPECT_EQ(h, expected[k]->GetHierarchyUnsynced());
        EXPECT_EQ(static_cast<uint32_t>(k), expected[k]->GetTransformAccess().index);
        EXPECT_EQ(parents[k], h->parentIndex[k]);
        EXPECT_EQ(deep[k], h->deepChildCount[k]);
    }
    EXPECT_EQ(3.0f, h->localTRS[2].position[0]);
    // In this gapless layout the last descendant is the slot plus the count minus one: for a that
    // is 1 + 2 - 1 = 2. A leaf such as b is its own last descendant.
    EXPECT_EQ(2, a->GetLastDescendantIndex());
    EXPECT_EQ(3, root->GetLastDescendantIndex());
    EXPECT_EQ(3, b->GetLastDescendantIndex());
}

// A transform read anew from a stream may lose its father while its old tree's storage
// still holds it. Rebuilt, its subtree moves to a storage of its own and leaves the old one:
// the old tree's walks then reach only the old tree, whether the moved transforms live on
// (the old tree cleared must leave their storage and pose alone) or are gone (a read of a
// freed transform fails the test under the address sanitizer).
TEST_F(TransformTest, ARootRebuiltOutOfAnotherTreesStorageLeavesIt)
{
    const struct
    {
        const char* name;
        bool movedDestroyed;
    } cases[] = {
        {"moved subtree lives on", false},
        {"moved subtree destroyed", true},
    };
    for (const auto& c : cases)
    {
        // root -> {a -> {x}, b}; a's father is then read as none.
        Transform* root = Make();
        Transform* a = Make(root, Vector3f(1, 0, 0));
        Transform* b = Make(root, Vector3f(2, 0, 0));
        Transform* x = Make(a, Vector3f(3, 0, 0));
        root->RebuildHierarchy();
        TransformHierarchy* old = root->GetHierarchyUnsynced();
        // Only the objects' links change here, on both sides. The old storage still lists a and x,
        // which is the state the rebuild has to sort out.
        a->SetParentInternal(nullptr);
        std::vector<Transform*> rootChildren{b};
        root->GetChildrenInternal().assign(rootChildren.begin(), rootChildren.end());
        a->RebuildHierarchy();
        TransformHierarchy* own = a->GetHierarchyUnsynced();
        ASSERT_NE(old, own) << c.name;
        EXPECT_EQ(own, x->GetHierarchyUnsynced()) << c.name;
        EXPECT_EQ(old, root->GetHierarchyUnsynced()) << c.name;
        // b's slot is asked for and not written as a number, since the test does not depend on
        // whether b stays where it was.
        EXPECT_EQ((std::vector<int>{0, static_cast<int>(b->GetTransformAccess().index)}), WalkNext(*old, 0)) << c.name;
        // Root and b are left. A count still holding the moved pair would be 4.
        EXPECT_EQ(2, old->deepChildCount[0]) << c.name;
        if (c.movedDestroyed)
        {
            // a is now the root of its own storage, so its cleanup takes that storage along before
            // a and x are freed.
            a->CleanupBeforeDestroy();
            std::erase_if(m_Transforms, [&](const std::unique_ptr<Transform>& t) { return t.get() == a || t.get() == x; });
        }
        // Clearing visits the nodes of the old storage, so a leftover entry for a or x would be
        // followed here.
        root->ClearHierarchy();
        EXPECT_EQ(nullptr, b->GetHierarchyUnsynced()) << c.name;
        if (!c.movedDestroyed)
        {
            EXPECT_EQ(own, a->GetHierarchyUnsynced()) << c.name;
            EXPECT_EQ(own, x->GetHierarchyUnsynced()) << c.name;
            // x still reads its own pose from the new storage, so clearing the old tree did not
            // touch it.
            EXPECT_EQ(3.0f, x->GetLocalPosition().x) << c.name;
        }
    }
}

// The component a node keeps for a system's sync stays with the node when its storage is
// built again: of its whole tree, or of its subtree taken out of another tree's storage.
TEST_F(TransformTest, AKeptComponentFollowsItsNodeIntoARebuiltStorage)
{
    const struct
    {
        const char* name;
        bool outOfAnotherTree;
    } cases[] = {
        {"the whole tree rebuilt", false},
        {"its subtree rebuilt out of another tree's storage", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // root -> {a -> {x}, b}
        Transform* root = Make();
        Transform* a = Make(root, Vector3f(1, 0, 0));
        Make(root, Vector3f(2, 0, 0));
        Transform* x = Make(a, Vector3f(3, 0, 0));
        root->RebuildHierarchy();
        Nuvro::Component keptOnA(kMemBaseObject, 0);
        Nuvro::Component keptOnX(kMemBaseObject, 0);
        TransformChangeDispatch& changes = m_Dispatches.Changes();
        // Two nodes at different depths get different components, so a mix-up between slots during
        // the rebuild would be seen.
        changes.SetKeptComponent(*a->GetHierarchyUnsynced(), a->GetTransformAccess().index, &keptOnA);
        changes.SetKeptComponent(*x->GetHierarchyUnsynced(), x->GetTransformAccess().index, &keptOnX);
        if (c.outOfAnotherTree)
        {
            a->SetParentInternal(nullptr);
            // a was linked first, so it is the first entry of the root's list.
            root->GetChildrenInternal().erase(root->GetChildrenInternal().begin());
            a->RebuildHierarchy();
            ASSERT_NE(root->GetHierarchyUnsynced(), a->GetHierarchyUnsynced());
        }
        else
            root->RebuildHierarchy();
        EXPECT_EQ(TransformChangeDispatch::GetKeptComponent(a->GetTransformAccess()), &keptOnA);
        EXPECT_EQ(TransformChangeDispatch::GetKeptComponent(x->GetTransformAccess()), &keptOnX);
        // The root was given no component and must not pick one up from its descendants.
        EXPECT_EQ(TransformChangeDispatch::GetKeptComponent(root->GetTransformAccess()), nullptr);
        // The kept components are locals of this pass, so the storages that hold their addresses
        // are cleared before they go out of scope.
        a->ClearHierarchy();
        root->ClearHierarchy();
    }
}

TEST_F(TransformTest, ComponentsOfRegisteredTypesAddTheirInterests)
{
    Transform* transform = Make();
    transform->RebuildHierarchy();
    TransformChangeSystemHandle changes = m_Dispatches.Changes().RegisterSystemForType("components", Nuvro::Component::GetTypeStatic(), 1);
    TransformHierarchyChangeSystemHandle hierarchy =
        m_Dispatches.Hierarchy().RegisterSystemForType("components", Nuvro::Component::GetTypeStatic(), kHierarchyChangeParent, &RecordKind<4>);
    TransformHierarchy* h = transform->GetHierarchyUnsynced();
    // Registering a system for a type does not by itself mark this node, which has no component of
    // that type yet.
    EXPECT_FALSE(m_Dispatches.Changes().IsSystemInterested(*h, 0, changes));

    Nuvro::Component component(kMemBaseObject, 0);
    // The call is made directly, as the handler for the added-component message would make it.
    // Both dispatches must then show the interest on the node.
    transform->OnComponentAdded(&component);
    EXPECT_TRUE(m_Dispatches.Changes().IsSystemInterested(*h, 0, changes));
    EXPECT_TRUE(m_Dispatches.Hierarchy().IsSystemInterested(*h, 0, hierarchy));
    // These hold because of SetUp: registration created the messages, and the Transform
    // initialiser installed the hierarchy access table.
    EXPECT_TRUE(TransformMessagesDefined());
    EXPECT_STREQ("OnTransformChildrenChanged", GetTransformChildrenChangedMessage().name);
    EXPECT_EQ(Transform::GetTypeStatic(), GetGameObjectHierarchyAccess().transformType);
}

TEST_F(TransformTest, HasChangedHoldsFromLoadingUntilClearedAndReturnsWithAncestorMoves)
{
    Transform* root = Make();
    Transform* child = Make(root);
    root->RebuildHierarchy();
    // Freshly built nodes count as changed until the flag is cleared, so the child's flag is
    // lowered before the move below.
    EXPECT_TRUE(root->GetHasChanged());
    EXPECT_TRUE(child->GetHasChanged());
    child->SetHasChanged(false);
    EXPECT_FALSE(child->GetHasChanged());

    TransformHierarchy* h = root->GetHierarchyUnsynced();
    const float moved[3] = {0, 5, 0};
    EXPECT_TRUE(TransformHierarchy::WriteLocalPosition(*h, 0, moved));
    // The pose was written straight into the storage, so the change is queued by hand. The child's
    // own local pose is untouched; it is flagged because its ancestor moved.
    root->QueueChanges();
    EXPECT_TRUE(child->GetHasChanged());
    // The has-changed bit alone queues nothing.
    EXPECT_TRUE(m_Dispatches.Changes().GetQueue().empty());
}

TEST_F(TransformTest, LoadingWritesTheSerializedPoseOnlyInTheDefaultMode)
{
    Transform* root = Make();
    Transform* child = Make(root, Vector3f(1, 2, 3));
    TransformChangeSystemHandle system = m_Dispatches.Changes().RegisterSystem("moves", 1u << kTransformChangePosition);
    // There is no storage yet, so this load builds one from the serialized pose. The child lands
    // in slot 1, behind the root.
    child->OnLoaded(1);
    TransformHierarchy* h = child->GetHierarchyUnsynced();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(2.0f, h->localTRS[1].position[1]);
    // Interest is set only after the first load, so the queue checks below concern the later loads
    // alone.
    m_Dispatches.Changes().SetSystemInterested(*h, 1, system, true);

    child->SetSerializedLocalPose(Vector3f(9, 9, 9), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    // Now that a storage exists, mode 2 leaves the node's y at 2 although the serialized y is 9,
    // and it queues nothing.
    child->OnLoaded(2);
    EXPECT_EQ(2.0f, h->localTRS[1].position[1]);
    EXPECT_TRUE(m_Dispatches.Changes().GetQueue().empty());

    // Mode 0 copies the serialized pose into the node and reports this to the watching system as a
    // change of position.
    child->OnLoaded(0);
    EXPECT_EQ(9.0f, h->localTRS[1].position[1]);
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    EXPECT_EQ(1u, m_Dispatches.Changes().GetChangedTransforms(system, changed));
    EXPECT_EQ((TransformAccess{h, 1}), changed[0]);
}

TEST_F(TransformTest, StreamFormLeavesTheLinksOutWhenCopyingIntoAClone)
{
    Transform* root = Make();
    Transform* child = Make(root, Vector3f(1, 2, 3));
    root->RebuildHierarchy();
    const float moved[3] = {4, 5, 6};
    // The move goes into the storage only; the serialized position is still (1, 2, 3). The stream
    // must therefore show 4, 5, 6 to prove that it was written from the node.
    TransformHierarchy::WriteLocalPosition(*child->GetHierarchyUnsynced(), 1, moved);

    StreamWriteTransfer skip(kTransferSkipComponents);
    child->WriteToStream(skip);
    skip.Complete();
    const std::vector<unsigned char> clone = skip.GetData();
    // The short form is the pose alone: 4 floats of rotation, 3 of position and 3 of scale, which
    // is 10 * 4 = 40 bytes.
    ASSERT_EQ(40u, clone.size());
    float values[10];
    std::memcpy(values, clone.data(), sizeof(values));
    // The stream order is rotation, position, scale: the identity rotation, the moved position,
    // then unit scale.
    const float expected[10] = {0, 0, 0, 1, 4, 5, 6, 1, 1, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], values[i]) << i;

    // Reading it keeps the links and writes the pose into the node.
    Transform* other = Make();
    Transform* otherChild = Make(other);
    other->RebuildHierarchy();
    StreamReadTransfer read(clone.data(), clone.size(), kTransferSkipComponents);
    other->ReadFromStream(read);
    EXPECT_FALSE(read.HasFailed());
    EXPECT_EQ(nullptr, other->GetParent());
    ASSERT_EQ(1u, other->GetChildrenInternal().size());
    EXPECT_EQ(otherChild, other->GetChildrenInternal()[0]);
    EXPECT_EQ(5.0f, other->GetHierarchyUnsynced()->localTRS[0].position[1]);

    // The full form carries the component, the children and the father; references to
    // objects that cannot be found read as empty.
    StreamWriteTransfer full(0);
    root->WriteToStream(full);
    full.Complete();
    const std::vector<unsigned char> bytes = full.GetData();
    // The component part takes 12 bytes and the pose 40, so the child count starts at offset 52.
    // After its 4 bytes follow one child reference and the father, 12 bytes each, which makes 80
    // in total.
    EXPECT_EQ(12u + 40u + 4u + 12u + 12u, bytes.size());
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + 52, sizeof(count));
    EXPECT_EQ(1, count);
    Transform* fresh = Make();
    StreamReadTransfer readFull(bytes.data(), bytes.size(), 0);
    fresh->ReadFromStream(readFull);
    EXPECT_FALSE(readFull.HasFailed());
    ASSERT_EQ(1u, fresh->GetChildrenInternal().size());
    // The unresolved child stays in the list as a null entry, so the list keeps the length given
    // in the stream.
    EXPECT_EQ(nullptr, fresh->GetChildrenInternal()[0]);
    fresh->GetChildrenInternal().clear();

    // A child count larger than the stream is refused without reading on.
    std::vector<unsigned char> damaged = bytes;
    // At 12 bytes a reference this count would need more than 25 billion bytes, while the whole
    // stream has 80.
    const int32_t huge = 0x7FFFFFFF;
    std::memcpy(damaged.data() + 52, &huge, sizeof(huge));
    // A known entry is put in the list first. Finding it unchanged shows that the refused read
    // neither cleared nor resized the list.
    fresh->GetChildrenInternal().push_back(otherChild);
    StreamReadTransfer readDamaged(damaged.data(), damaged.size(), 0);
    fresh->ReadFromStream(readDamaged);
    ASSERT_EQ(1u, fresh->GetChildrenInternal().size());
    EXPECT_EQ(otherChild, fresh->GetChildrenInternal()[0]);
    // otherChild belongs to another father, so the borrowed link is removed before TearDown.
    fresh->GetChildrenInternal().clear();
}

TEST_F(TransformTest, ConsistencyRepairsThePose)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A rotation close enough to unit length is kept to the last bit, as the 1.000001 row shows.
    // Others are divided by their length: (0, 0, 3, 4) has length 5 and becomes (0, 0, 0.6, 0.8).
    // A zero length or a value that is not finite leaves no direction to keep, so the identity
    // takes its place.
    struct Case
    {
        Quaternionf rotation;
        Quaternionf expected;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{0, 0, 0, 1.000001f}, {0, 0, 0, 1.000001f}},
        {{0, 0, 3, 4}, {0, 0, 0.6f, 0.8f}},
        {{nan, 0, 0, inf}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        Transform transform(kMemTransform, 0);
        // Position and scale are repaired one component at a time: the position (nan, 1, inf)
        // becomes (0, 1, 0), and the scale's infinite x becomes 0.
        transform.SetSerializedLocalPose(Vector3f(nan, 1, inf), c.rotation, Vector3f(-inf, 2, 3));
        transform.CheckConsistency();
        const Quaternionf& q = transform.GetSerializedLocalRotation();
        EXPECT_FLOAT_EQ(c.expected.x, q.x);
        EXPECT_FLOAT_EQ(c.expected.y, q.y);
        EXPECT_FLOAT_EQ(c.expected.z, q.z);
        // Compared exactly, unlike x, y and z, so that the row within the tolerance cannot pass
        // after being normalised.
        EXPECT_EQ(c.expected.w, q.w);
        EXPECT_EQ(0.0f, transform.GetSerializedLocalPosition().x);
        EXPECT_EQ(1.0f, transform.GetSerializedLocalPosition().y);
        EXPECT_EQ(0.0f, transform.GetSerializedLocalPosition().z);
        EXPECT_EQ(0.0f, transform.GetSerializedLocalScale().x);
    }
}

TEST_F(TransformTest, ConsistencyRepairsTheChildrenList)
{
    Transform* parent = Make();
    Transform* other = Make();
    Transform* a = Make(parent);
    Transform* b = Make(other);
    dynamic_array<Transform*>& children = parent->GetChildrenInternal();
    children.clear();
    // The list holds one good link to a, an empty entry, a second link to a, and b, whose father
    // is another transform.
    children.push_back(a);
    children.push_back(nullptr);
    children.push_back(a);
    children.push_back(b);

    // Capturing begins only now, so the records are those of the check itself.
    LogCapture capture;
    parent->CheckConsistency();
    ASSERT_EQ(1u, children.size());
    EXPECT_EQ(a, children[0]);
    ASSERT_EQ(3u, capture.Records().size());
    // Records do not follow the order of the list: the duplicate is reported before the empty
    // entry that stands ahead of it. A record names the child concerned, except for the empty
    // entry, where only the parent can be named.
    EXPECT_EQ("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent", capture.Records()[0].message);
    EXPECT_EQ(a->GetInstanceID(), capture.Records()[0].instanceID);
    EXPECT_EQ("CheckConsistency: Transform child can't be loaded", capture.Records()[1].message);
    EXPECT_EQ(parent->GetInstanceID(), capture.Records()[1].instanceID);
    EXPECT_EQ("CheckConsistency: Transform child has another parent", capture.Records()[2].message);
    EXPECT_EQ(b->GetInstanceID(), capture.Records()[2].instanceID);

    // A child that names its father but is missing from the list adds itself.
    Transform* missing = Make();
    missing->SetParentInternal(parent);
    // Here the child's father link decides: the child appends itself to the end of the father's
    // list.
    missing->CheckConsistency();
    ASSERT_EQ(2u, children.size());
    EXPECT_EQ(missing, children[1]);
    other->GetChildrenInternal().clear();
    missing->SetParentInternal(parent);
}

TEST_F(TransformTest, DetachingForDestroyRemovesOnlyTheOwnEntry)
{
    // root -> {a, b -> {d}, c}
    Transform* root = Make();
    Transform* a = Make(root);
    Transform* b = Make(root);
    Transform* d = Make(b);
    Transform* c = Make(root);
    // The slots are root 0, a 1, b 2, d 3 and c 4.
    root->RebuildHierarchy();
    Listen<kHierarchyChangeDestroyed>(root);
    Listen<kHierarchyChangeChildren>(root);
    TransformHierarchy* h = root->GetHierarchyUnsynced();

    b->DetachForDestroy();
    // The siblings keep their order, and the entry for b leaves no gap in the list.
    ASSERT_EQ(2u, root->GetChildrenInternal().size());
    EXPECT_EQ(a, root->GetChildrenInternal()[0]);
    EXPECT_EQ(c, root->GetChildrenInternal()[1]);
    EXPECT_EQ(nullptr, b->GetHierarchyUnsynced());
    // d is in b's subtree, so it loses its storage together with b.
    EXPECT_EQ(nullptr, d->GetHierarchyUnsynced());
    EXPECT_EQ(h, c->GetHierarchyUnsynced());
    // c stays in slot 4: detaching relinks the walk past slots 2 and 3 and moves no node.
    EXPECT_EQ((std::vector<int>{0, 1, 4}), WalkNext(*h, 0));
    // Five nodes less the two of b's subtree leave 3.
    EXPECT_EQ(3, h->deepChildCount[0]);
    EXPECT_EQ(2, h->firstFree);
    EXPECT_EQ(nullptr, h->transforms[2]);

    // The destroyed system is told first, with b and d in one call. The children system then hears
    // of the root only, whose list lost an entry.
    ASSERT_EQ(2u, s_Notified.size());
    EXPECT_EQ(kHierarchyChangeDestroyed, s_Notified[0].kind);
    EXPECT_EQ((std::vector<TransformAccess>{{h, 2}, {h, 3}}), s_Notified[0].entries);
    EXPECT_EQ(kHierarchyChangeChildren, s_Notified[1].kind);
    EXPECT_EQ((std::vector<TransformAccess>{{h, 0}}), s_Notified[1].entries);

    // A transform without storage is tolerated.
    s_Notified.clear();
    d->DetachForDestroy();
    // d has no storage any more, but it still takes itself out of b's list, and no system is
    // notified.
    EXPECT_TRUE(b->GetChildrenInternal().empty());
    EXPECT_TRUE(s_Notified.empty());
    // TearDown finds roots by their missing father, so the two detached transforms are turned into
    // roots by hand.
    b->SetParentInternal(nullptr);
    d->SetParentInternal(nullptr);
}

// A walk-ahead prefetch keeps its look-aheads from one call to the next. Whatever happens
// between two calls of a walk, it may follow only live links: a read of a freed transform
// fails the test under the address sanitizer, and a slot past a storage's capacity stops
// it at a debug assertion.
TEST_F(TransformTest, WalkAheadPrefetchReadsOnlyLiveNodesWhateverChangesBetweenCalls)
{
    enum Change
    {
        kDestroyTheNodesAhead,
        kStoreTheTreeAnew,
        kWalkASmallerTreeMeanwhile,
    };
    for (Change change : {kDestroyTheNodesAhead, kStoreTheTreeAnew, kWalkASmallerTreeMeanwhile})
    {
        SCOPED_TRACE(static_cast<int>(change));
        // root -> {a -> {four children}, b -> {eight children}}: slots 0, 1, 2-5, 6, 7-14.
        Transform* root = Make();
        Transform* a = Make(root);
        for (int i = 0; i < 4; ++i)
            Make(a);
        Transform* b = Make(root);
        for (int i = 0; i < 8; ++i)
            Make(b);
        root->RebuildHierarchy();
        ASSERT_EQ(15u, WalkNext(*root->GetHierarchyUnsynced(), 0).size());
        // The walk has come to a: its game-object and transform look-aheads lie in b's
        // subtree, short of its end, so that the next call moves each onto a destroyed node.
        root->PrefetchDepthFirstSuccessors();
        a->PrefetchDepthFirstSuccessors();
        switch (change)
        {
        case kDestroyTheNodesAhead:
        {
            // The children are copied before the detaching, since the transforms to be freed must
            // be known whatever happens to the list.
            std::vector<Transform*> doomed(b->GetChildrenInternal().begin(), b->GetChildrenInternal().end());
            doomed.push_back(b);
            b->DetachForDestroy();
            for (Transform* transform : doomed)
            {
                // The doomed transforms are freed one after another, so their links to each other
                // are cut first and none can lead to a freed neighbour.
                transform->GetChildrenInternal().clear();
                transform->SetParentInternal(nullptr);
            }
            std::erase_if(m_Transforms, [&](const std::unique_ptr<Transform>& owned) {
                return std::find(doomed.begin(), doomed.end(), owned.get()) != doomed.end();
            });
            break;
        }
        case kStoreTheTreeAnew:
            // The nodes move to a storage of 64 slots, so look-aheads that refer to the previous
            // storage no longer describe the tree.
            root->SetHierarchyCapacity(64);
            break;
        case kWalkASmallerTreeMeanwhile:
        {
            // Its last node takes the slot the walk was to come to next.
            Transform* other = Make();
            Make(other);
            Transform* last = Make(other);
            other->RebuildHierarchy();
            // The other tree has slots 0 to 2, so its last node sits in slot 2, one past a. By
            // slot number alone this call looks like the next step of the first walk, although it
            // belongs to another storage.
            ASSERT_EQ(a->GetTransformAccess().index + 1, last->GetTransformAccess().index);
            last->PrefetchDepthFirstSuccessors();
            break;
        }
        }
        const TransformHierarchy* h = root->GetHierarchyUnsynced();
        // The walk resumes behind a and runs to the end, so that stale look-aheads, if kept, are
        // followed here.
        for (int32_t k = h->next[a->GetTransformAccess().index]; k != -1; k = h->next[k])
            h->transforms[k]->PrefetchDepthFirstSuccessors();
        // Destroying b and its eight children takes 9 of the 15 nodes and leaves 6: the root, a
        // and a's four children.
        EXPECT_EQ(change == kDestroyTheNodesAhead ? 6u : 15u, WalkNext(*h, 0).size());
        for (auto& transform : m_Transforms)
            if (transform->GetParent() == nullptr)
                transform->CleanupBeforeDestroy();
        // Each pass starts from an empty list, so its instance IDs begin at 2 again.
        m_Transforms.clear();
    }
}

TEST_F(TransformTest, GrowingCompactsAndRelinksTheTree)
{
    Transform* root = Make();
    Transform* a = Make(root, Vector3f(7, 0, 0));
    Transform* b = Make(a);
    root->RebuildHierarchy();
    Listen<kHierarchyChangeStorage>(root);
    TransformHierarchy* old = root->GetHierarchyUnsynced();

    // No additional room is asked for, so the storage stays where it is.
    root->EnsureHierarchyCapacity(0);
    EXPECT_EQ(old, root->GetHierarchyUnsynced());
    // The argument counts slots beyond those in use: as a total, 3 would already fit the three
    // nodes and nothing would grow. The new storage has 12 slots, with the nodes in 0 to 2 and the
    // free list starting at 3.
    root->EnsureHierarchyCapacity(3);
    TransformHierarchy* h = root->GetHierarchyUnsynced();
    EXPECT_EQ(12u, h->capacity);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), WalkNext(*h, 0));
    EXPECT_EQ(3, h->firstFree);
    EXPECT_EQ((TransformAccess{h, 1}), a->GetTransformAccess());
    EXPECT_EQ(h, b->GetHierarchyUnsynced());
    EXPECT_EQ(1, h->parentIndex[2]);
    EXPECT_EQ(7.0f, h->localTRS[1].position[0]);
    // The has-changed flag must survive the move to the new storage.
    EXPECT_TRUE(b->GetHasChanged());
    // The move is reported once, in one call that covers all three nodes.
    ASSERT_EQ(1u, s_Notified.size());
    EXPECT_EQ(3u, s_Notified[0].entries.size());
}

TEST_F(TransformTest, ClearingCopiesThePoseBackAndRebuildingRestoresIt)
{
    Transform* root = Make();
    Transform* child = Make(root);
    root->RebuildHierarchy();
    Listen<kHierarchyChangeCleared>(root);
    const float moved[3] = {4, 5, 6};
    // Only the storage is written, so the serialized position is still zero until the clearing
    // copies it back.
    TransformHierarchy::WriteLocalPosition(*child->GetHierarchyUnsynced(), 1, moved);

    root->ClearHierarchy();
    EXPECT_EQ(nullptr, root->GetHierarchyUnsynced());
    EXPECT_EQ(nullptr, child->GetHierarchyUnsynced());
    EXPECT_EQ(5.0f, child->GetSerializedLocalPosition().y);
    ASSERT_EQ(1u, s_Notified.size());
    // Root and child arrive together in a single notification.
    EXPECT_EQ(2u, s_Notified[0].entries.size());

    // Any member may start the rebuild. The child is again in slot 1, and its z of 6 comes from
    // the pose that was copied back.
    child->RebuildHierarchy();
    EXPECT_EQ(6.0f, child->GetHierarchyUnsynced()->localTRS[1].position[2]);
}

TEST_F(TransformTest, AccessArraysFollowTheirTransforms)
{
    Transform* root = Make();
    Transform* child = Make(root);
    root->RebuildHierarchy();
    TransformAccessArray array;
    // A second array watches the same transform, so that updates must reach every entry for an ID
    // and not just the first.
    TransformAccessArray second;
    uint32_t entry = array.Add(*child);
    second.Add(*child);
    // The changed mark is lowered first, so finding it raised below is due to the change of
    // storage.
    array.ClearChanged();

    root->SetHierarchyCapacity(4);
    TransformHierarchy* h = root->GetHierarchyUnsynced();
    EXPECT_EQ((TransformAccess{h, 1}), array.GetAccess(entry));
    EXPECT_EQ((TransformAccess{h, 1}), second.GetAccess(0));
    EXPECT_TRUE(array.HasChanged());

    root->ClearHierarchy();
    EXPECT_EQ((TransformAccess{nullptr, 0}), array.GetAccess(entry));
    EXPECT_TRUE(GetTransformAccessArrayRegistry()->GetClearedIDs().find(child->GetInstanceID()) != GetTransformAccessArrayRegistry()->GetClearedIDs().end());
    // Clearing empties the accesses but keeps both entries registered, and the ID is remembered as
    // cleared. That is what lets the arrays be filled again when the tree is rebuilt.
    EXPECT_EQ(2u, GetTransformAccessArrayRegistry()->GetEntries().count(child->GetInstanceID()));

    // Destruction empties and removes the entries; a later transform with the same ID
    // finds nothing of them.
    root->RebuildHierarchy();
    array.Clear();
    uint32_t again = array.Add(*child);
    child->DetachForDestroy();
    EXPECT_EQ((TransformAccess{nullptr, 0}), array.GetAccess(again));
    // Unlike clearing, destruction removes the registrations themselves, including the one of the
    // second array.
    EXPECT_EQ(0u, GetTransformAccessArrayRegistry()->GetEntries().count(child->GetInstanceID()));
    child->SetParentInternal(nullptr);
    // The storage is built anew once more. The entry must stay empty, which shows that nothing
    // refers to the detached child any longer.
    root->SetHierarchyCapacity(2);
    EXPECT_EQ((TransformAccess{nullptr, 0}), array.GetAccess(again));
}

// A change system and a hierarchy-change system that set their interest on single nodes
// themselves, as a renderer or a collider does, keep it when the tree's storage is
// cleared and built again; a node that joins the tree meanwhile gets none.
TEST_F(TransformTest, InterestSetOnSingleNodesOutlivesTheClearingOfTheirStorage)
{
    struct Case
    {
        const char* name;
        bool movedBeforeClear;
        bool builtByTheMove;
    };
    const Case cases[] = {
        {"built again, then moved", false, false},
        {"moved, then cleared and built again", true, false},
        {"built again by the move itself", false, true},
    };
    // Both systems are registered once for all rows, so their handles stay the same while each row
    // builds its own tree.
    const TransformChangeSystemHandle watcher = m_Dispatches.Changes().RegisterSystem("watcher", 1u << kTransformChangePosition);
    const TransformHierarchyChangeSystemHandle parents =
        m_Dispatches.Hierarchy().RegisterSystem("parents", kHierarchyChangeParent, &RecordKind<kHierarchyChangeParent>);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* root = Make();
        Transform* a = Make(root);
        Transform* b = Make(a);
        Transform* target = Make(root);
        root->RebuildHierarchy();
        const TransformAccess atA = a->GetTransformAccess();
        // The watcher is set on a only and the parent system on b only, so an interest that moved
        // to the wrong node or spread to others would be noticed.
        m_Dispatches.Changes().SetSystemInterested(*atA.hierarchy, atA.index, watcher, true);
        const TransformAccess atB = b->GetTransformAccess();
        m_Dispatches.Hierarchy().SetSystemInterested(*atB.hierarchy, atB.index, parents, true);
        // In this row the change is still waiting when the storage is cleared, so the pending
        // state has to survive along with the interest.
        if (c.movedBeforeClear)
            a->SetLocalPosition(Vector3f(2, 0, 0));

        root->ClearHierarchy();
        // Joins while no storage exists, so it has nothing kept and must come out of the rebuild
        // without any interest.
        Transform* joined = Make(root);
        if (!c.builtByTheMove)
            root->RebuildHierarchy();
        // In the row without an explicit rebuild, this call on a transform without storage is what
        // builds the tree again.
        if (!c.movedBeforeClear)
            a->SetLocalPosition(Vector3f(2, 0, 0));
        joined->SetLocalPosition(Vector3f(3, 0, 0));

        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        m_Dispatches.Changes().GetChangedTransforms(watcher, changed);
        // joined moved as well, so a count of 1 shows that only a is watched, and that its move is
        // handed over once.
        ASSERT_EQ(1u, changed.size());
        EXPECT_EQ(a->GetTransformAccessUnsynced(), changed[0]);
        const TransformAccess atJoined = joined->GetTransformAccessUnsynced();
        EXPECT_FALSE(m_Dispatches.Changes().IsSystemInterested(*atJoined.hierarchy, atJoined.index, watcher));
        EXPECT_FALSE(m_Dispatches.Hierarchy().IsSystemInterested(*atJoined.hierarchy, atJoined.index, parents));
        for (Transform* other : {root, target})
        {
            const TransformAccess access = other->GetTransformAccessUnsynced();
            EXPECT_FALSE(m_Dispatches.Hierarchy().IsSystemInterested(*access.hierarchy, access.index, parents));
        }
        EXPECT_TRUE(b->GetHasChanged());

        s_Notified.clear();
        ASSERT_TRUE(b->SetParent(target));
        // b changes its father from a to target, and the parent system gets one call with b alone.
        // The interest therefore works after the rebuild and is not merely recorded.
        ASSERT_EQ(1u, s_Notified.size());
        EXPECT_EQ((std::vector<TransformAccess>{b->GetTransformAccessUnsynced()}), s_Notified[0].entries);
    }
}

// A transform put in another's place takes over the interests set on that place's node,
// whether the tree has its storage then or has had it cleared; the replaced transform
// keeps none, and once destroyed it takes nothing from its successor.
TEST_F(TransformTest, ATransformPutInAPlaceTakesOverTheInterestsSetOnItsNode)
{
    struct Case
    {
        const char* name;
        bool clearedBeforeTheReplacement;
        bool replacedDestroyedBeforeTheBuild;
    };
    const Case cases[] = {
        {"replaced in a stored tree", false, false},
        {"replaced while the tree has no storage", true, false},
        {"replaced while the tree has no storage, the replaced one destroyed first", true, true},
    };
    const TransformChangeSystemHandle watcher = m_Dispatches.Changes().RegisterSystem("watcher", 1u << kTransformChangePosition);
    const TransformHierarchyChangeSystemHandle parents =
        m_Dispatches.Hierarchy().RegisterSystem("parents", kHierarchyChangeParent, &RecordKind<kHierarchyChangeParent>);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* root = Make();
        Transform* previous = Make(root);
        Transform* target = Make(root);
        root->RebuildHierarchy();
        // The row before's reparenting is still waiting for the watcher.
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        // Collecting the changes empties what is pending for the watcher, so the count further
        // down belongs to this row.
        m_Dispatches.Changes().GetChangedTransforms(watcher, changed);
        const TransformAccess atPrevious = previous->GetTransformAccess();
        m_Dispatches.Changes().SetSystemInterested(*atPrevious.hierarchy, atPrevious.index, watcher, true);
        m_Dispatches.Hierarchy().SetSystemInterested(*atPrevious.hierarchy, atPrevious.index, parents, true);
        // Without a storage there is no node to hand over, so the interests have to pass between
        // the transforms themselves.
        if (c.clearedBeforeTheReplacement)
            root->ClearHierarchy();

        Transform* replacement = Make();
        // These are the two steps that the game object hierarchy access table offers for a
        // replacement; the second completes the first and must follow it.
        replacement->TakeOverPlaceOf(*previous);
        replacement->FinishTakingOverPlace();
        if (c.replacedDestroyedBeforeTheBuild)
        {
            // The replaced transform is really freed here, before the storage is built, so its
            // destruction must not drop what its successor has taken over. The pointer is then set
            // to null, which skips the checks on it below.
            auto owned = std::find_if(m_Transforms.begin(), m_Transforms.end(), [&](const std::unique_ptr<Transform>& t) { return t.get() == previous; });
            ASSERT_NE(m_Transforms.end(), owned);
            m_Transforms.erase(owned);
            previous = nullptr;
        }
        root->RebuildHierarchy();
        replacement->SetLocalPosition(Vector3f(2, 0, 0));
        target->SetLocalPosition(Vector3f(3, 0, 0));

        changed.clear();
        m_Dispatches.Changes().GetChangedTransforms(watcher, changed);
        // target moved too but is unwatched, so the one change must be that of the replacement.
        ASSERT_EQ(1u, changed.size());
        EXPECT_EQ(replacement->GetTransformAccessUnsynced(), changed[0]);
        if (previous != nullptr)
        {
            // Built on its own, the replaced transform starts from nothing kept.
            previous->RebuildHierarchy();
            const TransformAccess access = previous->GetTransformAccessUnsynced();
            EXPECT_FALSE(m_Dispatches.Changes().IsSystemInterested(*access.hierarchy, access.index, watcher));
            EXPECT_FALSE(m_Dispatches.Hierarchy().IsSystemInterested(*access.hierarchy, access.index, parents));
        }

        s_Notified.clear();
        // The parent system must have followed the replacement as well: its reparenting gives one
        // call with one entry.
        ASSERT_TRUE(replacement->SetParent(target));
        ASSERT_EQ(1u, s_Notified.size());
        EXPECT_EQ((std::vector<TransformAccess>{replacement->GetTransformAccessUnsynced()}), s_Notified[0].entries);
    }
}

// A system that lets a node go while its tree has no storage is not watching it again once
// the storage is built; a system that did not let go keeps its interest, and a change the
// node had not yet handed to the system that let go is not handed to it either.
TEST_F(TransformTest, ASystemThatLetsANodeGoWhileItsTreeHasNoStorageStaysLetGo)
{
    struct Case
    {
        const char* name;
        bool changesLetGo;
        bool parentsLetGo;
        bool movedBeforeClear;
    };
    const Case cases[] = {
        {"the change system lets go", true, false, false},
        {"the hierarchy system lets go", false, true, false},
        {"both let go", true, true, false},
        {"the change system lets go of a node moved before the clear", true, false, true},
        {"neither lets go, the node moved before the clear", false, false, true},
    };
    const TransformChangeSystemHandle watcher = m_Dispatches.Changes().RegisterSystem("watcher", 1u << kTransformChangePosition);
    const TransformHierarchyChangeSystemHandle parents =
        m_Dispatches.Hierarchy().RegisterSystem("parents", kHierarchyChangeParent, &RecordKind<kHierarchyChangeParent>);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* root = Make();
        Transform* a = Make(root);
        root->RebuildHierarchy();
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        // Drains whatever is still pending for the watcher, so that a row does not count changes
        // of the one before.
        m_Dispatches.Changes().GetChangedTransforms(watcher, changed);
        const TransformAccess before = a->GetTransformAccess();
        m_Dispatches.Changes().SetSystemInterested(*before.hierarchy, before.index, watcher, true);
        m_Dispatches.Hierarchy().SetSystemInterested(*before.hierarchy, before.index, parents, true);
        if (c.movedBeforeClear)
            a->SetLocalPosition(Vector3f(2, 0, 0));

        root->ClearHierarchy();
        // Each mask has one bit for each system: a handle of 3 gives 1 << 3 = 8, and 0 lets
        // nothing go. The change mask is 64 bits wide, hence the cast before the shift; the
        // hierarchy mask has 32.
        ForgetKeptInterest(*a, c.changesLetGo ? uint64_t(1) << watcher : 0, c.parentsLetGo ? 1u << parents : 0u);
        root->RebuildHierarchy();

        const TransformAccess after = a->GetTransformAccessUnsynced();
        // The two masks act separately: a system that let go is gone after the rebuild, while the
        // other one keeps its interest.
        EXPECT_EQ(!c.changesLetGo, m_Dispatches.Changes().IsSystemInterested(*after.hierarchy, after.index, watcher));
        EXPECT_EQ(!c.parentsLetGo, m_Dispatches.Hierarchy().IsSystemInterested(*after.hierarchy, after.index, parents));
        changed.clear();
        m_Dispatches.Changes().GetChangedTransforms(watcher, changed);
        // The move made before the clearing is delivered only to a system that kept its interest.
        // The last row therefore yields 1, and the row where the change system lets go of the
        // moved node yields 0.
        EXPECT_EQ(c.movedBeforeClear && !c.changesLetGo ? 1u : 0u, changed.size());
        a->SetLocalPosition(Vector3f(3, 0, 0));
        changed.clear();
        m_Dispatches.Changes().GetChangedTransforms(watcher, changed);
        // A fresh move tests the interest in use: it reaches the watcher unless that system let
        // the node go.
        EXPECT_EQ(c.changesLetGo ? 0u : 1u, changed.size());
    }
}
} // namespace
