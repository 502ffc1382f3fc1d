/*
 * Exercises scene creation, root linking, handle lookup, active-scene choice and change
 * announcements on a real RuntimeSceneManager, without loading any scene files. Callbacks
 * registered by the fixture append to three file-level vectors, which the tests compare with
 * expected pairs in order. SetUp clears those vectors, so a test sees just its own events. Handles
 * are handed out in creation order, which matters wherever a test names one by number. TearDown
 * unregisters the callbacks first, then destroys the manager, then the transforms its scenes may
 * still link.
 */
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::vector<std::pair<int, int>> s_SceneChanged;       // (game object ID, new handle)
std::vector<std::pair<int, int>> s_SceneHandleChanged; // (game object ID, new handle)
std::vector<std::pair<int, int>> s_ActiveChanged;      // (old handle, new handle)

// Keeps the instance ID instead of the pointer, so a record can be compared whatever happens to
// the object later.
void RecordSceneChanged(Object* object, int handle) { s_SceneChanged.push_back({object->GetInstanceID(), handle}); }
void RecordSceneHandleChanged(Object* object, int handle) { s_SceneHandleChanged.push_back({object->GetInstanceID(), handle}); }
void RecordActiveChanged(int previous, int next) { s_ActiveChanged.push_back({previous, next}); }

class RuntimeSceneManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterGameObjectClasses(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The manager draws the "DontDestroyOnLoad" scene's handle first.
        m_Manager = std::make_unique<RuntimeSceneManager>();
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.objectSceneChanged.Register(&RecordSceneChanged);
        callbacks.objectSceneHandleChanged.Register(&RecordSceneHandleChanged);
        callbacks.activeSceneChanged.Register(&RecordActiveChanged);
        // The vectors outlive the fixture, so entries left by an earlier test would otherwise show
        // up in this one.
        s_SceneChanged.clear();
        s_SceneHandleChanged.clear();
        s_ActiveChanged.clear();
    }
    void TearDown() override
    {
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.objectSceneChanged.Unregister(&RecordSceneChanged);
        callbacks.objectSceneHandleChanged.Unregister(&RecordSceneHandleChanged);
        callbacks.activeSceneChanged.Unregister(&RecordActiveChanged);
        // Reset by hand because members would otherwise live until the fixture's destructor, after
        // the base TearDown has already run.
        m_Manager.reset();
        m_Transforms.clear();
        UnregisterGameObjectMessages();
        ObjectModelTest::TearDown();
    }

    // Returns a borrowed pointer; the fixture owns the transform. Growing the vector moves the
    // owning pointers, not the transforms, so earlier results stay valid.
    Transform* MakeTransform()
    {
        m_Transforms.push_back(std::make_unique<Transform>(kMemTransform, 0));
        return m_Transforms.back().get();
    }

    // Transforms outlive the manager so that its scenes unlink them on destruction.
    std::vector<std::unique_ptr<Transform>> m_Transforms;
    std::unique_ptr<RuntimeSceneManager> m_Manager;
};

TEST_F(RuntimeSceneManagerTest, RootsAreLinkedOnceAndUnlinkedWithTheirScene)
{
    RuntimeScene* first = m_Manager->CreateAndActivateEmptyScene();
    RuntimeScene* second = m_Manager->CreateAndActivateEmptyScene();
    Transform* a = MakeTransform();
    Transform* b = MakeTransform();

    first->AddRoot(*a);
    first->AddRoot(*b);
    // A linked root stays where it is.
    second->AddRoot(*a);
    EXPECT_EQ(first, a->GetScene());
    EXPECT_EQ(2u, first->GetRootCount());
    EXPECT_EQ(0u, second->GetRootCount());
    EXPECT_EQ(a, first->GetRoots().first()->GetData());

    RemoveRootFromScene(*a);
    EXPECT_FALSE(a->IsSceneRootLinked());
    EXPECT_EQ(nullptr, a->GetScene());
    // Removing a root that is already unlinked changes nothing: the count stays at 1, for the
    // remaining root b.
    RemoveRootFromScene(*a);
    EXPECT_EQ(1u, first->GetRootCount());

    // Freeing a scene leaves no root pointing at it.
    EXPECT_TRUE(m_Manager->RemoveScene(first));
    EXPECT_FALSE(b->IsSceneRootLinked());
    EXPECT_EQ(nullptr, b->GetScene());
    // A scene that is no longer listed gives false, and the surviving scene moves up to index 0.
    EXPECT_FALSE(m_Manager->RemoveScene(first));
    EXPECT_EQ(1u, m_Manager->GetSceneCount());
    EXPECT_EQ(second, m_Manager->GetSceneAt(0));
}

TEST_F(RuntimeSceneManagerTest, HandlesAreRunTimeIDsAndFindTheirScenes)
{
    RuntimeScene* first = m_Manager->CreateAndActivateEmptyScene();
    RuntimeScene* second = m_Manager->CreateAndActivateEmptyScene();
    // Handles run downwards in steps of two: -12 for the manager's own scene, then -14 and -16.
    // The next would be -18, so looking that up finds nothing, and 0 stands for no scene.
    EXPECT_EQ(-12, m_Manager->GetDontDestroyOnLoadScene().GetHandle());
    EXPECT_EQ(-14, first->GetHandle());
    EXPECT_EQ(-16, second->GetHandle());
    EXPECT_EQ(first, m_Manager->GetSceneByHandle(-14));
    EXPECT_EQ(second, m_Manager->GetSceneByHandle(-16));
    EXPECT_EQ(&m_Manager->GetDontDestroyOnLoadScene(), m_Manager->GetSceneByHandle(-12));
    EXPECT_EQ(nullptr, m_Manager->GetSceneByHandle(0));
    EXPECT_EQ(nullptr, m_Manager->GetSceneByHandle(-18));
}

TEST_F(RuntimeSceneManagerTest, NewRootsGoToTheIntegratingSceneThenTheActiveOne)
{
    EXPECT_EQ(nullptr, m_Manager->GetActiveScene());
    EXPECT_EQ(nullptr, m_Manager->GetSceneForNewRoots());

    RuntimeScene* first = m_Manager->CreateAndActivateEmptyScene();
    RuntimeScene* second = m_Manager->CreateAndActivateEmptyScene();
    EXPECT_EQ(second, m_Manager->GetActiveScene());
    EXPECT_TRUE(m_Manager->SetActiveScene(first));
    EXPECT_FALSE(m_Manager->SetActiveScene(first));
    EXPECT_FALSE(m_Manager->SetActiveScene(nullptr));
    // Creating each scene also activates it, which gives the first two pairs, the first starting
    // from 0 because nothing was active. The switch back to the first scene gives the third. The
    // repeated and null requests return false and add no pair.
    const std::vector<std::pair<int, int>> activations = {{0, first->GetHandle()}, {first->GetHandle(), second->GetHandle()},
                                                          {second->GetHandle(), first->GetHandle()}};
    EXPECT_EQ(activations, s_ActiveChanged);

    m_Manager->BeginSceneIntegration(second);
    // Integration redirects new roots while leaving the active scene alone, and ending it sends
    // them back there.
    EXPECT_EQ(second, m_Manager->GetSceneForNewRoots());
    EXPECT_EQ(first, m_Manager->GetActiveScene());
    m_Manager->EndSceneIntegration(second);
    EXPECT_EQ(first, m_Manager->GetSceneForNewRoots());

    // Without an active scene the integrating one stands in, and becomes active at its end.
    m_Manager->RemoveScene(first);
    // RemoveScene picks no successor: nothing is active although the second scene is still listed.
    EXPECT_EQ(nullptr, m_Manager->GetActiveScene());
    m_Manager->BeginSceneIntegration(second);
    EXPECT_EQ(second, m_Manager->GetActiveScene());
    m_Manager->EndSceneIntegration(second);
    EXPECT_EQ(second, m_Manager->GetActiveScene());
}

TEST_F(RuntimeSceneManagerTest, SceneChangesAreAnnouncedOnlyWhenTheScenesDiffer)
{
    RuntimeScene* first = m_Manager->CreateAndActivateEmptyScene();
    RuntimeScene* second = m_Manager->CreateAndActivateEmptyScene();
    GameObject gameObject(kMemBaseObject, 0);
    gameObject.SetInstanceID(-100);

    NotifyRootSceneChanged(gameObject, first, first);
    NotifyRootSceneChanged(gameObject, nullptr, nullptr);
    EXPECT_TRUE(s_SceneChanged.empty());

    NotifyRootSceneChanged(gameObject, first, nullptr);
    NotifyRootSceneChanged(gameObject, second, first);
    NotifyRootSceneChanged(gameObject, nullptr, second);
    // NotifyRootSceneChanged takes the new scene before the old one, and the recorded handle is
    // the new one. Leaving for no scene is therefore recorded as 0. Both callbacks receive the
    // same pairs.
    const std::vector<std::pair<int, int>> expected = {{-100, first->GetHandle()}, {-100, second->GetHandle()}, {-100, 0}};
    EXPECT_EQ(expected, s_SceneChanged);
    EXPECT_EQ(expected, s_SceneHandleChanged);
}
} // namespace
