/*
 * Drives real colliders through a live kit scene and checks what reaches the kit: actor, pose,
 * geometry, flags, filter words, bounds, ray hits, ignore lists and trigger pairs. The usual path
 * is to build an active game object with a collider, change the collider or its transform, push
 * the transform changes with SyncTransforms or step with Simulate, and read the kit shape back.
 * Transform moves stay pending until such a push, so a check on an actor's pose needs one first
 * unless the shape was rebuilt in between. The tests share the default scene with the colliders
 * they make, so counts of static actors and resting heights depend on what else a test has placed
 * there.
 */
#include "Runtime/Dynamics/Collider.h"

#include <limits>
#include <string_view>

#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Graphics/TestRendererBounds.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
class ColliderTest : public PhysicsTest
{
protected:
    // An active game object with a collider of the class given at its defaults.
    template<typename T>
    T* MakeCollider(const char* name, Transform* parent = nullptr, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        // The scale is set before the collider exists, so the first shape is built at its final
        // size and no scale change follows. The scale test relies on this: a negative scale given
        // here must not queue a warning yet.
        TransformOf(gameObject)->SetLocalScale(scale);
        T* collider = Add<T>(gameObject);
        // Defaults go in before activation, because activating the game object is what builds the
        // shape and it uses the sizes held at that moment.
        collider->ResetToDefaults();
        gameObject->Activate();
        return collider;
    }
    // Needs a live shape: a disabled or inactive collider has none to read.
    static uint32_t Word2(const Collider& collider) { return collider.GetShape()->getSimulationFilterData().word2; }
};

// Takes the kit's vector as the actual value, so engine vectors pass through ToKit first. The
// tolerance is absolute and applies per component; a check on a value smaller than 1e-5 needs its
// own, tighter one.
void ExpectVector(const PhysicsKit::Vec3& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(ColliderTest, AColliderWithoutABodyGetsAStaticActorOfItsOwnAtItsCentre)
{
    BoxCollider* box = MakeCollider<BoxCollider>("Box");
    box->SetCenter(Vector3f(0, 1, 0));
    TransformOf(box->GetGameObject())->SetPosition(Vector3f(3, 0, 0));
    box->GetGameObject()->SetLayer(5); // reaches the shape through the layers-changed message
    // Pushes the pending move to the kit. The actor then stands at the position plus the centre,
    // (3, 0, 0) + (0, 1, 0) = (3, 1, 0): on a static actor the centre is part of the actor's pose.
    SyncTransforms();
    ASSERT_NE(box->GetShape(), nullptr);
    PhysicsKit::Actor* actor = box->GetShape()->getActor();
    EXPECT_FALSE(actor->isDynamic());
    EXPECT_EQ(actor->getScene(), DefaultScene().kitScene);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    EXPECT_EQ(box->GetShape()->userData, box);
    // The transform's move reached the static actor.
    ExpectVector(actor->getGlobalPose().p, Vector3f(3, 1, 0));

    const PhysicsKit::FilterData simulation = box->GetShape()->getSimulationFilterData();
    const PhysicsKit::FilterData query = box->GetShape()->getQueryFilterData();
    EXPECT_EQ(simulation.word0 & 0xFF, 5u);
    EXPECT_EQ(simulation.word2, Collider::kStaticActorBit);
    // Widened to 64 bits first, so that the shift by 32 below is also defined where pointers have
    // 32 bits. An address 0x00007F1234567890 gives word1 0x34567890 and word3 0x00007F12.
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(box));
    EXPECT_EQ(simulation.word1, uint32_t(address));
    EXPECT_EQ(simulation.word3, uint32_t(address >> 32));
    EXPECT_EQ(query.word0, simulation.word0);
    // The actor and detection bits belong to the simulation data; the query data shares the layer
    // word but leaves word2 empty.
    EXPECT_EQ(query.word2, 0u);
    EXPECT_EQ(box->GetShape()->getRestOffset(), 0.0f);
    EXPECT_FLOAT_EQ(box->GetShape()->getContactOffset(), 0.01f) << "the manager's default contact offset";

    box->GetGameObject()->Deactivate(kDefaultDeactivate);
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_EQ(DefaultScene().kitScene->getNbActors(PhysicsKit::kActorRigidStatic), 0u) << "the static actor went with the shape";
}

TEST_F(ColliderTest, ShapesJoinTheNearestActiveBodyUpTheHierarchy)
{
    Rigidbody* body = MakeBody("Body", Vector3f(0, 2, 0));
    // An active game object without a body between the two, so the search has to go past the
    // direct parent.
    GameObject* middle = MakeGameObject("Middle", TransformOf(body->GetGameObject()));
    TransformOf(middle)->SetLocalPosition(Vector3f(0, 0, 0));
    middle->Activate();
    SphereCollider* sphere = MakeCollider<SphereCollider>("Sphere", TransformOf(middle));
    TransformOf(sphere->GetGameObject())->SetLocalPosition(Vector3f(1, 0, 0));
    // The shape was built when the sphere was still at its parent's origin. Rebuilding takes in
    // the new local position at once, without a sync.
    sphere->Recreate();
    ASSERT_NE(sphere->GetShape(), nullptr);
    EXPECT_EQ(sphere->GetAttachedRigidbody(), body);
    EXPECT_EQ(sphere->GetShape()->getActor(), body->GetActor());
    EXPECT_EQ(Word2(*sphere), Collider::kDynamicBodyBit);
    // Posed relative to the body's transform.
    ExpectVector(sphere->GetShape()->getLocalPose().p, Vector3f(1, 0, 0));
    EXPECT_EQ(sphere->FindAttachedRigidbody(body), nullptr) << "the ignored body is skipped, and none is above it";

    // The body's settings reach the shapes on its actor.
    body->SetDetectCollisions(false);
    body->SetCollisionDetectionMode(Rigidbody::kCollisionDetectionContinuousDynamic);
    // Both settings show in one word: 0x2 for the dynamic body, 0x10 for disabled collisions and
    // 0xC for continuous dynamic detection make 0x1E.
    EXPECT_EQ(Word2(*sphere), Collider::kDynamicBodyBit | Collider::kCollisionsDisabledBit | 0xC);
    body->SetCollisionDetectionMode(Rigidbody::kCollisionDetectionContinuous);
    body->SetDetectCollisions(true);
    // Plain continuous detection sets just the lower of the two detection bits, and turning
    // collisions on again clears 0x10, which leaves 0x2 | 0x4 = 0x6.
    EXPECT_EQ(Word2(*sphere), Collider::kDynamicBodyBit | 0x4);

    // The body going leaves the collider on a static actor of its own.
    ASSERT_TRUE(DestroyObjectImmediate(body, true));
    // The new static actor is placed from the sphere's world position, the body's (0, 2, 0) plus
    // the local (1, 0, 0), so the shape does not jump when the body goes.
    ASSERT_NE(sphere->GetShape(), nullptr);
    EXPECT_FALSE(sphere->GetShape()->getActor()->isDynamic());
    EXPECT_EQ(sphere->GetAttachedRigidbody(), nullptr);
    ExpectVector(sphere->GetShape()->getActor()->getGlobalPose().p, Vector3f(1, 2, 0));
}

TEST_F(ColliderTest, ABodyAddedLaterTakesTheStaticCollidersOfItsGameObject)
{
    CapsuleCollider* capsule = MakeCollider<CapsuleCollider>("Capsule");
    ASSERT_NE(capsule->GetShape(), nullptr);
    EXPECT_FALSE(capsule->GetShape()->getActor()->isDynamic());
    Rigidbody* body = Add<Rigidbody>(capsule->GetGameObject());
    body->ResetToDefaults();
    // The game object is already active, so no activation follows to load the new body; the test
    // loads it by hand, and that is when the collider changes actors.
    body->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_NE(capsule->GetShape(), nullptr);
    EXPECT_EQ(capsule->GetAttachedRigidbody(), body);
    EXPECT_EQ(DefaultScene().kitScene->getNbActors(PhysicsKit::kActorRigidStatic), 0u);

    // A body's actor replaced (deactivation makes one outside the scene) keeps its shapes.
    body->CreateActor(false);
    // The actor is read from the body after the call, so the check fails if the shape was left
    // behind on the replaced actor.
    ASSERT_NE(capsule->GetShape(), nullptr);
    EXPECT_EQ(capsule->GetShape()->getActor(), body->GetActor());
}

TEST_F(ColliderTest, ABoxBodyComesToRestOnAStaticFloorAndATriggerFallsThrough)
{
    BoxCollider* floor = MakeCollider<BoxCollider>("Floor");
    // The floor spans y from -0.5 to 0.5 around the origin. A unit box resting on it has its
    // centre at 0.5 + 0.5 = 1, the height expected of the solid body below.
    floor->SetSize(Vector3f(20, 1, 20));
    SyncTransforms();
    Rigidbody* solid = nullptr;
    Rigidbody* ghost = nullptr;
    for (Rigidbody** body : {&solid, &ghost})
    {
        GameObject* gameObject = MakeGameObject(body == &solid ? "Solid" : "Ghost");
        // The two bodies start 6 units apart, both above the 20 unit wide floor, so neither can
        // disturb the other's fall.
        TransformOf(gameObject)->SetPosition(Vector3f(body == &solid ? -3.0f : 3.0f, 3, 0));
        *body = Add<Rigidbody>(gameObject);
        (*body)->ResetToDefaults();
        BoxCollider* box = Add<BoxCollider>(gameObject);
        box->ResetToDefaults();
        // Set before activation, so the ghost's shape is a trigger from its first step on.
        if (body == &ghost)
            box->SetIsTrigger(true);
        gameObject->Activate();
    }
    for (int step = 0; step < 150; ++step)
        Simulate(DefaultScene().handle, 0.02f);
    EXPECT_NEAR(solid->GetPosition().y, 1.0f, 0.05f) << "half the floor and half the box above the floor's centre";
    EXPECT_LT(ghost->GetPosition().y, -1.0f) << "a trigger does not collide";
}

TEST_F(ColliderTest, AReparentedColliderMovesBetweenABodyAndAStaticActor)
{
    Rigidbody* body = MakeBody("Body", Vector3f(0, 4, 0));
    SphereCollider* sphere = MakeCollider<SphereCollider>("Sphere");
    TransformOf(sphere->GetGameObject())->SetPosition(Vector3f(2, 4, 0));
    SyncTransforms();
    ASSERT_EQ(sphere->GetAttachedRigidbody(), nullptr);

    // No sync follows: the re-parenting itself finds the new body and rebuilds the shape. The
    // sphere keeps its world position (2, 4, 0), which is (2, 0, 0) relative to the body at (0, 4,
    // 0).
    TransformOf(sphere->GetGameObject())->SetParent(TransformOf(body->GetGameObject()));
    ASSERT_NE(sphere->GetShape(), nullptr);
    EXPECT_EQ(sphere->GetAttachedRigidbody(), body);
    EXPECT_NEAR(sphere->GetShape()->getLocalPose().p.x, 2.0f, 1e-5f);

    TransformOf(sphere->GetGameObject())->SetParent(nullptr);
    ASSERT_NE(sphere->GetShape(), nullptr);
    EXPECT_EQ(sphere->GetAttachedRigidbody(), nullptr);
    EXPECT_NEAR(sphere->GetShape()->getActor()->getGlobalPose().p.x, 2.0f, 1e-5f);
}

// Whether the transform still has changes pending for the colliders' move or scale systems.
bool HasPendingColliderChanges(Transform& transform)
{
    TransformChangeDispatch& changes = *GetTransformChangeDispatch();
    const TransformAccess access = transform.GetTransformAccess();
    // Collects the collider systems as a bit mask, found by the prefix of their names among the
    // allocated slots. Without a match the mask stays 0 and the answer is false, so a test that
    // expects false also needs a case that expects true to prove the prefix still matches.
    uint64_t systems = 0;
    for (int system = 0; system < TransformChangeDispatch::kMaxSystems; ++system)
        if ((changes.GetAllocatedSystems() >> system & 1) != 0 && std::string_view(changes.GetSystemName(system)).starts_with("gColliderChangeHandle_"))
            systems |= uint64_t(1) << system;
    // The transform's word holds a bit per system; the mask keeps changes pending for other
    // systems from counting here.
    return (access.hierarchy->changed[access.index] & systems) != 0;
}

// A collider whose shape was built anew by its re-parenting has no move or scale left to
// push; one that stayed on its actor keeps them for the next sync.
TEST_F(ColliderTest, AReparentingThatRebuildsTheShapeDropsItsPendingColliderChanges)
{
    Rigidbody* body = MakeBody("Body", Vector3f(0, 4, 0));
    // An active parent without a body: moving the sphere under it makes the body search come up
    // empty, which forces the change from the body's actor to a static one.
    GameObject* plain = MakeGameObject("Plain");
    plain->Activate();
    SphereCollider* sphere = MakeCollider<SphereCollider>("Sphere");
    Transform& transform = *TransformOf(sphere->GetGameObject());
    SyncTransforms();

    transform.SetParent(TransformOf(body->GetGameObject()));
    ASSERT_EQ(sphere->GetAttachedRigidbody(), body);
    EXPECT_FALSE(HasPendingColliderChanges(transform)) << "moved onto the body";
    transform.SetParent(TransformOf(plain));
    ASSERT_EQ(sphere->GetAttachedRigidbody(), nullptr);
    EXPECT_FALSE(HasPendingColliderChanges(transform)) << "moved to a static actor of its own";

    // There is no body before or after this move, so the shape stays on its actor and nothing is
    // rebuilt. The pending change is then the one way the actor can learn of a new pose, and
    // dropping it here would lose the move.
    transform.SetParent(nullptr);
    EXPECT_TRUE(HasPendingColliderChanges(transform)) << "still on its own static actor";
    SyncTransforms();
    EXPECT_FALSE(HasPendingColliderChanges(transform));
}

TEST_F(ColliderTest, EnablingTriggersAndMaterialsRebuildOrReflagTheShape)
{
    BoxCollider* box = MakeCollider<BoxCollider>("Box");
    ASSERT_NE(box->GetShape(), nullptr);
    // A mark on the kit shape shows whether the next one is new.
    box->GetShape()->setContactOffset(0.5f);
    box->SetEnabled(false);
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_FALSE(box->IsRegistered());
    box->SetEnabled(true);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(box->GetShape()->getContactOffset(), 0.01f) << "re-enabling rebuilt the shape";
    EXPECT_TRUE(box->IsRegistered());

    // The mark is set again because the rebuild above wiped it; a contact offset back at 0.01 can
    // then come only from another new shape.
    box->GetShape()->setContactOffset(0.5f);
    box->GetGameObject()->SendMessageToComponents(GetForceRecreateColliderMessage(), nullptr);
    EXPECT_FLOAT_EQ(box->GetShape()->getContactOffset(), 0.01f) << "the message rebuilt the shape";

    // Simulation and trigger flags exclude each other on the shape, while the scene query flag
    // stays on, so a trigger can still be found by queries.
    box->SetIsTrigger(true);
    EXPECT_EQ(box->GetShape()->getFlags() & (PhysicsKit::kShapeSimulation | PhysicsKit::kShapeTrigger | PhysicsKit::kShapeSceneQuery),
              uint32_t(PhysicsKit::kShapeTrigger | PhysicsKit::kShapeSceneQuery));
    box->SetIsTrigger(false);
    EXPECT_EQ(box->GetShape()->getFlags() & (PhysicsKit::kShapeSimulation | PhysicsKit::kShapeTrigger),
              uint32_t(PhysicsKit::kShapeSimulation));

    // A material is no component, so no game object's activation loads it; its defaults and its
    // load are run by hand before the box uses it.
    PhysicMaterial* ice = NewObject<PhysicMaterial>();
    ice->ResetToDefaults();
    ice->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    box->SetMaterial(PPtr<PhysicMaterial>(ice));
    // Room for two where one is expected, so that a surplus material would show in the count
    // returned.
    PhysicsKit::Material* materials[2] = {};
    ASSERT_EQ(box->GetShape()->getMaterials(materials, 2), 1u);
    EXPECT_EQ(materials[0], ice->GetKitMaterial());
    Object::DestroyPersistentAware(ice);
    box->SetMaterial(PPtr<PhysicMaterial>());
    box->GetShape()->getMaterials(materials, 2);
    EXPECT_EQ(materials[0], PhysicsManager::GetDefaultKitMaterial()) << "without a material the shape takes the default";
}

TEST_F(ColliderTest, ScaleFunctionsKeepSizesPositiveAndAboveTheirFloors)
{
    // Box: absolute half extents; the negative-size warning only once a shape exists.
    BoxCollider* box = MakeCollider<BoxCollider>("Box", nullptr, Vector3f(2, -1, 3));
    // Half of the default unit size times the absolute scale: 0.5 * (2, |-1|, 3) = (1, 0.5, 1.5).
    ExpectVector(box->GetShape()->getGeometry().halfExtents, Vector3f(1, 0.5f, 1.5f));
    EXPECT_FALSE(box->GetNegativeSizeMessage().node.IsInList()) << "a first creation queues nothing";
    box->ScaleChanged();
    EXPECT_TRUE(box->GetNegativeSizeMessage().node.IsInList());
    box->SetSize(Vector3f(0, 1, 1));
    // A size of 0 ends at a tiny positive floor. The tolerance is far below that floor; with the
    // usual 1e-5 a half extent of 0 would pass as well.
    EXPECT_NEAR(box->GetShape()->getGeometry().halfExtents.x, 1.1920929e-7f, 1e-12f);

    struct CapsuleCase
    {
        float radius, height;
        int32_t direction;
        Vector3f scale;
        float expectedRadius, expectedCylinder;
    };
    // The radius takes the larger absolute scale of the two axes across the capsule, the height
    // that of its own axis, and the cylinder is the height less twice the radius. Second row: 0.5
    // * 3 = 1.5, then 4 * 1 - 3 = 1. The floor of 1e-5 comes last: in the fourth row the cylinder
    // is 2 - 2 * (-1) = 4 before the radius is raised to the floor.
    const CapsuleCase capsules[] = {
        {0.5f, 0.5f, 1, Vector3f(1, 1, 1), 0.5f, 1e-5f},  // the caps eat the height: the floor
        {0.5f, 4.0f, 1, Vector3f(2, 1, 3), 1.5f, 1.0f},   // Y axis: radius from X and Z, height |4 * 1| - 2r
        {0.5f, 2.0f, 0, Vector3f(2, 1, 1), 0.5f, 3.0f},   // X axis
        {-1.0f, 2.0f, 2, Vector3f(1, 1, 1), 1e-5f, 4.0f}, // a negative radius: the floor, after it lengthened the cylinder
    };
    for (const CapsuleCase& c : capsules)
    {
        CapsuleCollider* capsule = MakeCollider<CapsuleCollider>("Capsule", nullptr, c.scale);
        capsule->SetDirection(c.direction);
        capsule->SetRadius(c.radius);
        capsule->SetHeight(c.height);
        float radius = 0, cylinder = 0;
        capsule->GetScaledRadiusAndHeight(radius, cylinder);
        EXPECT_NEAR(radius, c.expectedRadius, 1e-6f);
        EXPECT_NEAR(cylinder, c.expectedCylinder, 1e-6f);
        // The kit wants half the cylinder without the caps, not half the capsule's full height.
        EXPECT_NEAR(capsule->GetShape()->getGeometry().halfHeight, 0.5f * c.expectedCylinder, 1e-6f);
    }

    // The scale factor is max(|1|, |-3|, |2|) = 3, and the radius of -1 counts as 1, so the kit
    // gets 3.
    SphereCollider* sphere = MakeCollider<SphereCollider>("Sphere", nullptr, Vector3f(1, -3, 2));
    sphere->SetRadius(-1.0f);
    EXPECT_FLOAT_EQ(sphere->GetShape()->getGeometry().radius, 3.0f) << "the largest absolute scale, the radius made positive";
}

TEST_F(ColliderTest, BoundsFollowTheShapesFrameAndSize)
{
    CapsuleCollider* capsule = MakeCollider<CapsuleCollider>("Capsule");
    // This is the full height with caps, so the upright extent is 3 / 2 = 1.5, and the default
    // radius of 0.5 gives the other two.
    capsule->SetHeight(3.0f);
    TransformOf(capsule->GetGameObject())->SetPosition(Vector3f(0, 5, 0));
    SyncTransforms();
    const ColliderBounds bounds = capsule->GetBounds();
    EXPECT_NEAR(bounds.center.y, 5.0f, 1e-5f);
    EXPECT_NEAR(bounds.extents.x, 0.5f, 1e-5f);
    EXPECT_NEAR(bounds.extents.y, 1.5f, 1e-5f) << "a Y capsule stands upright";
    EXPECT_NEAR(bounds.extents.z, 0.5f, 1e-5f);

    // Under another transform: its pose carries the shape's frame, centre and all.
    BoxCollider* box = MakeCollider<BoxCollider>("Box");
    box->SetSize(Vector3f(2, 4, 6));
    box->SetCenter(Vector3f(1, 0, 0));
    GameObject* elsewhere = MakeGameObject("Elsewhere");
    TransformOf(elsewhere)->SetPosition(Vector3f(10, 0, 0));
    // A quarter turn about Y takes +X to -Z: the centre (1, 0, 0) lands at (10, 0, 0) + (0, 0,
    // -1), and the half sizes (1, 2, 3) become (3, 2, 1).
    TransformOf(elsewhere)->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    const ColliderBounds there = box->GetBoundsForTransform(*TransformOf(elsewhere));
    EXPECT_NEAR(there.center.x, 10.0f, 1e-5f);
    EXPECT_NEAR(there.center.z, -1.0f, 1e-5f);
    EXPECT_NEAR(there.extents.x, 3.0f, 1e-5f) << "the quarter turn swaps X and Z";
    EXPECT_NEAR(there.extents.y, 2.0f, 1e-5f);
    EXPECT_NEAR(there.extents.z, 1.0f, 1e-5f);
    GameObject* tipped = MakeGameObject("Tipped");
    TransformOf(tipped)->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
    EXPECT_NEAR(capsule->GetBoundsForTransform(*TransformOf(tipped)).extents.z, 1.5f, 1e-5f) << "the capsule's axis turns too";

    // Without a shape the bounds fall back to the transform's position, still at height 5, with no
    // extents.
    capsule->SetEnabled(false);
    const ColliderBounds none = capsule->GetBounds();
    EXPECT_NEAR(none.center.y, 5.0f, 1e-5f);
    EXPECT_EQ(none.extents.x, 0.0f);
}

TEST_F(ColliderTest, RaysHitTheShapeAloneAndNotFromItsSurface)
{
    BoxCollider* box = MakeCollider<BoxCollider>("Box");
    TransformOf(box->GetGameObject())->SetPosition(Vector3f(0, 2, 0));
    box->SetSize(Vector3f(2, 2, 2));
    SphereCollider* sphere = MakeCollider<SphereCollider>("Sphere");
    TransformOf(sphere->GetGameObject())->SetPosition(Vector3f(0, 6, 0));
    SyncTransforms();

    ColliderRaycastHit hit;
    // The sphere above is in the ray's way but is not asked.
    ASSERT_TRUE(box->Raycast(Vector3f(0, 10, 0), Vector3f(0, -2, 0), hit, std::numeric_limits<float>::infinity()));
    // The box's top is at 2 + 1 = 3, so the hit is 10 - 3 = 7 away. The direction has length 2; a
    // distance counted in multiples of it would be 3.5, so this also shows that the direction is
    // normalised.
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.collider, box);

    struct Miss
    {
        Vector3f origin, direction;
        float maxDistance;
        const char* why;
    };
    // Each row breaks one condition of the hit above. The first stops at 6.5, short of the 7
    // needed; the third starts exactly on the top face at y = 3; the last has a direction that
    // cannot be normalised and must give no hit.
    const Miss misses[] = {
        {Vector3f(0, 10, 0), Vector3f(0, -1, 0), 6.5f, "too short"},
        {Vector3f(0, 10, 0), Vector3f(0, 1, 0), 100.0f, "pointing away"},
        {Vector3f(0, 3, 0), Vector3f(0, 1, 0), 100.0f, "starting on the surface"},
        {Vector3f(0, 10, 0), Vector3f(0, 0, 0), 100.0f, "no direction"},
    };
    for (const Miss& miss : misses)
        EXPECT_FALSE(box->Raycast(miss.origin, miss.direction, hit, miss.maxDistance)) << miss.why;
    box->SetEnabled(false);
    EXPECT_FALSE(box->Raycast(Vector3f(0, 10, 0), Vector3f(0, -1, 0), hit, 100.0f)) << "no shape, no hit";
}

TEST_F(ColliderTest, IgnoreListsAreSortedAndForgetDestroyedColliders)
{
    SphereCollider* a = MakeCollider<SphereCollider>("A");
    BoxCollider* b = MakeCollider<BoxCollider>("B");
    CapsuleCollider* c = MakeCollider<CapsuleCollider>("C");
    // Added twice on purpose: the single removal further down must be enough to end the ignoring,
    // which a duplicate entry would prevent. Ignoring itself is refused, and the list is
    // one-sided, so b does not ignore a in return.
    a->SetIgnoreCollision(*b, true);
    a->SetIgnoreCollision(*c, true);
    a->SetIgnoreCollision(*b, true);
    a->SetIgnoreCollision(*a, true);
    c->SetIgnoreCollision(*a, true);
    EXPECT_TRUE(a->IsIgnoring(*b));
    EXPECT_TRUE(a->IsIgnoring(*c));
    EXPECT_FALSE(a->IsIgnoring(*a));
    EXPECT_FALSE(b->IsIgnoring(*a));
    a->SetIgnoreCollision(*b, false);
    EXPECT_FALSE(a->IsIgnoring(*b));

    // The filter shader asks the lists: a box ignoring the floor falls through it, after
    // resting on it.
    BoxCollider* floor = MakeCollider<BoxCollider>("Floor");
    floor->SetSize(Vector3f(20, 1, 20));
    // At x = 5 the body stays clear of the colliders A, B and C, which stand at the origin and
    // reach out of the floor.
    Rigidbody* body = MakeBody("Faller", Vector3f(5, 2, 0));
    BoxCollider* box = Add<BoxCollider>(body->GetGameObject());
    box->ResetToDefaults();
    // The body's game object is already active, so the box has to be loaded by hand to get its
    // shape on the body.
    box->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_EQ(box->GetAttachedRigidbody(), body);
    for (int step = 0; step < 60; ++step)
        Simulate(DefaultScene().handle, 0.02f);
    EXPECT_NEAR(body->GetPosition().y, 1.0f, 0.05f);
    // Ignoring is set on both sides, as the script call does: the kit may ask either first.
    box->SetIgnoreCollision(*floor, true);
    floor->SetIgnoreCollision(*box, true);
    // The body has been at rest and may be asleep. A sleeping body would stay where it is however
    // the lists changed, so it is woken to have its contact with the floor looked at again.
    body->WakeUp();
    for (int step = 0; step < 60; ++step)
        Simulate(DefaultScene().handle, 0.02f);
    EXPECT_LT(body->GetPosition().y, 0.0f);

    GameObject* gone = a->GetGameObject();
    // The list of c still names a at this point, from the call above. Afterwards the pointer a is
    // of use as an address to look up, not as an object to read.
    DestroyGameObject(gone);
    EXPECT_FALSE(c->IsIgnoring(*reinterpret_cast<Collider*>(a))) << "the destroyed collider left the lists it was in";
}

TEST_F(ColliderTest, OldBoxDataCarriesHalfExtents)
{
    BoxCollider* box = MakeCollider<BoxCollider>("Box");
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "BoxCollider", nullptr, 0);
        // Version 1 of the box's data, with the half extents as the one field. Reading it must
        // double them: (1, 2, 3) becomes the size (2, 4, 6).
        build.SetVersion(1);
        TypeTreeFields fields(build);
        Vector3f extents(1, 2, 3);
        fields.Value("m_Extents", extents);
        build.EndField();
    }
    StreamWriteTransfer writer;
    // The data is the bare values in the order of the tree, three floats and no names, so it makes
    // sense only together with the tree built above.
    for (float value : {1.0f, 2.0f, 3.0f})
        writer.Write<float>(value);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    ASSERT_TRUE(ReadObjectChecked(*box, tree, bytes));
    EXPECT_EQ(box->GetSize(), Vector3f(2, 4, 6));
}

class ColliderMessagesTest : public ColliderTest
{
protected:
    // The game object handles the messages given from now on.
    void Handle(GameObject& gameObject, std::initializer_list<const EngineMessage*> messages)
    {
        // The game object keeps one listener, whose mask is replaced and not added to, so messages
        // from an earlier call no longer count. An empty list therefore means that the listener
        // handles nothing.
        PhysicsListener* listener = gameObject.QueryComponent<PhysicsListener>();
        if (listener == nullptr)
            listener = Add<PhysicsListener>(&gameObject);
        listener->mask = 0;
        for (const EngineMessage* message : messages)
            listener->mask |= SupportedMessageBit(*message);
        // Changing the mask alone tells nobody; this makes the game object work out its messages
        // anew and pass them on to its colliders and body.
        gameObject.UpdateSupportedMessages();
    }
    static uint32_t Word0(const Collider& collider) { return collider.GetShape()->getSimulationFilterData().word0; }
    // The key comes from the two shapes, so both colliders need one, and a rebuilt or removed
    // shape makes an old key impossible to form again.
    static TriggerPairKey Key(const Collider& trigger, const Collider& other) { return TriggerPairKey(trigger.GetShape(), other.GetShape()); }
};

TEST_F(ColliderMessagesTest, ContactReportBitsFollowTheCollisionMessagesTheGameObjectHandles)
{
    // A message without a bit would leave the listener's mask empty, and the rows that expect no
    // bits would then pass without testing anything.
    for (const EngineMessage* message : {&g_CollisionEnterMessage, &g_CollisionExitMessage, &g_CollisionStayMessage, &g_TriggerStayMessage})
        ASSERT_NE(SupportedMessageBit(*message), 0u) << message->name;
    BoxCollider* box = MakeCollider<BoxCollider>("Box");
    box->GetGameObject()->SetLayer(5);
    struct Case
    {
        std::initializer_list<const EngineMessage*> messages;
        uint32_t bits;
    };
    // Enter or exit gives 0x21400, and stay adds 0x800 to make 0x21C00, which already covers
    // enter. With layer 5 the stay row reads 0x21C05. The rows without bits come last, so they
    // also show that bits set earlier are cleared.
    const Case cases[] = {
        {{&g_CollisionEnterMessage}, 0x21400u},
        {{&g_CollisionExitMessage}, 0x21400u},
        {{&g_CollisionStayMessage}, 0x21C00u},
        {{&g_CollisionEnterMessage, &g_CollisionStayMessage}, 0x21C00u},
        {{&g_TriggerStayMessage}, 0u},
        {{}, 0u},
    };
    for (const Case& c : cases)
    {
        Handle(*box->GetGameObject(), c.messages);
        EXPECT_EQ(Word0(*box), 5u | c.bits) << "the layer stays in the low byte";
    }

    // A body's shapes follow the body's game object, its child's shapes too; a shape made
    // later on the body takes the bits of the body's and of its own game object.
    Rigidbody* body = MakeBody("Body");
    SphereCollider* child = MakeCollider<SphereCollider>("Child", TransformOf(body->GetGameObject()));
    ASSERT_EQ(child->GetAttachedRigidbody(), body);
    Handle(*body->GetGameObject(), {&g_CollisionStayMessage});
    EXPECT_EQ(Word0(*child), 0x21C00u);
    Handle(*body->GetGameObject(), {});
    EXPECT_EQ(Word0(*child), 0u);
    Handle(*child->GetGameObject(), {&g_CollisionEnterMessage});
    EXPECT_EQ(Word0(*child), 0u) << "a shape on a body follows the body's game object";
    // At creation the body's bits, now none, are joined with those of the child's own game object,
    // which handles enter: 0x21400.
    child->Recreate();
    EXPECT_EQ(Word0(*child), 0x21400u);
}

TEST_F(ColliderMessagesTest, StayHandlersAdoptTheirTriggerPairsAndGoneCollidersLoseThemQuietly)
{
    BoxCollider* trigger = MakeCollider<BoxCollider>("Trigger");
    trigger->SetIsTrigger(true);
    BoxCollider* bodyTrigger = MakeCollider<BoxCollider>("Body trigger");
    bodyTrigger->SetIsTrigger(true);
    SphereCollider* other = MakeCollider<SphereCollider>("Other");
    SphereCollider* lost = MakeCollider<SphereCollider>("Lost");
    Rigidbody* body = MakeBody("Body");
    CapsuleCollider* carried = MakeCollider<CapsuleCollider>("Carried", TransformOf(body->GetGameObject()));
    PhysicsScene& scene = DefaultScene();
    // The pairs are put in by hand and the test takes no simulation step, so the sets change just
    // through the calls made below.
    scene.otherPairs.Insert(Key(*trigger, *other), *trigger, *other);
    scene.otherPairs.Insert(Key(*trigger, *lost), *trigger, *lost);
    scene.otherPairs.Insert(Key(*bodyTrigger, *carried), *bodyTrigger, *carried);
    // Stands for a pair whose overlap has ended but which is still in the set; such a pair must
    // not be adopted by a stay handler.
    scene.otherPairs.pairs[Key(*trigger, *lost)].lost = true;

    // The other collider's game object starts handling stays: its live pair is adopted and
    // stays among the others too.
    Handle(*other->GetGameObject(), {&g_TriggerStayMessage});
    ASSERT_EQ(scene.stayPairs.pairs.size(), 1u);
    EXPECT_EQ(scene.stayPairs.pairs.begin()->first, Key(*trigger, *other));
    EXPECT_EQ(scene.stayPairs.byCollider[trigger].size(), 1u);
    EXPECT_EQ(scene.stayPairs.byCollider[other].size(), 1u);
    EXPECT_EQ(scene.otherPairs.pairs.size(), 3u);
    // The trigger's game object handling them adds neither its lost pair nor a copy.
    Handle(*trigger->GetGameObject(), {&g_TriggerStayMessage});
    EXPECT_EQ(scene.stayPairs.pairs.size(), 1u);
    EXPECT_EQ(scene.stayPairs.byCollider[other].size(), 1u);
    // A body's game object adopts the pairs of the colliders on its actor.
    Handle(*body->GetGameObject(), {&g_TriggerStayMessage});
    EXPECT_EQ(scene.stayPairs.pairs.count(Key(*bodyTrigger, *carried)), 1u);

    // Disabling a collider marks its pairs lost in both sets and queues them, no message.
    const TriggerPairKey otherKey = Key(*trigger, *other);
    LogCapture log;
    other->SetEnabled(false);
    EXPECT_TRUE(scene.otherPairs.pairs[otherKey].lost);
    EXPECT_TRUE(scene.stayPairs.pairs[otherKey].lost);
    EXPECT_EQ(scene.stayPairs.pendingRemoval, std::vector<TriggerPairKey>{otherKey});
    EXPECT_EQ(scene.otherPairs.pendingRemoval, std::vector<TriggerPairKey>{otherKey}) << "the lost pair is not queued twice";
    // Asked with count, since indexing would add an empty entry for the collider and hide that it
    // was removed.
    EXPECT_EQ(scene.otherPairs.byCollider.count(other), 0u);
    EXPECT_EQ(log.Records().size(), 0u);
    // A body going inactive forgets the pairs of its colliders.
    const TriggerPairKey carriedKey = Key(*bodyTrigger, *carried);
    body->GetGameObject()->Deactivate(kDefaultDeactivate);
    EXPECT_TRUE(scene.otherPairs.pairs[carriedKey].lost);
    EXPECT_TRUE(scene.stayPairs.pairs[carriedKey].lost);
}

TEST_F(ColliderTest, ResetFitsTheCollidersToTheRenderersBoundsInTheirOwnSpace)
{
    TestRendererBounds renderers;
    // A box turned a quarter about Y and scaled 2 takes its renderer's bounds in its own
    // space as they are, extents (0.5, 1, 1.5) half a unit up; the shape then stands one
    // unit up in the world. The renderer's world box is not what it fits to.
    BoxCollider* box = MakeCollider<BoxCollider>("Box", nullptr, Vector3f(2, 2, 2));
    Transform* boxTransform = TransformOf(box->GetGameObject());
    boxTransform->SetPosition(Vector3f(10, 0, 0));
    boxTransform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    renderers.SetLocal(*box->GetGameObject(), AABB(Vector3f(0, 0.5f, 0), Vector3f(0.5f, 1, 1.5f)));
    renderers.Set(*box->GetGameObject(), AABB(Vector3f(10, 1, 0), Vector3f(5, 5, 5)));
    box->Reset();
    ExpectVector(ToKit(box->GetSize()), Vector3f(1, 2, 3));
    ExpectVector(ToKit(box->GetCenter()), Vector3f(0, 0.5f, 0));
    // The size (1, 2, 3) is in the box's own space; halved and scaled by 2 it is (1, 2, 3) again
    // in the kit. The centre's 0.5 is scaled to 1 as well, which puts the actor at (10, 1, 0).
    ExpectVector(box->GetShape()->getGeometry().halfExtents, Vector3f(1, 2, 3));
    ExpectVector(box->GetShape()->getActor()->getGlobalPose().p, Vector3f(10, 1, 0));

    SphereCollider* sphere = MakeCollider<SphereCollider>("Sphere");
    renderers.SetLocal(*sphere->GetGameObject(), AABB(Vector3f(0, 0, 1), Vector3f(0.5f, 2, 0.25f)));
    sphere->SetIsTrigger(true);
    sphere->Reset();
    EXPECT_FALSE(sphere->GetIsTrigger());
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 2.0f) << "the largest extent";
    ExpectVector(sphere->GetShape()->getActor()->getGlobalPose().p, Vector3f(0, 0, 1));

    CapsuleCollider* capsule = MakeCollider<CapsuleCollider>("Capsule");
    renderers.SetLocal(*capsule->GetGameObject(), AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 2, 0.25f)));
    // Turned away from the default first, so that the return to the Y axis shows. The fit takes
    // the radius max(0.5, 0.25) = 0.5 and the height 2 * 2 = 4, which leaves a cylinder of 4 - 1 =
    // 3 and a half height of 1.5.
    capsule->SetDirection(0);
    capsule->Reset();
    EXPECT_EQ(capsule->GetDirection(), 1);
    EXPECT_FLOAT_EQ(capsule->GetShape()->getGeometry().radius, 0.5f) << "the larger of the X and Z extents";
    EXPECT_FLOAT_EQ(capsule->GetShape()->getGeometry().halfHeight, 1.5f) << "a height of 4 without its caps, halved";

    // Without bounds in its own space (no renderer, or one whose bounds have no size) the
    // default sizes come back, whatever the world bounds.
    BoxCollider* unfitted = MakeCollider<BoxCollider>("Unfitted");
    // Just the world bounds are given, so a fit that used them would show as a centre or size
    // other than the defaults.
    renderers.Set(*unfitted->GetGameObject(), AABB(Vector3f(3, 3, 3), Vector3f(1, 1, 1)));
    unfitted->SetSize(Vector3f(4, 4, 4));
    unfitted->SetCenter(Vector3f(3, 3, 3));
    unfitted->Reset();
    EXPECT_EQ(unfitted->GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(unfitted->GetCenter(), Vector3f(0, 0, 0));
    SphereCollider* bare = MakeCollider<SphereCollider>("Bare");
    bare->SetRadius(3);
    bare->Reset();
    EXPECT_FLOAT_EQ(bare->GetRadius(), 0.5f);
}

TEST_F(ColliderTest, ABoxFittedToAStaticallyCombinedMeshWarnsAtTheNextStep)
{
    // Messages logged once are remembered beyond a single test, so the set is emptied to let this
    // warning through again.
    ClearLogMessageOnceSet();
    TestRendererBounds renderers;
    BoxCollider* box = MakeCollider<BoxCollider>("Combined");
    renderers.SetLocal(*box->GetGameObject(), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    renderers.SetStaticBatched(*box->GetGameObject());
    BoxCollider* shapeless = MakeCollider<BoxCollider>("Shapeless");
    shapeless->SetEnabled(false);
    renderers.SetLocal(*shapeless->GetGameObject(), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    renderers.SetStaticBatched(*shapeless->GetGameObject());
    box->Reset();
    // The record is already in the queue, and the second call must not add it again; the single
    // log record after the step confirms it.
    box->Reset(); // queued once
    shapeless->Reset();
    EXPECT_TRUE(box->GetStaticBatchMessage().node.IsInList());
    EXPECT_FALSE(shapeless->GetStaticBatchMessage().node.IsInList()) << "only a box with a shape warns";
    LogCapture log;
    // The reset only queued the warning; the step writes it out and takes the record off the list,
    // so a later reset can queue it again.
    Simulate(GetDefaultPhysicsSceneHandle(), 0.02f);
    ASSERT_EQ(log.Records().size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // message begins with the text.
    EXPECT_EQ(log.Records()[0].message.rfind("BoxColliders created at Runtime does not work well with Statically Combined meshes.\n", 0), 0u);
    EXPECT_NE(log.Records()[0].message.find("or avoid setting the GameObject to Static. Scene hierarchy path \"Combined\""), std::string::npos);
    EXPECT_EQ(log.Records()[0].type, kLogTypeWarning);
    EXPECT_EQ(log.Records()[0].instanceID, box->GetInstanceID());
    EXPECT_FALSE(box->GetStaticBatchMessage().node.IsInList());
}
} // namespace
