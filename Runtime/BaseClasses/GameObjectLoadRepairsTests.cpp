/*
 * Runs the load-time repairs on small trees with faulty component lists and checks the log
 * messages, the resulting list and the tree links. Surplus transforms are listed through AddExtra,
 * and entries without a component come from a stream written by hand. The vectors m_Transforms and
 * m_GameObjects own what is put into them, so a merged-away transform can still be examined after
 * the repair. A transform that the repair itself adds is not among them, so the test that caused
 * it has to destroy it.
 */
#include "Runtime/BaseClasses/GameObjectLoadRepairs.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TestPersistentManager.h"
#include "Runtime/Transform/RectTransformTestFixture.h"

using UI::RectTransform;

namespace
{
// The helpers only put the faults in place; the tests call CheckConsistency or
// EnsureSingleTransformFirst themselves, usually with a LogCapture already open.
class GameObjectLoadRepairsTest : public RectTransformTest
{
protected:
    GameObject* OwnerOf(Transform* transform) { return transform->GetGameObject(); }

    // A second transform of type T listed on the game object of `first`.
    template<typename T>
    T* AddExtra(GameObject* go)
    {
        m_Transforms.push_back(std::make_unique<T>(kMemTransform, 0));
        T* extra = static_cast<T*>(m_Transforms.back().get());
        extra->ResetToDefaults();
        // The duplicate pass compares instance IDs, so the extra transform needs one of its own;
        // as the third in the vector it gets 6.
        extra->SetInstanceID(static_cast<int32_t>(m_Transforms.size()) * 2);
        extra->SetTypeIndexFromTypeInfo();
        go->AttachComponentNoNotify(extra);
        return extra;
    }

    // A game object read from a stream whose one component entry names `instanceID`.
    GameObject* ReadGameObjectListing(int32_t instanceID)
    {
        // The fields must follow the stream form of GameObject: one reference, layer 0, a name of
        // five characters, tag 0 and a cleared active flag. Align pads after the single byte of
        // the flag.
        StreamWriteTransfer writer;
        writer.WriteCount(1);
        pptr_detail::TransferStreamWrite(instanceID, writer);
        writer.Write<uint32_t>(0);
        writer.WriteString("ghost", 5);
        writer.Write<uint16_t>(0);
        writer.Write<uint8_t>(0);
        writer.Align();
        m_GameObjects.push_back(std::make_unique<GameObject>(kMemBaseObject, 0));
        GameObject* go = m_GameObjects.back().get();
        go->SetTypeIndexFromTypeInfo();
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        go->ReadFromStream(reader);
        return go;
    }

    // The repairs left only the transform they added; it goes away here.
    static void ExpectOnlyAnAddedTransform(GameObject* go)
    {
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(1u, go->GetComponentCount());
        Nuvro::Component* added = go->GetComponentAt(0);
        ASSERT_TRUE(added->Is<Transform>());
        static_cast<Transform*>(added)->CleanupBeforeDestroy();
        Object::DestroyPersistentAware(added);
    }

    // Keeps the order of logging, so comparing with an expected list also fails on an extra,
    // missing or misplaced message.
    static std::vector<std::string> MessagesOf(const LogCapture& capture)
    {
        std::vector<std::string> messages;
        for (const CapturedLog& record : capture.Records())
            messages.push_back(record.message);
        return messages;
    }
};
} // namespace

TEST_F(GameObjectLoadRepairsTest, AGameObjectWithoutATransformGetsOneAtIndexZero)
{
    m_GameObjects.push_back(std::make_unique<GameObject>(kMemBaseObject, 0));
    GameObject* go = m_GameObjects.back().get();
    go->SetTypeIndexFromTypeInfo();
    LogCapture capture;
    // The earlier passes have nothing to do on an empty list. EnsureSingleTransformFirst returns
    // false here, but the count of listed transforms is 0, so no message about multiple transforms
    // follows.
    go->CheckConsistency();
    EXPECT_EQ(std::vector<std::string>{"Transform component could not be found on game object. Adding one!"}, MessagesOf(capture));
    ASSERT_EQ(1u, go->GetComponentCount());
    Nuvro::Component* added = go->GetComponentAt(0);
    ASSERT_TRUE(added->Is<Transform>());
    EXPECT_EQ(go, added->GetGameObject());
    EXPECT_EQ(int32_t(added->GetRuntimeTypeIndex()), go->GetComponentTypeIndexAt(0));
    static_cast<Transform*>(added)->CleanupBeforeDestroy();
    Object::DestroyPersistentAware(added);
}

TEST_F(GameObjectLoadRepairsTest, ARectTransformWinsAMixedPairAndTakesOverTheTransform)
{
    // parent -> {before, obj (Transform + RectTransform) -> {kid}, after}
    Transform* parent = Make<Transform>("parent");
    Make<Transform>("before", parent);
    Transform* plain = Make<Transform>("obj", parent);
    Make<Transform>("after", parent);
    Transform* kid = Make<Transform>("kid", plain);
    plain->SetSerializedLocalPose(Vector3f(4, 5, 6), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    parent->GetPosition(); // the tree has a storage before the repair
    ASSERT_NE(nullptr, plain->GetHierarchyUnsynced());
    GameObject* go = OwnerOf(plain);
    // The list is now {plain, rect}: the later entry has to win and the first one has to be
    // erased.
    RectTransform* rect = AddExtra<RectTransform>(go);

    LogCapture capture;
    go->CheckConsistency();
    EXPECT_EQ(std::vector<std::string>{"GameObject has multiple Transform components! Merged into single one."}, MessagesOf(capture));
    ASSERT_EQ(1u, go->GetComponentCount());
    EXPECT_EQ(rect, go->GetComponentAt(0));
    EXPECT_EQ(parent, rect->GetParent());
    // The slot of `plain` was overwritten in place; removing it and appending `rect` would give
    // index 2.
    EXPECT_EQ(1, rect->GetSiblingIndex());
    EXPECT_EQ(3u, parent->GetChildCount());
    EXPECT_EQ(nullptr, plain->GetParent());
    EXPECT_EQ(0u, plain->GetChildCount());
    ASSERT_EQ(1u, rect->GetChildCount());
    EXPECT_EQ(kid, rect->GetChild(0));
    EXPECT_EQ(rect, kid->GetParent());
    EXPECT_EQ(Vector3f(4, 5, 6), rect->GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), rect->GetLocalScale());
    // The anchored position is the x and y of the local position (4, 5, 6).
    EXPECT_EQ(Vector2f(4, 5), rect->GetAnchoredPosition());
    // One storage again holds the whole tree, the merged-away transform is outside it.
    ASSERT_NE(nullptr, parent->GetHierarchyUnsynced());
    EXPECT_EQ(parent->GetHierarchyUnsynced(), rect->GetHierarchyUnsynced());
    EXPECT_EQ(parent->GetHierarchyUnsynced(), kid->GetHierarchyUnsynced());
    // The root's count includes the root itself: parent, before, rect, after and kid make 5.
    EXPECT_EQ(5, parent->GetHierarchyUnsynced()->deepChildCount[0]);
    EXPECT_EQ(nullptr, plain->GetHierarchyUnsynced());
}

// The merge clears the storages of both trees and builds the kept tree's again: a system
// that set its interest on a node itself, as a renderer does, still hears of it afterwards.
TEST_F(GameObjectLoadRepairsTest, InterestSetOnNodesOfAMergedTreeIsStillThereAfterTheMerge)
{
    // parent -> {sibling, obj (Transform + RectTransform) -> {kid}}
    Transform* parent = Make<Transform>("parent");
    Transform* sibling = Make<Transform>("sibling", parent);
    Transform* plain = Make<Transform>("obj", parent);
    Transform* kid = Make<Transform>("kid", plain);
    parent->GetPosition();
    const TransformChangeSystemHandle watcher = m_Dispatches.Changes().RegisterSystem("watcher", 1u << kTransformChangePosition);
    for (Transform* watched : {sibling, kid})
    {
        // This access refers to the storage built by GetPosition, which the merge clears, so it
        // serves only to set the interest now.
        const TransformAccess access = watched->GetTransformAccess();
        m_Dispatches.Changes().SetSystemInterested(*access.hierarchy, access.index, watcher, true);
    }
    GameObject* go = OwnerOf(plain);
    RectTransform* rect = AddExtra<RectTransform>(go);

    LogCapture capture;
    go->CheckConsistency();
    ASSERT_EQ(rect, kid->GetParent());
    sibling->SetLocalPosition(Vector3f(1, 0, 0));
    kid->SetLocalPosition(Vector3f(2, 0, 0));
    // Nobody watches `parent`, so its move must add no third entry, even though it carries both
    // watched transforms along.
    parent->SetLocalPosition(Vector3f(3, 0, 0));
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    m_Dispatches.Changes().GetChangedTransforms(watcher, changed);
    ASSERT_EQ(2u, changed.size());
    // Compared with accesses read after the merge, because the ones used to set the interest refer
    // to the old storage.
    EXPECT_EQ(sibling->GetTransformAccessUnsynced(), changed[0]);
    EXPECT_EQ(kid->GetTransformAccessUnsynced(), changed[1]);
}

// The transform that wins the merge takes the place of the one merged away: what systems
// set on that place's node, and a move they have not collected yet, go with it.
TEST_F(GameObjectLoadRepairsTest, InterestSetOnTheNodeOfTheMergedAwayTransformGoesToTheOneThatStays)
{
    struct Case
    {
        const char* name;
        bool movedBeforeTheMerge;
        bool reparentedAfterTheMerge;
    };
    // Each case must end in exactly one report for the transform that stays, whether the cause was
    // its own move, an earlier move of the one merged away, or a new parent.
    const Case cases[] = {
        {"moved after the merge", false, false},
        {"moved before the merge, not collected", true, false},
        {"reparented after the merge", false, true},
    };
    // Both systems are registered once for the whole table, while each case builds a tree of its
    // own.
    const TransformChangeSystemHandle watcher = m_Dispatches.Changes().RegisterSystem("watcher", 1u << kTransformChangePosition);
    // Static, so that the callback can count without capturing anything.
    static int s_ParentChanges;
    const TransformHierarchyChangeSystemHandle parents = m_Dispatches.Hierarchy().RegisterSystem(
        "parents", kHierarchyChangeParent, [](const TransformAccess*, uint32_t count) { s_ParentChanges += static_cast<int>(count); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* parent = Make<Transform>("parent");
        Transform* plain = Make<Transform>("obj", parent);
        Transform* other = Make<Transform>("other", parent);
        parent->GetPosition();
        // Both interests go on the node of the transform that is about to be merged away; `rect`
        // never gets any set on it directly.
        const TransformAccess access = plain->GetTransformAccess();
        m_Dispatches.Changes().SetSystemInterested(*access.hierarchy, access.index, watcher, true);
        m_Dispatches.Hierarchy().SetSystemInterested(*access.hierarchy, access.index, parents, true);
        if (c.movedBeforeTheMerge)
            plain->SetLocalPosition(Vector3f(1, 0, 0));
        GameObject* go = OwnerOf(plain);
        RectTransform* rect = AddExtra<RectTransform>(go);

        LogCapture capture;
        go->CheckConsistency();
        ASSERT_EQ(rect, go->QueryComponent<Transform>());
        // Drops what earlier cases or the merge itself may have added, so the count covers the
        // reparenting below alone.
        s_ParentChanges = 0;
        // The second case does nothing here: its one report has to come from the move made on
        // `plain` before the merge.
        if (c.reparentedAfterTheMerge)
            ASSERT_TRUE(rect->SetParent(other));
        else if (!c.movedBeforeTheMerge)
            rect->SetLocalPosition(Vector3f(2, 0, 0));
        // Nobody watches `other`, so it gets no entry of its own. In the third case it is the
        // parent of `rect`, which must still be listed just once.
        other->SetLocalPosition(Vector3f(3, 0, 0));

        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        m_Dispatches.Changes().GetChangedTransforms(watcher, changed);
        ASSERT_EQ(1u, changed.size());
        EXPECT_EQ(rect->GetTransformAccessUnsynced(), changed[0]);
        EXPECT_EQ(c.reparentedAfterTheMerge ? 1 : 0, s_ParentChanges);
    }
}

TEST_F(GameObjectLoadRepairsTest, TheOrderOfAMixedPairDoesNotMatter)
{
    RectTransform* rect = MakeRect("obj");
    rect->SetAnchoredPosition(Vector2f(7, 8));
    // The pair is listed the other way round than in the tests above: the rect transform is first,
    // stays at index 0, and the plain one is erased.
    Transform* plain = AddExtra<Transform>(OwnerOf(rect));
    plain->SetSerializedLocalPose(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    Transform* child = Make<Transform>("child", plain);

    LogCapture capture;
    OwnerOf(rect)->CheckConsistency();
    EXPECT_EQ(1, capture.Count("Merged into single one."));
    ASSERT_EQ(1u, OwnerOf(rect)->GetComponentCount());
    EXPECT_EQ(rect, OwnerOf(rect)->GetComponentAt(0));
    EXPECT_EQ(rect, child->GetParent());
    // The pose still comes from the plain transform, so (7, 8) gives way to the x and y of (1, 2,
    // 3).
    EXPECT_EQ(Vector2f(1, 2), rect->GetAnchoredPosition());
}

TEST_F(GameObjectLoadRepairsTest, TransformsOfOneClassFoldIntoTheFirstWithoutItsPose)
{
    Transform* first = Make<Transform>("obj");
    first->SetSerializedLocalPose(Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    GameObject* go = OwnerOf(first);
    Transform* second = AddExtra<Transform>(go);
    Transform* third = AddExtra<Transform>(go);
    second->SetSerializedLocalPose(Vector3f(9, 9, 9), Quaternionf(0, 0, 0, 1), Vector3f(3, 3, 3));
    Transform* secondChild = Make<Transform>("a", second);
    Transform* thirdChild = Make<Transform>("b", third);

    LogCapture capture;
    // {first, second, third} shrinks to {first, third} and then to {first}. The third transform
    // moves to index 1 and is examined there, and the message is logged once for both merges.
    go->CheckConsistency();
    EXPECT_EQ(std::vector<std::string>{"GameObject has multiple Transform components! Merged into single one."}, MessagesOf(capture));
    ASSERT_EQ(1u, go->GetComponentCount());
    EXPECT_EQ(first, go->GetComponentAt(0));
    // Transforms of one class merge without copyPose, so the position (9, 9, 9) and scale (3, 3,
    // 3) of `second` are not taken over.
    EXPECT_EQ(Vector3f(1, 1, 1), first->GetSerializedLocalPosition());
    EXPECT_EQ(Vector3f(1, 1, 1), first->GetSerializedLocalScale());
    // The children are appended in the order of the merges, those of `second` before those of
    // `third`.
    ASSERT_EQ(2u, first->GetChildCount());
    EXPECT_EQ(secondChild, first->GetChild(0));
    EXPECT_EQ(thirdChild, first->GetChild(1));
}

TEST_F(GameObjectLoadRepairsTest, AnAssetWithTwoTransformsIsLeftAlone)
{
    Transform* first = Make<Transform>("prefab");
    GameObject* go = OwnerOf(first);
    // For a persistent object EnsureSingleTransformFirst gives up at the second transform, before
    // it changes a link, so the list and the child of `second` must both survive.
    go->SetPersistent(true);
    Transform* second = AddExtra<Transform>(go);
    Make<Transform>("child", second);

    LogCapture capture;
    go->CheckConsistency();
    EXPECT_EQ(std::vector<std::string>{"Prefab has multiple Transform components! Removing them automatically would not be safe."}, MessagesOf(capture));
    ASSERT_EQ(2u, go->GetComponentCount());
    EXPECT_EQ(first, go->GetComponentAt(0));
    EXPECT_EQ(second, go->GetComponentAt(1));
    EXPECT_EQ(1u, second->GetChildCount());
    go->SetPersistent(false);
}

TEST_F(GameObjectLoadRepairsTest, TheTransformMovesToTheFront)
{
    m_GameObjects.push_back(std::make_unique<GameObject>(kMemBaseObject, 0));
    GameObject* go = m_GameObjects.back().get();
    go->SetTypeIndexFromTypeInfo();
    // A component that is no transform goes in first, so the transform starts at index 1.
    Nuvro::Component other(kMemBaseObject, 0);
    other.SetInstanceID(1000);
    other.SetTypeIndexFromTypeInfo();
    go->AttachComponentNoNotify(&other);
    Transform* transform = AddExtra<Transform>(go);

    LogCapture capture;
    // Moving the entry is not reported as an error: exactly one transform was listed, so the
    // result is true and nothing is logged.
    EXPECT_TRUE(go->EnsureSingleTransformFirst());
    EXPECT_TRUE(capture.Records().empty());
    ASSERT_EQ(2u, go->GetComponentCount());
    EXPECT_EQ(transform, go->GetComponentAt(0));
    EXPECT_EQ(&other, go->GetComponentAt(1));
}

TEST_F(GameObjectLoadRepairsTest, DuplicateForeignOwnerlessAndEmptyEntries)
{
    Transform* transform = Make<Transform>("hero");
    GameObject* go = OwnerOf(transform);
    Transform* elsewhere = Make<Transform>("villain");

    Nuvro::Component ownerless(kMemBaseObject, 0);
    ownerless.SetInstanceID(1000);
    ownerless.SetTypeIndexFromTypeInfo();
    go->AttachComponentNoNotify(&ownerless);
    go->AttachComponentNoNotify(&ownerless); // listed twice
    // The owner links are changed after attaching, so the repair finds them as set here: none for
    // `ownerless`, and the second game object for `elsewhere`.
    ownerless.SetGameObjectInternal(nullptr);
    go->AttachComponentNoNotify(elsewhere); // owned by another game object
    elsewhere->SetGameObjectInternal(m_GameObjects[1].get());

    LogCapture capture;
    go->CheckConsistency();
    // The order follows the passes: the duplicate first, then the owner checks in list order. No
    // message about multiple transforms comes after them, because the foreign transform is gone
    // before transforms are counted.
    const std::vector<std::string> expected = {
        "Object GameObject (named 'hero') has multiple entries of the same Component component. Removing it!",
        "Component (Component) has a broken GameObject reference. Fixing!",
        "Component (Transform) added to multiple GameObjects! Removing it!",
    };
    EXPECT_EQ(expected, MessagesOf(capture));
    ASSERT_EQ(2u, go->GetComponentCount());
    EXPECT_EQ(transform, go->GetComponentAt(0));
    EXPECT_EQ(&ownerless, go->GetComponentAt(1));
    EXPECT_EQ(go, ownerless.GetGameObject());
    EXPECT_EQ(m_GameObjects[1].get(), elsewhere->GetGameObject());
}

TEST_F(GameObjectLoadRepairsTest, AnEntryThatResolvesToNothingIsRemoved)
{
    // The ID names neither a live object nor a loadable one, so the entry goes in the early
    // cleanup and leaves the object without a transform.
    GameObject* go = ReadGameObjectListing(-999998);
    ASSERT_EQ(1u, go->GetComponentCount());

    LogCapture capture;
    go->CheckConsistency();
    const std::vector<std::string> expected = {"Component could not be loaded when loading game object. Cleaning up!",
                                               "Transform component could not be found on game object. Adding one!"};
    EXPECT_EQ(expected, MessagesOf(capture));
    ExpectOnlyAnAddedTransform(go);
}

TEST_F(GameObjectLoadRepairsTest, AnEntryThatNamesSomethingButGivesNoComponentFailedToLoad)
{
    TestPersistentManager persistent;
    SetPersistentManager(&persistent);
    persistent.AddLoadable(777, nullptr); // in a file, but its load fails
    GameObject* live = NewObject<GameObject>();
    // What decides is whether the ID names something. A live object of another kind and a loadable
    // ID reach the later pass and count as failed loads, while an unknown ID and 0 are cleaned up
    // before it. The brackets are empty because an entry without a component has no class to name.
    const struct
    {
        int32_t instanceID;
        const char* message;
    } cases[] = {
        {live->GetInstanceID(), "Failed to load component ()! Removing it!"}, // live, but a game object
        {777, "Failed to load component ()! Removing it!"},
        {-999998, "Component could not be loaded when loading game object. Cleaning up!"}, // nowhere at all
        {0, "Component could not be loaded when loading game object. Cleaning up!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.instanceID);
        GameObject* go = ReadGameObjectListing(c.instanceID);
        ASSERT_EQ(1u, go->GetComponentCount());
        // The entry arrives without a component in all four cases, so the message depends on the
        // ID alone.
        ASSERT_EQ(nullptr, go->GetComponentAt(0));

        LogCapture capture;
        go->CheckConsistency();
        const std::vector<std::string> expected = {c.message, "Transform component could not be found on game object. Adding one!"};
        EXPECT_EQ(expected, MessagesOf(capture));
        ExpectOnlyAnAddedTransform(go);
    }
    Object::DestroyPersistentAware(live);
    // The manager is a local of this test, so the global pointer to it is cleared before it goes
    // out of scope.
    SetPersistentManager(nullptr);
}

TEST_F(GameObjectLoadRepairsTest, TheKeptTransformTakesOverTheSceneAndAnAddedOneJoinsTheLatestScene)
{
    RuntimeSceneManager scenes;
    SetRuntimeSceneManager(&scenes);
    // Two scenes tell the rules apart: a merge keeps the scene of the old transform, here the
    // first, while an added transform joins the last one in the manager's list.
    RuntimeScene* first = scenes.CreateAndActivateEmptyScene();
    RuntimeScene* latest = scenes.CreateAndActivateEmptyScene();

    Transform* plain = Make<Transform>("obj");
    first->AddRoot(*plain);
    RectTransform* rect = AddExtra<RectTransform>(OwnerOf(plain));
    OwnerOf(plain)->CheckConsistency();
    EXPECT_EQ(first, rect->GetScene());
    EXPECT_TRUE(rect->IsSceneRootLinked());
    EXPECT_FALSE(plain->IsSceneRootLinked());
    // One root shows that `rect` replaced `plain` in the scene and was not listed beside it.
    EXPECT_EQ(1u, first->GetRootCount());

    m_GameObjects.push_back(std::make_unique<GameObject>(kMemBaseObject, 0));
    GameObject* empty = m_GameObjects.back().get();
    empty->SetTypeIndexFromTypeInfo();
    {
        // The error about the missing transform is expected here and its text is compared in
        // another test.
        LogCapture capture;
        empty->CheckConsistency();
    }
    Transform* added = static_cast<Transform*>(empty->GetComponentAt(0));
    EXPECT_EQ(latest, added->GetScene());
    EXPECT_TRUE(added->IsSceneRootLinked());

    // Both roots leave their scenes while the local scene manager that holds them still exists.
    RemoveRootFromScene(*rect);
    RemoveRootFromScene(*added);
    added->CleanupBeforeDestroy();
    Object::DestroyPersistentAware(added);
    SetRuntimeSceneManager(nullptr);
}
