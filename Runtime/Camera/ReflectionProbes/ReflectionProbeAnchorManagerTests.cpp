#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/ReflectionProbes/TestReflectionProbes.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// Knows a single game object. The default of 0 matches no anchor, because ComputeReflectionBounds
// does not ask about ID 0.
class AnchorTerrains : public ITerrainManager
{
public:
    bool GetTerrainBounds(int32_t gameObjectInstanceID, AABB& bounds) override
    {
        if (gameObjectInstanceID != terrainObject)
            return false;
        // Centre 50 with extent 50 spans 0 to 100 on x and z, before the anchor position is added.
        bounds = AABB(Vector3f(50, 0, 50), Vector3f(50, 10, 50));
        return true;
    }
    int32_t terrainObject = 0;
};

class ReflectionProbeAnchorManagerTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ReflectionProbes::StaticInitialize();
        m_Manager = ReflectionProbeAnchorManager::Get();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use m_Manager
        // without checking it.
        ASSERT_NE(nullptr, m_Manager);
    }
    void TearDown() override
    {
        ReflectionProbes::StaticDestroy();
        GameObjectTest::TearDown();
    }
    Transform* MakeAnchor(const Vector3f& position, Transform* parent = nullptr)
    {
        Transform* transform = TransformOf(MakeGameObject("Anchor", parent));
        transform->SetPosition(position);
        return transform;
    }
    // True only when both systems follow the transform. The transform must have a hierarchy, since
    // the pointer is dereferenced unchecked.
    bool Interested(Transform& transform) const
    {
        const TransformAccess access = transform.GetTransformAccess();
        return m_Dispatches.Changes().IsSystemInterested(*access.hierarchy, access.index, m_Manager->GetChangeSystem()) &&
               m_Dispatches.Hierarchy().IsSystemInterested(*access.hierarchy, access.index, m_Manager->GetHierarchySystem());
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // manager's whole lifetime, from registration to unregistration.
    mutable ScopedTransformDispatches m_Dispatches;
    ReflectionProbeAnchorManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ReflectionProbeAnchorManagerTest, SharedAnchorIsCountedAndTrackedUntilTheLastReference)
{
    Transform* anchor = MakeAnchor(Vector3f(1, 2, 3));
    const int32_t id = anchor->GetInstanceID();
    m_Manager->AddRef(id);
    m_Manager->AddRef(id);
    // ID 0 adds no entry, so the count below stays at 1.
    m_Manager->AddRef(0);
    ASSERT_EQ(1u, m_Manager->GetAnchorCount());
    EXPECT_EQ(2, m_Manager->FindAnchor(id)->refCount);
    EXPECT_EQ(0, m_Manager->FindAnchor(id)->needsResolve);
    EXPECT_EQ(Vector3f(1, 2, 3), m_Manager->GetAnchorPosition(*anchor));
    EXPECT_TRUE(Interested(*anchor));

    m_Manager->RemoveRef(id);
    EXPECT_TRUE(m_Manager->Contains(*anchor));
    EXPECT_TRUE(Interested(*anchor));
    // The move reaches the cache through the dispatch in Update, which also shows that one
    // remaining reference keeps the anchor followed.
    anchor->SetPosition(Vector3f(4, 5, 6));
    m_Manager->Update();
    EXPECT_EQ(Vector3f(4, 5, 6), m_Manager->GetAnchorPosition(*anchor));

    m_Manager->RemoveRef(id);
    EXPECT_FALSE(m_Manager->Contains(*anchor));
    EXPECT_FALSE(Interested(*anchor));
    m_Manager->RemoveRef(id); // unpaired: nothing happens
    EXPECT_EQ(0u, m_Manager->GetAnchorCount());
}

TEST_F(ReflectionProbeAnchorManagerTest, AnchorReferencedBeforeItIsLoadedResolvesAtTheNextUpdate)
{
    // Reserves an ID with no object behind it, so AddRef finds no transform and makes the anchor
    // pending.
    const int32_t id = Object::AllocateNextInstanceID();
    m_Manager->AddRef(id);
    EXPECT_TRUE(m_Manager->IsPending(id));
    EXPECT_EQ(1, m_Manager->FindAnchor(id)->needsResolve);
    // There is still no object for the ID, so this pass must leave it on the list for a later one.
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->IsPending(id));

    // The transform arrives under that ID, as loading would make it.
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The transform has to be produced under the reserved ID, because the pending entry is looked
    // up by that number alone.
    Transform* transform = static_cast<Transform*>(Object::Produce(Transform::GetTypeStatic(), Transform::GetTypeStatic(), id, kMemBaseObject, kCreateObjectDefault));
    transform->ResetToDefaults();
    gameObject->InsertComponentFirst(transform);
    // This object was not made by MakeGameObject, so it is entered in the fixture's lists by hand.
    m_Created.push_back(gameObject);
    m_CreatedIDs.push_back(gameObject->GetInstanceID());
    transform->SetPosition(Vector3f(3, 4, 5));

    m_Manager->Update();
    EXPECT_FALSE(m_Manager->IsPending(id));
    EXPECT_EQ(0, m_Manager->FindAnchor(id)->needsResolve);
    EXPECT_EQ(Vector3f(3, 4, 5), m_Manager->GetAnchorPosition(*transform));
    EXPECT_TRUE(Interested(*transform));
    m_Manager->RemoveRef(id);
    EXPECT_FALSE(Interested(*transform));
    EXPECT_EQ(0u, m_Manager->GetAnchorCount());
}

TEST_F(ReflectionProbeAnchorManagerTest, MovedAndReparentedAnchorsKeepTheirWorldPosition)
{
    Transform* parent = MakeAnchor(Vector3f(10, 0, 0));
    Transform* anchor = MakeAnchor(Vector3f(1, 0, 0));
    m_Manager->AddRef(anchor->GetInstanceID());
    // The local position (1, 0, 0) is kept under a parent at (10, 0, 0), so the world position
    // becomes (11, 0, 0).
    anchor->SetParent(parent, Transform::kLocalPositionStays);
    m_Manager->Update();
    EXPECT_EQ(Vector3f(11, 0, 0), m_Manager->GetAnchorPosition(*anchor));
    // Only the parent moves, yet the anchor's world position becomes 20 + 1 = 21. The callback
    // computes it from the hierarchy, so moves of an ancestor count too.
    parent->SetPosition(Vector3f(20, 0, 0));
    m_Manager->Update();
    EXPECT_EQ(Vector3f(21, 0, 0), m_Manager->GetAnchorPosition(*anchor));
    m_Manager->RemoveRef(anchor->GetInstanceID());
}

// A tracked anchor given a new parent stops being followed and waits on the pending list,
// keeping its old position; the next update tracks it again at its new world position,
// and from then on its moves are followed again.
TEST_F(ReflectionProbeAnchorManagerTest, AReparentedAnchorIsPendingUntilTheNextUpdate)
{
    Transform* parent = MakeAnchor(Vector3f(10, 0, 0));
    Transform* anchor = MakeAnchor(Vector3f(1, 0, 0));
    const int32_t id = anchor->GetInstanceID();
    m_Manager->AddRef(id);
    ASSERT_FALSE(m_Manager->IsPending(id));
    ASSERT_TRUE(Interested(*anchor));

    anchor->SetParent(parent, Transform::kLocalPositionStays);
    // No Update has run since SetParent, so the hierarchy callback must already have made the
    // anchor pending.
    EXPECT_TRUE(m_Manager->IsPending(id));
    EXPECT_EQ(1, m_Manager->FindAnchor(id)->needsResolve);
    // The reference survives the new parent, so the one RemoveRef at the end still empties the
    // map.
    EXPECT_EQ(1, m_Manager->FindAnchor(id)->refCount);
    EXPECT_FALSE(Interested(*anchor));
    EXPECT_EQ(Vector3f(1, 0, 0), m_Manager->GetAnchorPosition(*anchor));

    m_Manager->Update();
    EXPECT_FALSE(m_Manager->IsPending(id));
    EXPECT_EQ(0, m_Manager->FindAnchor(id)->needsResolve);
    EXPECT_TRUE(Interested(*anchor));
    EXPECT_EQ(Vector3f(11, 0, 0), m_Manager->GetAnchorPosition(*anchor));

    // Local 2 under the parent at 10 gives 12. This passes only if Update registered interest at
    // the anchor's new place in the hierarchy.
    anchor->SetLocalPosition(Vector3f(2, 0, 0));
    m_Manager->Update();
    EXPECT_EQ(Vector3f(12, 0, 0), m_Manager->GetAnchorPosition(*anchor));
    m_Manager->RemoveRef(id);
    EXPECT_EQ(0u, m_Manager->GetAnchorCount());
    EXPECT_FALSE(m_Manager->IsPending(id));
}

TEST_F(ReflectionProbeAnchorManagerTest, DestroyedAnchorWaitsOnThePendingList)
{
    GameObject* gameObject = MakeGameObject("Anchor");
    const int32_t id = TransformOf(gameObject)->GetInstanceID();
    m_Manager->AddRef(id);
    DestroyGameObject(gameObject);
    EXPECT_TRUE(m_Manager->IsPending(id));
    EXPECT_EQ(1, m_Manager->FindAnchor(id)->needsResolve);
    // The ID no longer leads to a transform, so the anchor stays pending however often Update
    // runs.
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->IsPending(id));
    // Releasing a pending anchor only takes its ID off the list and erases the entry, so it works
    // without the transform.
    m_Manager->RemoveRef(id);
    EXPECT_EQ(0u, m_Manager->GetAnchorCount());
}

TEST_F(ReflectionProbeAnchorManagerTest, ReflectionBoundsByAnchor)
{
    const AABB rendererBounds(Vector3f(-3, 0, 0), Vector3f(1, 2, 3));
    TestReflectionProbes probes;
    AnchorTerrains terrains;
    ITerrainManager* previousTerrains = GetITerrainManager();
    SetITerrainManager(&terrains);

    Transform* plain = MakeAnchor(Vector3f(5, 0, 0));
    Transform* withProbe = MakeAnchor(Vector3f(7, 0, 0));
    Transform* terrain = MakeAnchor(Vector3f(1, 1, 1));
    // Never passed to AddRef, so its position (9, 9, 9) must not appear in any result.
    Transform* unregistered = MakeAnchor(Vector3f(9, 9, 9));
    for (Transform* t : {plain, withProbe, terrain})
        m_Manager->AddRef(t->GetInstanceID());
    ReflectionProbeRecord record;
    record.importance = 4;
    record.probeInstanceID = 321;
    // This probe, tied to no game object, takes index 0, so the anchor's own probe is expected at
    // index 1.
    probes.AddProbe(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), ReflectionProbeRecord());
    probes.AddProbe(AABB(Vector3f(7, 0, 0), Vector3f(1, 1, 1)), record, withProbe->GetGameObject()->GetInstanceID());
    terrains.terrainObject = terrain->GetGameObject()->GetInstanceID();

    struct Case
    {
        const Transform* anchor;
        AABB bounds;
        int32_t index, importance, probe;
    };
    // The plain anchor moves the renderer's extents to (5, 0, 0). The probe's anchor keeps the
    // renderer's bounds and reports index 1, importance 4 and probe 321. The terrain's centre (50,
    // 0, 50) plus the anchor's (1, 1, 1) gives (51, 1, 51).
    const Case cases[] = {
        {nullptr, rendererBounds, -1, -1, 0},
        {unregistered, rendererBounds, -1, -1, 0},
        {plain, AABB(Vector3f(5, 0, 0), rendererBounds.m_Extent), -1, -1, 0},
        {withProbe, rendererBounds, 1, 4, 321},
        {terrain, AABB(Vector3f(51, 1, 51), Vector3f(50, 10, 50)), -1, -1, 0},
    };
    for (const Case& c : cases)
    {
        AABB bounds;
        // 7 matches no expected index or importance, so an output left unwritten fails the test.
        int32_t index = 7, importance = 7;
        EXPECT_EQ(c.probe, m_Manager->ComputeReflectionBounds(c.anchor, rendererBounds, bounds, index, importance));
        EXPECT_EQ(c.bounds, bounds);
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(c.importance, importance);
    }
    // The stub is a local variable, so the global pointer must be put back before it goes out of
    // scope.
    SetITerrainManager(previousTerrains);
    for (Transform* t : {plain, withProbe, terrain})
        m_Manager->RemoveRef(t->GetInstanceID());
}
