/*
 * Checks deep copies by building small object trees, cloning them and comparing the clones with
 * their sources, down to the slots of the transform storage. Small test classes carry a value or a
 * reference through the stream form, and some of them note or disturb their own awakening. The
 * fixture registers those classes and a message handler, and its helpers build the trees. What the
 * hook, the handler and the awakenings observe goes into file-level variables that outlive a test,
 * so a test that reads one resets it just before the call it measures.
 */
#include "Runtime/GameCode/CloneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/GameObjectHierarchyFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformRegistration.h"

namespace
{
// A behaviour with a value and one reference, copied through its stream form.
class LinkBehaviour : public Behaviour
{
public:
    LinkBehaviour(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Base data go first, then the value, then the reference. ReadFromStream must take them in the
    // same order, because the stream is read back by position and a swapped pair would put the
    // value into the reference.
    void WriteToStream(StreamWriteTransfer& transfer) override
    {
        Behaviour::WriteToStream(transfer);
        transfer.Write<int32_t>(value);
        pptr_detail::TransferStreamWrite(target, transfer);
    }
    void ReadFromStream(StreamReadTransfer& transfer) override
    {
        Behaviour::ReadFromStream(transfer);
        value = transfer.Read<int32_t>();
        target = pptr_detail::TransferStreamRead(transfer);
    }
    // Runs after the clone's data are read, while target still holds the ID copied from the
    // source. An ID inside the island becomes the clone's ID, any other stays as it is.
    void RemapReferences(RemapTransfer& transfer) override { transfer.TransferPPtr(target, "m_Target", 0); }

    // Stays 0 on a fresh clone until its data are read, which is how the hook test tells that the
    // hook ran before the copy.
    int32_t value = 0;
    // An instance ID, not a pointer; 0 stands for no reference.
    int32_t target = 0;
};

// Notes the value it woke with as a clone.
std::vector<int32_t> s_WokenValues;
// The value and the reference are copied by the inherited stream methods, so the logged value
// shows both that the clone woke and that its data had arrived by then.
class WakeLogger : public LinkBehaviour
{
public:
    WakeLogger(MemLabelId label, int creationMode) : LinkBehaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // Other load modes are ignored, so only awakenings with the mode that cloning uses are logged,
    // in the order in which they happen.
    void OnLoaded(int loadMode) override
    {
        LinkBehaviour::OnLoaded(loadMode);
        if (loadMode == kInstantiateOrCreateFromCodeAwakeFromLoad)
            s_WokenValues.push_back(value);
    }
};

// Neither a game object nor a component, so it has no transform to lead to an island and is cloned
// as a single object.
class TestAsset : public NamedObject
{
public:
    TestAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void WriteToStream(StreamWriteTransfer& transfer) override
    {
        NamedObject::WriteToStream(transfer);
        transfer.Write<int32_t>(value);
    }
    void ReadFromStream(StreamReadTransfer& transfer) override
    {
        NamedObject::ReadFromStream(transfer);
        value = transfer.Read<int32_t>();
    }
    int32_t value = 0;
};

// Destroys itself when woken as a clone.
class SelfDestroyer : public Behaviour
{
public:
    SelfDestroyer(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // The flag travels through the stream, so an armed source gives a clone that is already armed
    // when it wakes.
    void OnLoaded(int loadMode) override
    {
        Behaviour::OnLoaded(loadMode);
        if (loadMode != kInstantiateOrCreateFromCodeAwakeFromLoad || !armed)
            return;
        GameObject* owner = GetGameObject();
        // The component leaves its game object's list before it is destroyed, so the owner keeps
        // no pointer to a dead object. The destruction comes last because no member may be used
        // after it.
        owner->RemoveComponentAt(static_cast<size_t>(owner->GetComponentIndex(this)));
        Object::DestroyPersistentAware(this);
    }
    void WriteToStream(StreamWriteTransfer& transfer) override
    {
        Behaviour::WriteToStream(transfer);
        // The flag is written as one byte and then padded. The reader aligns at the same place,
        // which keeps both sides at the same stream position.
        transfer.Write<uint8_t>(armed ? 1 : 0);
        transfer.Align();
    }
    void ReadFromStream(StreamReadTransfer& transfer) override
    {
        Behaviour::ReadFromStream(transfer);
        armed = transfer.Read<uint8_t>() != 0;
        transfer.Align();
    }
    bool armed = false;
};

// One call of the script instance hook. It keeps IDs rather than pointers, so the test can look
// the objects up again after the clones have been awakened.
struct HookCall
{
    int32_t source;
    int32_t clone;
    int32_t cloneValueAtHook;
};
std::vector<HookCall> s_HookCalls;
void RecordScriptInstanceHook(Object& source, Object& clone)
{
    // Objects without a value are recorded as -1, which cannot be mistaken for the 0 of a link
    // whose data have not been read yet.
    const int32_t value = clone.Is<LinkBehaviour>() ? static_cast<LinkBehaviour&>(clone).value : -1;
    s_HookCalls.push_back({source.GetInstanceID(), clone.GetInstanceID(), value});
}

int s_ChildrenChangedCount = 0;
// Called through the message table when a game object that holds a LinkBehaviour is told that its
// transform's children changed.
void CountChildrenChanged(Object*, int32_t, const void*) { ++s_ChildrenChangedCount; }

// Compares each axis on its own with an absolute tolerance of 0.00001, which suits the small
// coordinates used here. A NaN on any axis makes the result false.
bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

class CloneObjectTest : public GameObjectHierarchyTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&LinkBehaviour::s_Type, Behaviour::GetTypeStatic(), "LinkBehaviour", "", "Core", 90101, sizeof(LinkBehaviour),
                             &ProduceObjectOfType<LinkBehaviour>});
        RegisterObjectClass({&TestAsset::s_Type, NamedObject::GetTypeStatic(), "CloneTestAsset", "", "Core", 90102, sizeof(TestAsset),
                             &ProduceObjectOfType<TestAsset>});
        RegisterObjectClass({&SelfDestroyer::s_Type, Behaviour::GetTypeStatic(), "SelfDestroyer", "", "Core", 90103, sizeof(SelfDestroyer),
                             &ProduceObjectOfType<SelfDestroyer>});
        // WakeLogger names LinkBehaviour as its base class, so type checks and searches for
        // LinkBehaviour find loggers too.
        RegisterObjectClass({&WakeLogger::s_Type, &LinkBehaviour::s_Type, "CloneWakeLogger", "", "Core", 90104, sizeof(WakeLogger),
                             &ProduceObjectOfType<WakeLogger>});
        RegisterRectTransformClasses();
    }
    void TearDown() override
    {
        // The base tear-down runs first, while the rect transform messages are still registered.
        GameObjectHierarchyTest::TearDown();
        UnregisterRectTransformMessages();
    }
    // A game object whose transform is a rect transform.
    GameObject* MakeRect(const char* name, GameObject* parent, Vector2f sizeDelta)
    {
        GameObject* gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->SetName(name);
        UI::RectTransform* rect = NewObject<UI::RectTransform>();
        rect->ResetToDefaults();
        // The rect transform is put in as the first component, the place where the tests expect a
        // transform, before the game object is awakened.
        gameObject->InsertComponentFirst(rect);
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        if (parent != nullptr)
            rect->SetParent(TransformOf(parent), Transform::kLocalPositionStays);
        rect->SetSizeDelta(sizeDelta);
        // Unequal values for x and y, so a clone with swapped axes would fail the pivot checks.
        rect->SetPivot(Vector2f(0.25f, 0.75f));
        gameObject->Activate();
        return gameObject;
    }
    void RegisterHandlers() override
    {
        // The handler belongs to LinkBehaviour, so a change is counted only on a parent that holds
        // one. Tests that read the counter therefore add a link to the parent first.
        GetMessageDispatchTable().RegisterHandler(LinkBehaviour::GetTypeStatic(), GetTransformChildrenChangedMessage(), &CountChildrenChanged, nullptr);
        s_ChildrenChangedCount = 0;
    }
    static LinkBehaviour* AddLink(GameObject* gameObject, int32_t value, const Object* target)
    {
        LinkBehaviour* link = NewObject<LinkBehaviour>();
        link->value = value;
        link->target = target != nullptr ? target->GetInstanceID() : 0;
        // The link goes behind the components already there. On an object from Make, whose first
        // component is the transform, the first added link is found at index 1 and the second at
        // index 2.
        gameObject->AppendComponent(link);
        return link;
    }
    // The name may be a path such as "b/c", searched from the object's transform downwards. Null
    // when nothing matches.
    static GameObject* ChildNamed(GameObject* gameObject, const char* name)
    {
        Transform* found = Transform::FindRelativeTransformWithPath(TransformOf(gameObject), name, false);
        return found != nullptr ? found->GetGameObject() : nullptr;
    }

    // Checks the storage of root's tree against the transforms' own links.
    static void ExpectConsistent(Transform* root)
    {
        // Root must be the top of its tree: the walk below starts at slot 0 and compares the whole
        // tree with the count stored there. A failed ASSERT leaves only this helper, not the test
        // that called it.
        TransformHierarchy* h = root->GetHierarchyUnsynced();
        ASSERT_NE(nullptr, h);
        std::vector<Transform*> preorder;
        std::vector<Transform*> pending{root};
        while (!pending.empty())
        {
            Transform* t = pending.back();
            pending.pop_back();
            preorder.push_back(t);
            // Children are pushed last to first, so the first child is popped first and the list
            // comes out in preorder. For mid with children a and b, and c below b, the order is
            // mid, a, b, c.
            for (size_t i = t->GetChildCount(); i-- > 0;)
                pending.push_back(t->GetChild(static_cast<int>(i)));
        }
        int32_t k = 0;
        for (Transform* t : preorder)
        {
            // The slot chain ended before the transforms did. Stopping here keeps -1 from being
            // used as an array index.
            ASSERT_NE(-1, k);
            EXPECT_EQ(t, h->transforms[k]) << t->GetGameObjectName();
            EXPECT_EQ(h, t->GetHierarchyUnsynced()) << t->GetGameObjectName();
            EXPECT_EQ(static_cast<uint32_t>(k), t->GetTransformAccess().index);
            const int32_t parentSlot = t->GetParent() != nullptr ? static_cast<int32_t>(t->GetParent()->GetTransformAccess().index) : -1;
            EXPECT_EQ(parentSlot, h->parentIndex[k]) << t->GetGameObjectName();
            k = h->next[k];
        }
        // The chain must end right after the last transform; a leftover slot would show here.
        EXPECT_EQ(-1, k);
        // The stored count includes the node itself, so a root with three descendants holds 4.
        EXPECT_EQ(static_cast<int32_t>(preorder.size()), h->deepChildCount[0]);
    }
};
} // namespace

TEST_F(CloneObjectTest, CloningAComponentClonesItsGameObjectAndEverythingBelowButNothingAbove)
{
    // top -> mid -> {a, b -> c}
    GameObject* top = Make("top");
    GameObject* mid = Make("mid", top);
    GameObject* a = Make("a", mid, Vector3f(1, 2, 3));
    GameObject* b = Make("b", mid);
    Make("c", b);
    LinkBehaviour* link = AddLink(mid, 7, nullptr);

    Object* result = CloneObject(*link);
    ASSERT_NE(nullptr, result);
    ASSERT_TRUE(result->Is<LinkBehaviour>());
    EXPECT_NE(link, result);
    LinkBehaviour* cloneLink = static_cast<LinkBehaviour*>(result);
    EXPECT_EQ(7, cloneLink->value);
    GameObject* cloneMid = cloneLink->GetGameObject();
    ASSERT_NE(nullptr, cloneMid);
    // The component was the source, but the suffix shows up on its game object, the root of the
    // cloned island.
    EXPECT_STREQ("mid(Clone)", cloneMid->GetName());
    Transform* cloneRoot = TransformOf(cloneMid);
    EXPECT_EQ(nullptr, cloneRoot->GetParent());
    ASSERT_EQ(2u, cloneRoot->GetChildCount());
    EXPECT_STREQ("a", cloneRoot->GetChild(0)->GetGameObjectName());
    EXPECT_STREQ("b", cloneRoot->GetChild(1)->GetGameObjectName());
    ASSERT_NE(nullptr, ChildNamed(cloneMid, "b/c"));
    EXPECT_NE(TransformOf(a), cloneRoot->GetChild(0));
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), cloneRoot->GetChild(0)->GetLocalPosition()));
    ExpectConsistent(cloneRoot);
    // The source's tree is checked as well, because copying reads its storage and must leave its
    // links as they were.
    ExpectConsistent(TransformOf(top));
    // The source tree is untouched.
    EXPECT_EQ(1u, TransformOf(top)->GetChildCount());
    EXPECT_EQ(2u, TransformOf(mid)->GetChildCount());
    // Four game objects with a transform each, and the behaviour.
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindAllDerivedObjects(GameObject::GetTypeStatic(), gameObjects, false);
    // Five source objects (top, mid, a, b, c) and four clones. Top lies above the cloned
    // component's game object, so it has no clone.
    EXPECT_EQ(9u, gameObjects.size());
}

TEST_F(CloneObjectTest, ClonesAreNamedWithOneMoreCloneSuffixEachTime)
{
    GameObject* source = Make("Hero");
    Object* first = CloneObject(*source);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("Hero(Clone)", first->GetName());
    // The suffix is appended to whatever name the source has, with no check for one already there,
    // so a clone of a clone carries two.
    Object* second = CloneObject(*first);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("Hero(Clone)(Clone)", second->GetName());
    EXPECT_STREQ("Hero", source->GetName());
}

TEST_F(CloneObjectTest, ReferencesIntoTheIslandPointToClonesAndOthersAreKept)
{
    GameObject* outside = Make("outside");
    TestAsset* asset = NewObject<TestAsset>();
    GameObject* root = Make("root");
    GameObject* child = Make("child", root);
    LinkBehaviour* toChild = AddLink(root, 1, TransformOf(child));
    LinkBehaviour* toAsset = AddLink(root, 2, asset);
    LinkBehaviour* toOutside = AddLink(child, 3, outside);
    // This reference points up the tree, from the child to a component of the root, so it is
    // redirected only if the table covers the whole island and not just the child's own part.
    LinkBehaviour* toSibling = AddLink(child, 4, toChild);
    (void)toAsset;
    (void)toOutside;
    (void)toSibling;

    GameObject* clone = static_cast<GameObject*>(CloneObject(*root));
    ASSERT_NE(nullptr, clone);
    GameObject* cloneChild = ChildNamed(clone, "child");
    ASSERT_NE(nullptr, cloneChild);
    LinkBehaviour* cloneToChild = static_cast<LinkBehaviour*>(clone->GetComponentAt(1));
    LinkBehaviour* cloneToAsset = static_cast<LinkBehaviour*>(clone->GetComponentAt(2));
    LinkBehaviour* cloneToOutside = static_cast<LinkBehaviour*>(cloneChild->GetComponentAt(1));
    LinkBehaviour* cloneToSibling = static_cast<LinkBehaviour*>(cloneChild->GetComponentAt(2));

    EXPECT_EQ(TransformOf(cloneChild)->GetInstanceID(), cloneToChild->target);
    EXPECT_EQ(asset->GetInstanceID(), cloneToAsset->target);
    EXPECT_EQ(outside->GetInstanceID(), cloneToOutside->target);
    // The clone's link must name the cloned link on the cloned root, not the original one.
    EXPECT_EQ(cloneToChild->GetInstanceID(), cloneToSibling->target);
    // The sources keep their own references.
    EXPECT_EQ(TransformOf(child)->GetInstanceID(), toChild->target);
    EXPECT_EQ(clone, cloneToChild->GetGameObject());
    EXPECT_EQ(cloneChild, cloneToOutside->GetGameObject());
}

TEST_F(CloneObjectTest, ParentStoredInAnAssetIsRefusedAndTheCloneHasNoParent)
{
    GameObject* source = Make("source");
    GameObject* prefab = Make("prefab");
    // Marking the transform persistent is enough to make it count as stored in an asset.
    TransformOf(prefab)->SetPersistent(true);
    LogCapture log;
    // The parent is refused before anything is cloned, so worldPositionStays has no effect and the
    // call ends as a plain CloneObject.
    Object* clone = CloneObjectWithParent(*source, *TransformOf(prefab), true);
    ASSERT_NE(nullptr, clone);
    EXPECT_TRUE(log.Contains("Cannot instantiate objects with a parent which is persistent. New object will be created without a parent."));
    EXPECT_EQ(nullptr, TransformOf(static_cast<GameObject*>(clone))->GetParent());
    EXPECT_EQ(0u, TransformOf(prefab)->GetChildCount());
    TransformOf(prefab)->SetPersistent(false);
}

TEST_F(CloneObjectTest, UnderAParentOfScaleTwoTheLocalScaleDependsOnWorldPositionStays)
{
    struct Case
    {
        bool worldPositionStays;
        Vector3f localScale;
        Vector3f localPosition;
    };
    // The parent sits at x = 2 with scale 2, the source at x = 4 with scale 1. Keeping the world
    // pose gives local x = (4 - 2) / 2 = 1 and local scale 1 / 2 = 0.5. Otherwise the source's
    // local values, 4 and 1, are taken over unchanged.
    const Case cases[] = {
        {true, Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 0, 0)},
        {false, Vector3f(1, 1, 1), Vector3f(4, 0, 0)},
    };
    GameObject* parent = Make("parent", nullptr, Vector3f(2, 0, 0), Vector3f(2, 2, 2));
    // Without this link the children-changed message would find no handler on the parent and the
    // count below would stay 0.
    AddLink(parent, 0, nullptr);
    GameObject* source = Make("source", nullptr, Vector3f(4, 0, 0));
    for (const Case& c : cases)
    {
        s_ChildrenChangedCount = 0;
        GameObject* clone = static_cast<GameObject*>(CloneObjectWithParent(*source, *TransformOf(parent), c.worldPositionStays));
        ASSERT_NE(nullptr, clone);
        Transform* transform = TransformOf(clone);
        EXPECT_EQ(TransformOf(parent), transform->GetParent());
        EXPECT_TRUE(Near(c.localScale, transform->GetLocalScale())) << c.worldPositionStays;
        EXPECT_TRUE(Near(c.localPosition, transform->GetLocalPosition())) << c.worldPositionStays;
        // One message per clone, sent to the new parent after the clones have been awakened.
        EXPECT_EQ(1, s_ChildrenChangedCount);
        EXPECT_TRUE(clone->IsActiveInHierarchy());
    }
    EXPECT_EQ(2u, TransformOf(parent)->GetChildCount());
    ExpectConsistent(TransformOf(parent));
}

TEST_F(CloneObjectTest, CloningASubtreeUnderItsOwnTreeKeepsBothConsistent)
{
    // Source and parent share one storage that must grow for the copy.
    GameObject* root = Make("root");
    GameObject* branch = Make("branch", root);
    Make("leaf", branch);
    Make("leaf2", branch);
    const uint32_t capacityBefore = TransformOf(root)->GetHierarchyUnsynced()->capacity;
    // Branch is both the source and the new parent. Its node count, 3, is taken before the copy is
    // linked in, so the copy does not contain itself.
    GameObject* clone = static_cast<GameObject*>(CloneObjectWithParent(*branch, *TransformOf(branch), false));
    ASSERT_NE(nullptr, clone);
    // Makes sure the case is really met: without growth the storage would not have moved between
    // reading the source and writing the copy.
    EXPECT_GT(TransformOf(root)->GetHierarchyUnsynced()->capacity, capacityBefore);
    EXPECT_EQ(TransformOf(branch), TransformOf(clone)->GetParent());
    // The two leaves and the clone, which is linked as the last child.
    EXPECT_EQ(3u, TransformOf(branch)->GetChildCount());
    EXPECT_EQ(2u, TransformOf(clone)->GetChildCount());
    ExpectConsistent(TransformOf(root));
}

TEST_F(CloneObjectTest, ClonesHaveNoHideFlagsAndAnInactiveSourceGivesAnInactiveClone)
{
    GameObject* source = Make("source");
    LinkBehaviour* link = AddLink(source, 0, nullptr);
    EXPECT_TRUE(link->IsRegistered());
    // Any non-zero value would do: cloning clears the flags on each clone before awakening it.
    source->SetHideFlags(5);
    source->SetActive(false);
    EXPECT_FALSE(link->IsRegistered());

    GameObject* clone = static_cast<GameObject*>(CloneObject(*source));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(0u, clone->GetHideFlags());
    for (size_t i = 0; i < clone->GetComponentCount(); ++i)
        EXPECT_EQ(0u, clone->GetComponentAt(i)->GetHideFlags());
    // The inactive state comes over with the game object's settings, so awakening must not
    // register the cloned behaviour.
    EXPECT_FALSE(clone->IsActive());
    EXPECT_FALSE(clone->IsActiveInHierarchy());
    EXPECT_FALSE(static_cast<LinkBehaviour*>(clone->GetComponentAt(1))->IsRegistered());

    // The same source, active again, shows that the clone stayed unregistered because of its state
    // and not because cloning never registers behaviours.
    source->SetActive(true);
    GameObject* activeClone = static_cast<GameObject*>(CloneObject(*source));
    ASSERT_NE(nullptr, activeClone);
    EXPECT_TRUE(activeClone->IsActiveInHierarchy());
    EXPECT_TRUE(static_cast<LinkBehaviour*>(activeClone->GetComponentAt(1))->IsRegistered());
}

TEST_F(CloneObjectTest, AnAssetIsClonedAloneWithItsData)
{
    TestAsset* asset = NewObject<TestAsset>();
    asset->SetName("Settings");
    asset->value = 42;
    asset->SetHideFlags(32);
    Object* clone = CloneObject(*asset);
    ASSERT_NE(nullptr, clone);
    ASSERT_TRUE(clone->Is<TestAsset>());
    EXPECT_EQ(42, static_cast<TestAsset*>(clone)->value);
    EXPECT_STREQ("Settings(Clone)", clone->GetName());
    EXPECT_EQ(0u, clone->GetHideFlags());
    // Clones are produced under the base object label, whatever label the source was created with.
    EXPECT_EQ(kMemBaseObject.identifier, clone->GetMemoryLabel().identifier);

    // A parent means nothing to an asset.
    GameObject* parent = Make("parent");
    // The link would count a children-changed message, so the 0 below shows that none was sent.
    AddLink(parent, 0, nullptr);
    s_ChildrenChangedCount = 0;
    Object* underParent = CloneObjectWithParent(*asset, *TransformOf(parent), true);
    ASSERT_NE(nullptr, underParent);
    EXPECT_EQ(42, static_cast<TestAsset*>(underParent)->value);
    EXPECT_EQ(0u, TransformOf(parent)->GetChildCount());
    EXPECT_EQ(0, s_ChildrenChangedCount);
}

TEST_F(CloneObjectTest, InstantiatePlacesTheCloneAtTheWorldPose)
{
    GameObject* source = Make("source", nullptr, Vector3f(1, 1, 1));
    GameObject* child = Make("child", source, Vector3f(0, 1, 0));
    (void)child;
    // A quarter turn about y: sine and cosine of half the angle, 45 degrees, are both 0.7071.
    const Quaternionf quarterTurn(0, 0.70710678f, 0, 0.70710678f);
    GameObject* clone = static_cast<GameObject*>(InstantiateObject(*source, Vector3f(5, 0, 0), quarterTurn));
    ASSERT_NE(nullptr, clone);
    EXPECT_TRUE(Near(Vector3f(5, 0, 0), TransformOf(clone)->GetPosition()));
    EXPECT_NEAR(quarterTurn.y, TransformOf(clone)->GetRotation().y, 1e-5f);
    // The child's offset (0, 1, 0) lies on the turning axis, so the rotation leaves it alone: (5,
    // 0, 0) + (0, 1, 0) = (5, 1, 0).
    EXPECT_TRUE(Near(Vector3f(5, 1, 0), TransformOf(ChildNamed(clone, "child"))->GetPosition()));
    EXPECT_TRUE(Near(Vector3f(1, 1, 1), TransformOf(source)->GetPosition()));
}

TEST_F(CloneObjectTest, TheTableMapsSourcesToClonesAndKeepsOtherIDs)
{
    dynamic_array<CloneRemapPair> table(kMemTempAlloc);
    // The sources must be pushed in ascending order, negative ones first, because the lookup is a
    // binary search and does not sort.
    table.push_back({-40, -100});
    table.push_back({-20, -102});
    table.push_back({6, -104});
    RemapFunctorTempRemapTable functor(table);
    // Three hits, then IDs between, above and below the sources, which must come back unchanged.
    const int32_t cases[][2] = {{-40, -100}, {-20, -102}, {6, -104}, {0, 0}, {-30, -30}, {8, 8}, {-50, -50}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], functor.GenerateID(c[0], 0)) << c[0];

    // Every table size up to nine, probed at, between and beyond its sources.
    for (int32_t size = 0; size <= 9; ++size)
    {
        dynamic_array<CloneRemapPair> sized(kMemTempAlloc);
        // Sources are four apart from -10 on. Size 3 gives -10, -6 and -2 with clones -1000, -1001
        // and -1002; the largest table ends at 22, inside the probed range.
        for (int32_t k = 0; k < size; ++k)
            sized.push_back({4 * k - 10, -1000 - k});
        RemapFunctorTempRemapTable sizedFunctor(sized);
        for (int32_t id = -14; id <= 30; ++id)
        {
            // The bounds are needed besides the remainder: -14 is also a multiple of 4 away from
            // -10 but lies below the first source.
            const bool isSource = id >= -10 && id < 4 * size - 10 && (id + 10) % 4 == 0;
            // For size 3 and ID -2 the expected clone is -1000 - 8 / 4 = -1002. With size 0 each
            // ID must come back as it went in.
            EXPECT_EQ(isSource ? -1000 - (id + 10) / 4 : id, sizedFunctor.GenerateID(id, 0)) << "table of " << size << ", ID " << id;
        }
    }
}

TEST_F(CloneObjectTest, ARectTransformIsClonedWithItsRectangle)
{
    GameObject* canvas = MakeRect("Canvas", nullptr, Vector2f(800, 600));
    GameObject* button = MakeRect("Button", canvas, Vector2f(120, 40));

    GameObject* clone = static_cast<GameObject*>(CloneObject(*canvas));
    ASSERT_NE(nullptr, clone);
    ASSERT_TRUE(TransformOf(clone)->Is<UI::RectTransform>());
    GameObject* cloneButton = ChildNamed(clone, "Button");
    ASSERT_NE(nullptr, cloneButton);
    ASSERT_TRUE(TransformOf(cloneButton)->Is<UI::RectTransform>());
    const UI::RectTransform* sourceRect = static_cast<UI::RectTransform*>(TransformOf(button));
    const UI::RectTransform* cloneRect = static_cast<UI::RectTransform*>(TransformOf(cloneButton));
    EXPECT_EQ(sourceRect->GetSizeDelta().x, cloneRect->GetSizeDelta().x);
    EXPECT_EQ(sourceRect->GetSizeDelta().y, cloneRect->GetSizeDelta().y);
    EXPECT_EQ(0.25f, cloneRect->GetPivot().x);
    EXPECT_EQ(0.75f, cloneRect->GetPivot().y);
    ExpectConsistent(TransformOf(clone));

    // The source button lies under the canvas, but its clone has no parent, so the given position
    // is met in world space while the size of 120 is kept.
    GameObject* placed = static_cast<GameObject*>(InstantiateObject(*button, Vector3f(3, 4, 0), Quaternionf(0, 0, 0, 1)));
    ASSERT_NE(nullptr, placed);
    EXPECT_TRUE(Near(Vector3f(3, 4, 0), TransformOf(placed)->GetPosition()));
    EXPECT_EQ(120.0f, static_cast<UI::RectTransform*>(TransformOf(placed))->GetSizeDelta().x);
}

TEST_F(CloneObjectTest, AResultDestroyedWhileAwakeningIsNullAndTheOtherClonesStay)
{
    GameObject* source = Make("Fragile");
    SelfDestroyer* destroyer = NewObject<SelfDestroyer>();
    destroyer->armed = true;
    source->AppendComponent(destroyer);
    LinkBehaviour* link = AddLink(source, 3, nullptr);

    // The result is looked up by ID again after the awakening; the destroyed clone's ID no longer
    // leads to an object.
    EXPECT_EQ(nullptr, CloneObject(*destroyer));
    dynamic_array<Object*> links(kMemTempAlloc);
    Object::FindAllDerivedObjects(LinkBehaviour::GetTypeStatic(), links, false);
    ASSERT_EQ(2u, links.size());
    // The search promises no order here, so the clone is whichever of the two is not the source.
    LinkBehaviour* cloneLink = static_cast<LinkBehaviour*>(links[0] == link ? links[1] : links[0]);
    ASSERT_NE(nullptr, cloneLink->GetGameObject());
    EXPECT_STREQ("Fragile(Clone)", cloneLink->GetGameObject()->GetName());
    EXPECT_EQ(2u, cloneLink->GetGameObject()->GetComponentCount()) << "transform and link; the destroyer is gone";
}

TEST_F(CloneObjectTest, TheScriptInstanceHookSeesEveryCloneBeforeItsDataArrive)
{
    GameObject* root = Make("root");
    GameObject* child = Make("child", root);
    AddLink(child, 9, nullptr);
    s_HookCalls.clear();
    SetCloneScriptInstanceHook(&RecordScriptInstanceHook);
    GameObject* clone = static_cast<GameObject*>(CloneObject(*root));
    // Taken out before the first assertion, so a failure cannot leave the hook installed for later
    // tests.
    SetCloneScriptInstanceHook(nullptr);
    ASSERT_NE(nullptr, clone);
    // Two game objects, two transforms and the link.
    ASSERT_EQ(5u, s_HookCalls.size());
    int links = 0;
    for (const HookCall& call : s_HookCalls)
    {
        Object* cloneObject = Object::IDToPointer(call.clone);
        ASSERT_NE(nullptr, cloneObject);
        EXPECT_EQ(Object::IDToPointer(call.source)->GetType(), cloneObject->GetType());
        if (cloneObject->Is<LinkBehaviour>())
        {
            ++links;
            // The link still has its default 0 when the hook sees it, and the source's 9 once
            // cloning is done.
            EXPECT_EQ(0, call.cloneValueAtHook);
            EXPECT_EQ(9, static_cast<LinkBehaviour*>(cloneObject)->value);
        }
    }
    EXPECT_EQ(1, links);
}

TEST_F(CloneObjectTest, AClonedRootJoinsTheSceneOfItsSourceAndAChildCloneItsParentsScene)
{
    RuntimeSceneManager manager;
    SetRuntimeSceneManager(&manager);
    RuntimeScene* first = manager.CreateAndActivateEmptyScene();
    GameObject* source = Make("source");
    GameObject* child = Make("child", source);
    // Adds the source to the first scene only if creating it has not already done so, since a
    // second add would spoil the root counts.
    if (TransformOf(source)->GetScene() == nullptr)
        first->AddRoot(*TransformOf(source));
    // Making a second scene active separates the source's scene from the active one; with a single
    // scene the checks could not tell which was used.
    RuntimeScene* second = manager.CreateAndActivateEmptyScene();
    ASSERT_EQ(first, TransformOf(source)->GetScene());

    GameObject* clone = static_cast<GameObject*>(CloneObject(*source));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(first, TransformOf(clone)->GetScene()) << "the source's scene, not the active one";
    EXPECT_EQ(2u, first->GetRootCount());
    EXPECT_EQ(0u, second->GetRootCount());

    // A child clone is in its parent's scene without being a root.
    GameObject* childClone = static_cast<GameObject*>(CloneObject(*child));
    ASSERT_NE(nullptr, childClone);
    EXPECT_EQ(first, TransformOf(childClone)->GetScene());
    GameObject* underClone = static_cast<GameObject*>(CloneObjectWithParent(*child, *TransformOf(clone), false));
    ASSERT_NE(nullptr, underClone);
    EXPECT_EQ(first, TransformOf(underClone)->GetScene());
    // The source, its clone and the parentless clone of the child. The clone placed under a parent
    // adds no root.
    EXPECT_EQ(3u, first->GetRootCount());

    // The scenes unlink their roots when the manager goes at the end of the test.
    SetRuntimeSceneManager(nullptr);
}

TEST_F(CloneObjectTest, AnIslandTooLargeForTheStackArraysIsClonedWhole)
{
    // 601 nodes: the index map no longer fits in its stack buffer.
    GameObject* root = Make("root");
    GameObject* parent = root;
    // Each hundredth object starts again at the root, giving six chains of 100. The index map
    // needs at least 601 * 4 = 2404 bytes, more than the 1999 of the stack buffer.
    for (int i = 0; i < 600; ++i)
        parent = Make(("child" + std::to_string(i)).c_str(), i % 100 == 0 ? root : parent);
    GameObject* clone = static_cast<GameObject*>(CloneObject(*root));
    ASSERT_NE(nullptr, clone);
    ASSERT_EQ(6u, TransformOf(clone)->GetChildCount());
    EXPECT_EQ(601, TransformOf(clone)->GetHierarchyUnsynced()->deepChildCount[0]);
    EXPECT_NE(nullptr, ChildNamed(clone, "child500/child501/child502"));
    ExpectConsistent(TransformOf(clone));
}

TEST_F(CloneObjectTest, ALargeIslandWakesInSourceIDOrderWithItsReferencesRemapped)
{
    // Well over a hundred objects whose instance IDs follow neither the hierarchy nor
    // the creation of the game objects.
    constexpr int kNodes = 45;
    GameObject* root = Make("root");
    std::vector<GameObject*> nodes;
    // A tree with up to three children per node: node k hangs under node (k - 1) / 3, so nodes 1
    // to 3 are under node 0. The parent's index is always smaller, so it exists already.
    for (int k = 0; k < kNodes; ++k)
        nodes.push_back(Make(("node" + std::to_string(k)).c_str(), k == 0 ? root : nodes[static_cast<size_t>((k - 1) / 3)]));
    std::vector<WakeLogger*> loggers(kNodes);
    for (int i = 0; i < kNodes; ++i)
    {
        // 17 and 45 share no factor, so each node is visited once, in the order 0, 17, 34, 6, 23
        // and so on. The loggers' creation order thus differs from the node order.
        const int k = (i * 17) % kNodes;
        WakeLogger* logger = NewObject<WakeLogger>();
        logger->value = k;
        // Each logger refers to the next node's transform, and the last one wraps round to node 0.
        logger->target = TransformOf(nodes[static_cast<size_t>((k + 1) % kNodes)])->GetInstanceID();
        nodes[static_cast<size_t>(k)]->AppendComponent(logger);
        loggers[static_cast<size_t>(k)] = logger;
    }
    std::vector<WakeLogger*> bySourceID = loggers;
    // The expected order is worked out from the source IDs alone. The island has 2 + 45 * 3 = 137
    // objects, enough for cloning to take its radix sort.
    std::sort(bySourceID.begin(), bySourceID.end(), [](const WakeLogger* a, const WakeLogger* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    std::vector<int32_t> expected;
    for (const WakeLogger* logger : bySourceID)
        expected.push_back(logger->value);

    s_WokenValues.clear();
    GameObject* clone = static_cast<GameObject*>(CloneObject(*root));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(expected, s_WokenValues);
    ExpectConsistent(TransformOf(clone));
    // Every clone logger refers to the clone of its source's target.
    std::vector<Transform*> pending{TransformOf(clone)};
    int checked = 0;
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < transform->GetChildCount(); ++i)
            pending.push_back(transform->GetChild(static_cast<int>(i)));
        GameObject* owner = transform->GetGameObject();
        // The root has no logger.
        if (owner == clone)
            continue;
        ASSERT_EQ(2u, owner->GetComponentCount());
        const WakeLogger* logger = static_cast<const WakeLogger*>(owner->GetComponentAt(1));
        Object* target = Object::IDToPointer(logger->target);
        ASSERT_NE(nullptr, target);
        ASSERT_TRUE(target->Is<Transform>());
        // The copied value is the node's number, so it leads back to the source node whose
        // transform the source logger referred to.
        const Transform* sourceTarget = TransformOf(nodes[static_cast<size_t>((logger->value + 1) % kNodes)]);
        EXPECT_NE(sourceTarget, target) << "logger " << logger->value;
        // Only the returned clone gets the suffix, so a node's clone keeps its source's name. Same
        // name but another object means that the reference was redirected to the right clone.
        EXPECT_EQ(std::string(sourceTarget->GetGameObjectName()), static_cast<Transform*>(target)->GetGameObjectName()) << "logger " << logger->value;
        ++checked;
    }
    // Guards against a walk that passes because nodes are missing from the clone.
    EXPECT_EQ(kNodes, checked);
}

TEST_F(CloneObjectTest, ATransformWithoutAGameObjectIsClonedWithItsPoseAndSubtree)
{
    Transform* bare = NewObject<Transform>();
    bare->ResetToDefaults();
    bare->SetLocalPosition(Vector3f(1, 2, 3));
    Transform* bareChild = NewObject<Transform>();
    bareChild->ResetToDefaults();
    ASSERT_TRUE(bareChild->SetParent(bare, Transform::kLocalPositionStays));
    bareChild->SetLocalPosition(Vector3f(0, 4, 0));

    // The source is itself the root of the island, so its child is copied too although no game
    // object holds either of them.
    Object* clone = CloneObject(*bare);
    ASSERT_NE(nullptr, clone);
    ASSERT_TRUE(clone->Is<Transform>());
    Transform* cloned = static_cast<Transform*>(clone);
    EXPECT_NE(bare, cloned);
    EXPECT_EQ(nullptr, cloned->GetParent());
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), cloned->GetLocalPosition()));
    ASSERT_EQ(1u, cloned->GetChildCount());
    EXPECT_NE(bareChild, cloned->GetChild(0));
    // With no rotation or scale the local positions add up: (1, 2, 3) + (0, 4, 0) = (1, 6, 3).
    EXPECT_TRUE(Near(Vector3f(1, 6, 3), cloned->GetChild(0)->GetPosition()));
    ExpectConsistent(cloned);
    EXPECT_EQ(1u, bare->GetChildCount());

    // These transforms have no game object to go with, so the test destroys them itself, children
    // before parents; the cloned child must be fetched while its parent still exists.
    Object::DestroyPersistentAware(cloned->GetChild(0));
    Object::DestroyPersistentAware(cloned);
    Object::DestroyPersistentAware(bareChild);
    Object::DestroyPersistentAware(bare);
}
