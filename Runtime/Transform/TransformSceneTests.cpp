/*
 * Checks that transforms and runtime scenes stay in step: which scene a new root joins, how
 * reparenting, destroying and replacing change the scenes' root lists, and which scene changes are
 * announced. The fixture installs a manager with two scenes and registers a callback that appends
 * each announcement to a file-level vector. Tests compare that vector as a whole, so they clear it
 * just before the step they examine. Root lists are compared in order, which also pins down where
 * a root is linked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
std::vector<std::pair<int, int>> s_SceneChanges; // (game object ID, new scene handle)
// One element for each callback call. The entries are copied so that a test can compare them after
// the callback has returned.
std::vector<std::pair<uint32_t, std::vector<TransformAccess>>> s_Replaced;

void RecordSceneChange(Object* object, int handle) { s_SceneChanges.push_back({object->GetInstanceID(), handle}); }
void RecordReplaced(const TransformAccess* accesses, uint32_t count)
{
    s_Replaced.push_back({kHierarchyChangeReplaced, std::vector<TransformAccess>(accesses, accesses + count)});
}

// Game objects with real transforms and a scene manager with two scenes; the second
// is active.
class TransformSceneTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        SetRuntimeSceneManager(m_Manager.get());
        m_First = m_Manager->CreateAndActivateEmptyScene();
        m_Second = m_Manager->CreateAndActivateEmptyScene();
        GetGlobalCallbacks().objectSceneChanged.Register(&RecordSceneChange);
        // Cleared last, so that nothing recorded while the fixture is set up reaches a test.
        s_SceneChanges.clear();
        s_Replaced.clear();
    }
    void TearDown() override
    {
        GetGlobalCallbacks().objectSceneChanged.Unregister(&RecordSceneChange);
        // The base fixture is torn down while the manager is still installed, so a root destroyed
        // there can still leave a live scene. The global pointer is then reset before the manager
        // is freed, so it never points to a dead one.
        GameObjectTest::TearDown();
        SetRuntimeSceneManager(nullptr);
        m_Manager.reset();
    }

    static std::vector<Transform*> Roots(RuntimeScene* scene)
    {
        std::vector<Transform*> roots;
        List<Transform>& list = scene->GetRoots();
        // The walk ends at the list's end node or at null, whichever comes first, and gives an
        // empty vector for a scene without roots.
        for (ListNode<Transform>* node = list.first(); node != nullptr && node != list.end(); node = node->GetNext())
            roots.push_back(node->GetData());
        return roots;
    }

    // As a member it creates the global dispatches before SetUp runs and removes them after
    // TearDown, so they exist for as long as the fixture's objects do.
    ScopedTransformDispatches m_Dispatches;
    std::unique_ptr<RuntimeSceneManager> m_Manager = std::make_unique<RuntimeSceneManager>();
    // Both scenes belong to m_Manager, so these pointers are valid only until TearDown frees it.
    RuntimeScene* m_First = nullptr;
    RuntimeScene* m_Second = nullptr;
};

TEST_F(TransformSceneTest, NewRootsJoinTheSceneForNewRootsUnlessStoredInAnAsset)
{
    GameObject* root = MakeGameObject("root");
    EXPECT_EQ(m_Second, TransformOf(root)->GetScene());
    EXPECT_EQ(m_Second->GetHandle(), root->GetSceneHandle());
    EXPECT_EQ(std::vector<Transform*>{TransformOf(root)}, Roots(m_Second));
    // The second scene is the active one, so the root lands there, and its arrival is announced
    // exactly once.
    const std::vector<std::pair<int, int>> announced = {{root->GetInstanceID(), m_Second->GetHandle()}};
    EXPECT_EQ(announced, s_SceneChanges);

    // A child is in its root's scene without being a root of it. It was created as a
    // root of the same scene, so joining the tree announces nothing further.
    GameObject* child = MakeGameObject("child", TransformOf(root));
    EXPECT_FALSE(TransformOf(child)->IsSceneRootLinked());
    EXPECT_EQ(m_Second, TransformOf(child)->GetScene());
    EXPECT_EQ(m_Second->GetHandle(), child->GetSceneHandle());
    EXPECT_EQ(std::vector<Transform*>{TransformOf(root)}, Roots(m_Second));
    const std::vector<std::pair<int, int>> both = {{root->GetInstanceID(), m_Second->GetHandle()}, {child->GetInstanceID(), m_Second->GetHandle()}};
    EXPECT_EQ(both, s_SceneChanges);

    // While a scene integrates, new roots go there.
    m_Manager->BeginSceneIntegration(m_First);
    // The second scene is still the active one here, so finding the new root in the first shows
    // that integration takes precedence.
    GameObject* loaded = MakeGameObject("loaded");
    m_Manager->EndSceneIntegration(m_First);
    EXPECT_EQ(m_First, TransformOf(loaded)->GetScene());

    // A transform stored in an asset joins no scene.
    GameObject* prefab = NewObject<GameObject>();
    prefab->ResetToDefaults();
    // The object was not made by MakeGameObject, so it is entered in the fixture's lists by hand.
    m_Created.push_back(prefab);
    m_CreatedIDs.push_back(prefab->GetInstanceID());
    Transform* stored = NewObject<Transform>();
    stored->ResetToDefaults();
    // The flag is set before the transform is attached, so by the time it gets a game object it
    // already counts as stored.
    stored->SetPersistent(true);
    prefab->InsertComponentFirst(stored);
    EXPECT_FALSE(stored->IsSceneRootLinked());
    EXPECT_EQ(nullptr, stored->GetScene());
    // Without a scene of its own a game object reports the active scene.
    EXPECT_EQ(m_Second->GetHandle(), prefab->GetSceneHandle());
}

TEST_F(TransformSceneTest, WithoutScenesTheSceneHandleIsMinusOne)
{
    // There are two ways to have no scene: no manager at all, and below, a manager whose scenes
    // have been removed. The handle is -1 in both.
    SetRuntimeSceneManager(nullptr);
    GameObject* unmanaged = MakeGameObject("unmanaged");
    EXPECT_FALSE(TransformOf(unmanaged)->IsSceneRootLinked());
    EXPECT_EQ(-1, unmanaged->GetSceneHandle());

    SetRuntimeSceneManager(m_Manager.get());
    // With both scenes gone there is neither a scene for a new root to join nor an active one
    // whose handle could be reported instead.
    m_Manager->RemoveScene(m_Second);
    m_Manager->RemoveScene(m_First);
    GameObject* sceneless = MakeGameObject("sceneless");
    EXPECT_EQ(nullptr, TransformOf(sceneless)->GetScene());
    EXPECT_EQ(-1, sceneless->GetSceneHandle());
}

TEST_F(TransformSceneTest, ReparentingMovesRootsBetweenScenesAndKeepsTheSceneOfADetachedChild)
{
    // home and extra become roots of the first scene and visitor the only root of the second. The
    // record is cleared afterwards, so it holds only what reparenting announces.
    m_Manager->SetActiveScene(m_First);
    GameObject* home = MakeGameObject("home");
    GameObject* extra = MakeGameObject("extra");
    m_Manager->SetActiveScene(m_Second);
    GameObject* visitor = MakeGameObject("visitor");
    s_SceneChanges.clear();

    // A root joining a tree of another scene leaves its scene's roots and is told.
    ASSERT_TRUE(TransformOf(visitor)->SetParent(TransformOf(home)));
    // visitor was the second scene's only root, so the list must now be empty.
    EXPECT_TRUE(Roots(m_Second).empty());
    EXPECT_EQ(m_First, TransformOf(visitor)->GetScene());
    const std::vector<std::pair<int, int>> joined = {{visitor->GetInstanceID(), m_First->GetHandle()}};
    EXPECT_EQ(joined, s_SceneChanges);

    // Moving inside the scene changes nothing of it.
    ASSERT_TRUE(TransformOf(visitor)->SetParent(TransformOf(extra)));
    EXPECT_EQ(joined, s_SceneChanges);

    // Becoming a root again keeps the scene it was in, not the active one.
    ASSERT_TRUE(TransformOf(visitor)->SetParent(nullptr));
    // The detached transform is linked behind the existing roots, so the order is home, extra,
    // visitor.
    const std::vector<Transform*> roots = {TransformOf(home), TransformOf(extra), TransformOf(visitor)};
    EXPECT_EQ(roots, Roots(m_First));
    EXPECT_EQ(m_First, TransformOf(visitor)->GetScene());
    EXPECT_EQ(joined, s_SceneChanges);
}

TEST_F(TransformSceneTest, AStoredTransformThatBecomesARootLeavesTheScenes)
{
    GameObject* holder = MakeGameObject("holder");
    GameObject* stored = MakeGameObject("stored", TransformOf(holder));
    Transform* transform = TransformOf(stored);
    // The flag is set while the transform is still a child, so the detaching meets a stored
    // transform and links it to no scene. It is taken off again before the checks, which shows
    // that clearing the flag does not link the transform either.
    transform->SetPersistent(true);
    s_SceneChanges.clear();
    ASSERT_TRUE(transform->SetParent(nullptr));
    transform->SetPersistent(false);
    EXPECT_FALSE(transform->IsSceneRootLinked());
    EXPECT_EQ(nullptr, transform->GetScene());
    EXPECT_EQ(std::vector<Transform*>{TransformOf(holder)}, Roots(m_Second));
    // Leaving the scenes is announced with handle 0, not with the -1 that a game object reports
    // when there is no scene.
    const std::vector<std::pair<int, int>> left = {{stored->GetInstanceID(), 0}};
    EXPECT_EQ(left, s_SceneChanges);
}

TEST_F(TransformSceneTest, DestroyingARootTakesItOutOfItsScene)
{
    GameObject* doomed = MakeGameObject("doomed");
    GameObject* kept = MakeGameObject("kept");
    MakeGameObject("child", TransformOf(doomed));
    DestroyGameObject(doomed);
    EXPECT_EQ(std::vector<Transform*>{TransformOf(kept)}, Roots(m_Second));
}

TEST_F(TransformSceneTest, AReplacementTransformTakesOverEveryPlaceOfTheOldOne)
{
    // The tree is parent -> {before, middle -> {first, second}, after}. The replaced transform has
    // a sibling on each side and children of its own, so a wrong position or a lost link would
    // show.
    GameObject* parent = MakeGameObject("parent");
    GameObject* before = MakeGameObject("before", TransformOf(parent));
    GameObject* middle = MakeGameObject("middle", TransformOf(parent));
    GameObject* after = MakeGameObject("after", TransformOf(parent));
    GameObject* first = MakeGameObject("first", TransformOf(middle));
    GameObject* second = MakeGameObject("second", TransformOf(middle));
    Transform* old = TransformOf(middle);
    old->SetLocalPosition(Vector3f(1, 2, 3));
    // Storage, slot and ID are noted now because the replacement destroys the old transform, which
    // cannot be asked afterwards.
    const TransformAccess access = old->GetTransformAccess();
    const int32_t oldID = old->GetInstanceID();

    TransformHierarchyChangeDispatch& dispatch = m_Dispatches.Hierarchy();
    TransformHierarchyChangeSystemHandle system = dispatch.RegisterSystem("replaced", kHierarchyChangeReplaced, &RecordReplaced);
    // Every node of the tree is watched from slot 0 on, so the single entry expected below proves
    // that the neighbours are not reported.
    for (int32_t k = 0; k != -1; k = access.hierarchy->next[k])
        dispatch.SetSystemInterested(*access.hierarchy, static_cast<uint32_t>(k), system, true);

    Transform* replacement = NewObject<Transform>();
    replacement->ResetToDefaults();
    middle->ReplaceTransform(replacement);

    EXPECT_EQ(nullptr, Object::IDToPointer(oldID));
    EXPECT_EQ(replacement, middle->GetComponentAt(0));
    EXPECT_EQ(1u, middle->GetComponentCount());
    EXPECT_EQ(middle, replacement->GetGameObject());
    const std::vector<Transform*> siblings(TransformOf(parent)->GetChildrenInternal().begin(), TransformOf(parent)->GetChildrenInternal().end());
    EXPECT_EQ((std::vector<Transform*>{TransformOf(before), replacement, TransformOf(after)}), siblings);
    EXPECT_EQ(TransformOf(parent), replacement->GetParent());
    ASSERT_EQ(2u, replacement->GetChildCount());
    EXPECT_EQ(TransformOf(first), replacement->GetChild(0));
    EXPECT_EQ(replacement, TransformOf(second)->GetParent());
    const TransformAccess now = replacement->GetTransformAccess();
    // The storage and the slot stay the same; only the object that the slot points to changes.
    EXPECT_EQ(access.hierarchy, now.hierarchy);
    EXPECT_EQ(access.index, now.index);
    EXPECT_EQ(replacement, now.hierarchy->transforms[now.index]);
    EXPECT_EQ(Vector3f(1, 2, 3), replacement->GetLocalPosition());
    // The pose must also reach the replacement's own serialized fields, which held defaults
    // before.
    EXPECT_EQ(Vector3f(1, 2, 3), replacement->GetSerializedLocalPosition());

    ASSERT_EQ(1u, s_Replaced.size());
    ASSERT_EQ(1u, s_Replaced[0].second.size());
    EXPECT_EQ(now.index, s_Replaced[0].second[0].index);
    dispatch.UnregisterSystem(system);
}

TEST_F(TransformSceneTest, AReplacedRootKeepsItsPlaceInTheScene)
{
    GameObject* a = MakeGameObject("a");
    GameObject* b = MakeGameObject("b");
    GameObject* c = MakeGameObject("c");
    s_SceneChanges.clear();
    Transform* replacement = NewObject<Transform>();
    replacement->ResetToDefaults();
    b->ReplaceTransform(replacement);
    // b stood between two other roots, so a replacement linked at either end of the list would be
    // noticed. The scene stays the same, hence nothing is announced.
    EXPECT_EQ((std::vector<Transform*>{TransformOf(a), replacement, TransformOf(c)}), Roots(m_Second));
    EXPECT_EQ(m_Second, replacement->GetScene());
    EXPECT_EQ(m_Second->GetHandle(), b->GetSceneHandle());
    EXPECT_TRUE(s_SceneChanges.empty());
}
TEST_F(TransformSceneTest, ARectTransformInATransformsPlaceAnchorsWhereItWas)
{
    GameObject* panel = MakeGameObject("panel");
    TransformOf(panel)->SetLocalPosition(Vector3f(3, 4, 5));
    UI::RectTransform* rect = NewObject<UI::RectTransform>();
    rect->ResetToDefaults();
    panel->ReplaceTransform(rect);
    EXPECT_EQ(rect, panel->GetComponentAt(0));
    // Of the position (3, 4, 5), x and y come back as the anchored position while z shows only in
    // the local position.
    EXPECT_EQ(Vector2f(3, 4), rect->GetAnchoredPosition());
    EXPECT_EQ(Vector3f(3, 4, 5), rect->GetLocalPosition());
    EXPECT_EQ(std::vector<Transform*>{rect}, Roots(m_Second));
}
} // namespace
