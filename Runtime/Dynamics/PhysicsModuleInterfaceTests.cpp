/*
 * Drives the physics module through its IPhysics slot and checks the answers against the
 * components, manager and kit objects behind it. The fixture builds game objects with one collider
 * each, and the tests call through Physics(), which needs the slot to be filled. Many checks
 * change state on one side of the interface and read it back on the other, so a call that merely
 * returned a remembered value would not pass. The last test also calls a plain IPhysics to pin
 * down what the base class does by itself.
 */
#include "Runtime/Dynamics/PhysicsModuleInterface.h"

#include <cmath>

#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
class PhysicsModuleInterfaceTest : public PhysicsTest
{
protected:
    // Scale and defaults are set before the object is activated, so activation sees the finished
    // collider. Tests then change only the values they care about and rely on the defaults for the
    // rest, such as a centre that is not set.
    template<typename T>
    T* MakeCollider(const char* name, const Vector3f& scale = Vector3f(1, 1, 1), Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        TransformOf(gameObject)->SetLocalScale(scale);
        T* collider = Add<T>(gameObject);
        collider->ResetToDefaults();
        gameObject->Activate();
        return collider;
    }
    // Reads the slot on every call and dereferences it unchecked, so it may be used only while the
    // module holds the slot.
    static IPhysics& Physics() { return *GetPhysicsModuleInterface(); }
    static void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
};

// Compares addresses: the slot must hold the module's one interface object itself, not another of
// the same type.
TEST_F(PhysicsModuleInterfaceTest, TheModuleHoldsTheSlotWhileItRuns)
{
    EXPECT_EQ(GetPhysicsModuleInterface(), &GetPhysicsModuleInterfaceObject());
}

TEST_F(PhysicsModuleInterfaceTest, ShapesAreDescribedInTheWorldWithTheCapsuleAxisAlongY)
{
    SphereCollider* sphere = MakeCollider<SphereCollider>("Sphere", Vector3f(1, 3, 2));
    // The negative radius checks that the sign is dropped. A sphere takes the largest scale axis,
    // so its diameter is 2 * 0.5 * 3 = 3 on every axis, although the scale is (1, 3, 2).
    sphere->SetRadius(-0.5f);
    BoxCollider* box = MakeCollider<BoxCollider>("Box", Vector3f(2, 1, 1));
    box->SetSize(Vector3f(1, 2, 3));
    box->SetCenter(Vector3f(0, 1, 0));
    TransformOf(box->GetGameObject())->SetPosition(Vector3f(5, 0, 0));
    CapsuleCollider* capsule = MakeCollider<CapsuleCollider>("Capsule");
    capsule->SetDirection(0);
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3.0f);

    ColliderShapeDescription description;
    ASSERT_TRUE(Physics().GetColliderShapeDescription(sphere, description));
    EXPECT_EQ(description.kind, 2);
    ExpectNear(description.size, Vector3f(3, 3, 3));

    ASSERT_TRUE(Physics().GetColliderShapeDescription(box, description));
    EXPECT_EQ(description.kind, 1);
    EXPECT_EQ(description.collider, box);
    // Size times scale, axis by axis: (1 * 2, 2 * 1, 3 * 1).
    ExpectNear(description.size, Vector3f(2, 2, 3));
    SCOPED_TRACE("the world point of the centre");
    // The object's position (5, 0, 0) plus the local centre (0, 1, 0), which the scale of 1 on Y
    // leaves as it is.
    ExpectNear(description.position, Vector3f(5, 1, 0));

    ASSERT_TRUE(Physics().GetColliderShapeDescription(capsule, description));
    EXPECT_EQ(description.kind, 3);
    // The size is given in the capsule's own frame: diameter 2 * 0.5 on X and Z, full height on Y,
    // whichever direction the collider has. The direction shows only in the rotation checked
    // below.
    ExpectNear(description.size, Vector3f(1, 3, 1));
    SCOPED_TRACE("local Y onto the capsule's X axis");
    ExpectNear(RotateVectorByQuat(description.rotation, Vector3f(0, 1, 0)), Vector3f(1, 0, 0));

    MeshCollider* empty = MakeCollider<MeshCollider>("Mesh");
    EXPECT_FALSE(Physics().GetColliderShapeDescription(empty, description)) << "a mesh collider without a mesh";
    EXPECT_FALSE(Physics().GetColliderShapeDescription(nullptr, description));
}

// The search starts with the root's own collider and lists Root, A, B, C. Without flag 1, removal
// overwrites a disabled entry with the last one and looks at the same place again: C, A, B and
// then B, A. The comparison is by order, so a removal that kept the order would fail here.
TEST_F(PhysicsModuleInterfaceTest, DisabledCollidersAreSwappedForTheLastAndCheckedInTheirTurn)
{
    BoxCollider* root = MakeCollider<BoxCollider>("Root");
    Transform* parent = TransformOf(root->GetGameObject());
    BoxCollider* a = MakeCollider<BoxCollider>("A", Vector3f(1, 1, 1), parent);
    BoxCollider* b = MakeCollider<BoxCollider>("B", Vector3f(1, 1, 1), parent);
    BoxCollider* c = MakeCollider<BoxCollider>("C", Vector3f(1, 1, 1), parent);
    root->SetEnabled(false);
    c->SetEnabled(false);
    struct Case
    {
        uint32_t flags;
        std::vector<Collider*> expected;
    };
    // Root is replaced by C (disabled too), then by B.
    const Case cases[] = {{0, {b, a}}, {1, {root, a, b, c}}};
    // Inside the loop c is the case and hides the collider c, which the expected lists were built
    // from.
    for (const Case& c : cases)
    {
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        Physics().GetCollidersInChildren(*root->GetGameObject(), false, c.flags, colliders);
        EXPECT_EQ(std::vector<Collider*>(colliders.begin(), colliders.end()), c.expected) << "flags " << c.flags;
    }
    b->GetGameObject()->Deactivate(kDefaultDeactivate);
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    Physics().GetCollidersInChildren(*root->GetGameObject(), false, 1, colliders);
    EXPECT_EQ(colliders.size(), 3u) << "inactive game objects only when asked";
    // The array still holds the three colliders of the call before. Expecting 4 and not 7 shows
    // that a call replaces the contents and does not append.
    Physics().GetCollidersInChildren(*root->GetGameObject(), true, 1, colliders);
    EXPECT_EQ(colliders.size(), 4u);
}

TEST_F(PhysicsModuleInterfaceTest, BodiesSettingsAndIdsGoThroughTheirComponents)
{
    Rigidbody* body = MakeBody("Body");
    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    state.velocity = Vector3f(0, 4, 0);
    state.angularVelocity = Vector3f(0, 0, 1);
    Physics().SetRigidbodyState(*body, state);
    RigidbodyState read;
    Physics().GetRigidbodyState(*body, read);
    ExpectNear(read.position, state.position);
    ExpectNear(read.velocity, state.velocity);
    ExpectNear(read.angularVelocity, state.angularVelocity);
    ExpectNear(Physics().GetRigidbodyVelocity(*body), state.velocity);
    EXPECT_FALSE(Physics().IsRigidbodyKinematic(*body));
    body->SetIsKinematic(true);
    EXPECT_TRUE(Physics().IsRigidbodyKinematic(*body));

    // Gravity is written to the manager and read through the interface; the sync setting goes the
    // other way and is then read on both sides.
    m_Manager->m_Gravity = Vector3f(0, -3, 0);
    ExpectNear(Physics().GetGravity(), Vector3f(0, -3, 0));
    Physics().SetAutoSyncTransforms(true);
    EXPECT_TRUE(Physics().GetAutoSyncTransforms());
    EXPECT_TRUE(m_Manager->m_AutoSyncTransforms);

    CapsuleCollider* capsule = MakeCollider<CapsuleCollider>("Capsule");
    Physics().SetCapsuleColliderHeight(*capsule, 4.0f);
    float radius = 0, length = 0;
    capsule->GetScaledRadiusAndHeight(radius, length);
    // The length is not the full height: with a rounded end of radius 0.5 on either side, 4 - 2 *
    // 0.5 = 3.
    EXPECT_NEAR(length, 3.0f, 1e-5f);

    PhysicMaterial* material = NewObject<PhysicMaterial>();
    capsule->SetMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(Physics().GetColliderMaterialID(*capsule), material->GetInstanceID());
    MeshCollider* mesh = MakeCollider<MeshCollider>("Mesh");
    EXPECT_EQ(Physics().GetMeshColliderMeshID(*mesh), 0);
    // Has no expectation of its own: null must simply be accepted.
    Physics().FreeBakedData(nullptr);
}

TEST_F(PhysicsModuleInterfaceTest, AGameObjectAnswersItsScenesPhysicsSceneElseTheDefault)
{
    RuntimeScene* own = NuvroNew<RuntimeScene>(kMemSceneManager, kMemSceneManager);
    own->CreatePhysicsScenes(2);
    // Guards the checks below, which could not tell the two scenes apart if the handles were
    // equal.
    ASSERT_NE(own->GetPhysicsScene3D(), GetDefaultPhysicsSceneHandle());
    GameObject* apart = MakeGameObject("Apart");
    // Only the root is added to the scene. The child must find the handle through it, and Home,
    // which is never added, falls back to the default.
    own->AddRoot(*TransformOf(apart));
    GameObject* child = MakeGameObject("Child", TransformOf(apart));
    GameObject* home = MakeGameObject("Home");
    EXPECT_EQ(Physics().GetPhysicsSceneHandle(*child), own->GetPhysicsScene3D()) << "by the root's scene";
    EXPECT_EQ(Physics().GetPhysicsSceneHandle(*home), GetDefaultPhysicsSceneHandle());
    EXPECT_TRUE(Physics().IsDefaultPhysicsScene(GetDefaultPhysicsSceneHandle()));
    EXPECT_FALSE(Physics().IsDefaultPhysicsScene(own->GetPhysicsScene3D()));
    // The object is destroyed while the scene that has it as a root still exists; the scene is
    // released last.
    DestroyGameObject(apart);
    own->Release();
}
} // namespace

TEST_F(PhysicsModuleInterfaceTest, KitObjectsAreGivenBackThroughTheirReleaseAndTheFifteenthSlotDoesNothing)
{
    PhysicsKit::Physics& kit = *GetKitPhysics();
    // Counts are taken relative to this one, since the kit may already hold materials of its own.
    const uint32_t materials = kit.getNbMaterials();
    PhysicsKit::Material* material = kit.createMaterial(0.5f, 0.5f, 0.0f);
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(materials + 1, kit.getNbMaterials());
    Physics().NoOperation();
    EXPECT_EQ(materials + 1, kit.getNbMaterials());
    Physics().ReleaseKitObject(material);
    EXPECT_EQ(materials, kit.getNbMaterials());
    Physics().ReleaseKitObject(nullptr);
    // Without the module's implementation both slots do nothing.
    IPhysics absent;
    PhysicsKit::Material* kept = kit.createMaterial(0.5f, 0.5f, 0.0f);
    absent.NoOperation();
    absent.ReleaseKitObject(kept);
    EXPECT_EQ(materials + 1, kit.getNbMaterials());
    // The absent interface left the material alive, so the test gives it back itself.
    kept->release();
}
