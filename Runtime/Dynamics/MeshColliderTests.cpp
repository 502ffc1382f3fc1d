/*
 * Checks mesh colliders against a live physics kit, from building a small mesh in memory to
 * inspecting the geometry of the resulting shape. The first tests cover when a collider shares its
 * mesh's collision mesh or cooks one, which colliders are refused, and how shapes follow changes
 * to mesh, body and stored data. The later ones go below the collider, to the cooking objects, the
 * memory stream and cooked bytes. Several compare the kit's live mesh count before and after to
 * catch leaked or doubly released meshes, and LogCapture counts the messages a refusal must give.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include <cmath>
#include <thread>
#include <vector>

#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/StoredMeshTestSupport.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
class MeshColliderTest : public PhysicsTest
{
protected:
    // The base fixture's classes come first, then the mesh classes that the colliders here refer
    // to.
    void RegisterMoreTestClasses() override
    {
        PhysicsTest::RegisterMoreTestClasses();
        RegisterMeshClass();
        RegisterMeshFilterClass();
    }

    // A unit cube of 8 corners and 12 triangles facing out.
    Mesh* MakeCube(const char* name = "Cube")
    {
        // Bits 0, 1 and 2 of the corner's number choose the positive side on x, y and z: corner 5
        // is (0.5, -0.5, 0.5). The triangle 0, 2, 1 lies in the plane z -0.5, and its winding
        // gives a normal towards -z, out of the cube.
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
        return MakeMesh(name, corners, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    }
    Mesh* MakeMesh(const char* name, const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices)
    {
        Mesh* mesh = NewObject<Mesh>();
        mesh->SetName(name);
        // The vertices are sized before the iterator is taken, since it points into that storage.
        // Position is the one channel asked for, and empty lists give a mesh without vertices.
        mesh->ResizeVertices(uint32_t(positions.size()), 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        for (size_t v = 0; v < positions.size(); ++v)
            *it.As<Vector3f>(uint32_t(v)) = positions[v];
        SubMesh subMesh;
        subMesh.indexCount = uint32_t(indices.size());
        subMesh.topology = kMeshTopologyTriangles;
        mesh->SetIndexData(kMeshIndexFormat16, indices.data(), subMesh.indexCount, &subMesh, 1);
        m_Meshes.push_back(mesh);
        return mesh;
    }
    void TearDown() override
    {
        // The loop reads each entry's instance ID, so a test that destroys a mesh itself must
        // first take it out of m_Meshes.
        for (Mesh* mesh : m_Meshes)
            if (Object::IDToPointer(mesh->GetInstanceID()) == mesh)
                Object::DestroyPersistentAware(mesh);
        PhysicsTest::TearDown();
    }

    // An active game object with a mesh collider of the mesh, convex or not.
    MeshCollider* MakeCollider(Mesh* mesh, bool convex, Transform* parent = nullptr, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = MakeGameObject("Collider", parent);
        TransformOf(gameObject)->SetLocalScale(scale);
        MeshCollider* collider = Add<MeshCollider>(gameObject);
        // The reset comes first because it puts m_Convex and the cooking options back to their
        // defaults and would undo the calls after it. Mesh and kind are then set before Activate,
        // so the shape is built with both in place.
        collider->ResetToDefaults();
        collider->SetSharedMesh(PPtr<Mesh>(mesh));
        collider->SetConvex(convex);
        gameObject->Activate();
        return collider;
    }
    // Dereferences the shape, so a test must know that there is one before it calls this or
    // ExpectScale.
    static const PhysicsKit::Geometry& GeometryOf(const MeshCollider& collider) { return collider.GetShape()->getGeometry(); }
    static void ExpectScale(const MeshCollider& collider, const Vector3f& scale)
    {
        const PhysicsKit::Vec3 actual = GeometryOf(collider).meshScale;
        EXPECT_NEAR(actual.x, scale.x, 1e-5f);
        EXPECT_NEAR(actual.y, scale.y, 1e-5f);
        EXPECT_NEAR(actual.z, scale.z, 1e-5f);
    }
    // Counts meshes of both kinds in the whole kit, not those of one collider, so tests compare it
    // with a count taken earlier.
    static uint32_t LiveKitMeshes() { return Kit().getNbConvexMeshes() + Kit().getNbTriangleMeshes(); }

    std::vector<Mesh*> m_Meshes;
};

TEST_F(MeshColliderTest, ScalesTheKitTakesShareTheMeshesCollisionMeshOthersAreCooked)
{
    // shared is whether the shape must use the mesh's own collision mesh, and meshScale the scale
    // it must then carry: the transform's when shared, 1 on each axis when the scale was cooked
    // into the vertices.
    struct Case
    {
        const char* name;
        bool convex;
        Vector3f parentScale;
        Quaternionf rotation;
        Vector3f scale;
        int32_t options;
        bool forbidShared;
        bool shared;
        Vector3f meshScale;
    };
    const Quaternionf none(0, 0, 0, 1);
    // 45 degrees about Z.
    const Quaternionf aboutZ(0, 0, 0.38268343f, 0.9238795f);
    // The two mirrored rows differ only in kind: triangles take a scale of -1 from the kit, a hull
    // must be cooked. Either of the last two rows forces cooking although the transform is plain.
    const Case cases[] = {
        {"uniform, rotated", false, {1, 1, 1}, aboutZ, {2, 2, 2}, kDefaultCookingOptions, false, true, {2, 2, 2}},
        {"hull, uniform", true, {1, 1, 1}, aboutZ, {2, 2, 2}, kDefaultCookingOptions, false, true, {2, 2, 2}},
        {"non-uniform without shear", false, {1, 1, 1}, none, {1, 2, 3}, kDefaultCookingOptions, false, true, {1, 2, 3}},
        {"triangles, mirrored", false, {1, 1, 1}, none, {-1, 1, 1}, kDefaultCookingOptions, false, true, {-1, 1, 1}},
        {"hull, mirrored", true, {1, 1, 1}, none, {-1, 1, 1}, kDefaultCookingOptions, false, false, {1, 1, 1}},
        {"sheared: rotated under a non-uniform parent", true, {1, 3, 1}, aboutZ, {1, 1, 1}, kDefaultCookingOptions, false, false, {1, 1, 1}},
        {"other cooking options", false, {1, 1, 1}, none, {1, 1, 1}, kCookingEnableMeshCleaning, false, false, {1, 1, 1}},
        {"mesh forbids sharing", true, {1, 1, 1}, none, {1, 1, 1}, kDefaultCookingOptions, true, false, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        // A fresh cube for each case, so that forbidding sharing in one row does not reach
        // another.
        Mesh* cube = MakeCube();
        cube->SetForbidSharedCollisionMesh(c.forbidShared);
        GameObject* parent = MakeGameObject("Parent");
        TransformOf(parent)->SetLocalScale(c.parentScale);
        parent->Activate();
        GameObject* gameObject = MakeGameObject("Collider", TransformOf(parent));
        TransformOf(gameObject)->SetLocalRotation(c.rotation);
        TransformOf(gameObject)->SetLocalScale(c.scale);
        MeshCollider* collider = Add<MeshCollider>(gameObject);
        collider->ResetToDefaults();
        collider->SetCookingOptions(c.options);
        collider->SetSharedMesh(PPtr<Mesh>(cube));
        collider->SetConvex(c.convex);
        gameObject->Activate();
        ASSERT_NE(collider->GetShape(), nullptr) << c.name;
        EXPECT_EQ(collider->UsesSharedMesh(), c.shared) << c.name;
        ExpectScale(*collider, c.meshScale);
        // Comparing the handles shows which mesh the shape really holds, beyond what the collider
        // says of itself in UsesSharedMesh.
        const uintptr_t sharedHandle = c.convex ? cube->GetBakedConvexMesh() : cube->GetBakedTriangleMesh();
        const PhysicsKit::Geometry& geometry = GeometryOf(*collider);
        const uintptr_t used = c.convex ? reinterpret_cast<uintptr_t>(geometry.convexMesh) : reinterpret_cast<uintptr_t>(geometry.triangleMesh);
        EXPECT_EQ(used == sharedHandle, c.shared) << c.name;
        EXPECT_EQ(geometry.kind, c.convex ? PhysicsKit::Geometry::kConvexMesh : PhysicsKit::Geometry::kTriangleMesh) << c.name;
        // A parent scale of 3 on y marks the sheared row, the one case whose vertices are looked
        // at.
        if (!c.shared && c.parentScale.y == 3)
        {
            // The shear went into the vertices: the corner on the stretched diagonal moved
            // from (0.5, 0.5) to (1.5, 1.5).
            float highest = 0;
            // The scale matrix has 2 on the XY diagonal and 1 beside it, so the corner's height
            // becomes 1 * 0.5 + 2 * 0.5 = 1.5.
            for (uint32_t v = 0; v < geometry.convexMesh->getNbVertices(); ++v)
                highest = std::max(highest, geometry.convexMesh->getVertices()[v].y);
            EXPECT_NEAR(highest, 1.5f, 1e-4f) << c.name;
        }
        parent->Deactivate(kDefaultDeactivate);
    }
}

TEST_F(MeshColliderTest, SharedMeshesAreCookedOnceAndOwnedOnesGoWithTheirShapes)
{
    Mesh* cube = MakeCube();
    // Taken before a collider exists, so each later count is this plus the shared hull plus any
    // cooked one.
    const uint32_t before = LiveKitMeshes();
    MeshCollider* first = MakeCollider(cube, true);
    MeshCollider* second = MakeCollider(cube, true);
    EXPECT_EQ(LiveKitMeshes(), before + 1) << "both share the mesh's hull";
    EXPECT_EQ(GeometryOf(*first).convexMesh, GeometryOf(*second).convexMesh);
    // The bounds must follow the transform although the hull itself is shared and stays at the
    // origin.
    TransformOf(first->GetGameObject())->SetPosition(Vector3f(0, 3, 0));
    SyncTransforms();
    const ColliderBounds bounds = first->GetBounds();
    EXPECT_NEAR(bounds.center.y, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.extents.x, 0.5f, 1e-5f);

    // A mirroring scale needs a cooked hull; scaling back shares again and lets it go.
    TransformOf(second->GetGameObject())->SetLocalScale(Vector3f(-1, 1, 1));
    SyncTransforms();
    EXPECT_FALSE(second->UsesSharedMesh());
    // The shared hull and the one cooked for the mirrored collider. Going back to a positive scale
    // below releases the cooked one, and the count falls by 1.
    EXPECT_EQ(LiveKitMeshes(), before + 2);
    TransformOf(second->GetGameObject())->SetLocalScale(Vector3f(2, 2, 2));
    SyncTransforms();
    EXPECT_TRUE(second->UsesSharedMesh());
    ExpectScale(*second, Vector3f(2, 2, 2));
    EXPECT_EQ(LiveKitMeshes(), before + 1);

    // Mirrored once more, so that deactivation finds a cooked hull to release. The shared hull
    // stays, being the mesh's and still in use by the first collider.
    TransformOf(second->GetGameObject())->SetLocalScale(Vector3f(-1, 1, 1));
    SyncTransforms();
    second->GetGameObject()->Deactivate(kDefaultDeactivate);
    EXPECT_EQ(LiveKitMeshes(), before + 1) << "the cooked hull went with the shape";

    // A mesh collider never cooks a hull it cannot use: a zero axis fails with a warning.
    LogCapture log;
    // Zero is not negative and brings no shear, so the collider stays on the sharing path; it is
    // the kit that refuses the geometry in setGeometry, and ScaleChanged then warns.
    TransformOf(first->GetGameObject())->SetLocalScale(Vector3f(1, 0, 1));
    SyncTransforms();
    EXPECT_EQ(log.Count("Setting scale failed, ignoring request. Please check all scaling axes are non-zero."), 1);
    EXPECT_NE(first->GetShape(), nullptr) << "the shape keeps its last geometry";
    ExpectScale(*first, Vector3f(1, 1, 1));
}

TEST_F(MeshColliderTest, AMeshThatIsNotReadableCannotBeCookedForTheTransform)
{
    Mesh* cube = MakeCube("Rock");
    // Set before a collider is made, so the shared hull too must come from a mesh marked
    // unreadable.
    cube->SetIsReadable(false);
    LogCapture log;
    MeshCollider* shared = MakeCollider(cube, true);
    EXPECT_NE(shared->GetShape(), nullptr) << "sharing needs no readable mesh";
    EXPECT_TRUE(log.Records().empty());
    // The mirrored hull needs cooking, which reads the vertices. GetPhysicsMesh reports the error
    // and returns null, so Create stops without a shape.
    MeshCollider* mirrored = MakeCollider(cube, true, nullptr, Vector3f(-1, 1, 1));
    EXPECT_EQ(mirrored->GetShape(), nullptr);
    EXPECT_EQ(log.Count("This MeshCollider (GameObject: 'Collider' Mesh: 'Rock') requires the mesh to be marked as readable in order to be usable "
                        "with the given transform."),
              1);

    // No mesh, an empty mesh or a flat hull: no shape; only the failed cook says why.
    log.Clear();
    // A null mesh and one without vertices both leave GetPhysicsMesh at its first check, before
    // anything is logged.
    MeshCollider* none = MakeCollider(nullptr, true);
    MeshCollider* empty = MakeCollider(MakeMesh("Empty", {}, {}), false);
    EXPECT_EQ(none->GetShape(), nullptr);
    EXPECT_EQ(empty->GetShape(), nullptr);
    EXPECT_TRUE(log.Records().empty());
    // The four corners all lie at y 0 and enclose no volume, so cooking the hull fails. The
    // message comes from the cooking, not from the collider.
    MeshCollider* flat = MakeCollider(MakeMesh("Flat", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 1, 3, 2}), true);
    EXPECT_EQ(flat->GetShape(), nullptr);
    EXPECT_EQ(log.Count("Failed to create Convex Mesh from source mesh \"Flat\". Couldn't pick 4 vertices that don't form a single zero-area triangle."), 1);
}

TEST_F(MeshColliderTest, ConcaveCollidersAreNeverTriggers)
{
    MeshCollider* concave = MakeCollider(MakeCube(), false);
    LogCapture log;
    // Refused before the flag is changed: the shape goes on simulating as an ordinary collider.
    concave->SetIsTrigger(true);
    EXPECT_EQ(log.Count("Triggers on concave MeshColliders are not supported"), 1);
    EXPECT_FALSE(concave->GetIsTrigger());
    EXPECT_NE(concave->GetShape()->getFlags() & PhysicsKit::kShapeSimulation, 0u);

    MeshCollider* convex = MakeCollider(MakeCube(), true);
    convex->SetIsTrigger(true);
    EXPECT_NE(convex->GetShape()->getFlags() & PhysicsKit::kShapeTrigger, 0u);
    log.Clear();
    // Refused because the collider is a trigger. m_Convex keeps its value and Create is not
    // reached, so the hull survives.
    convex->SetConvex(false);
    EXPECT_EQ(log.Count("Triggers on concave MeshColliders are not supported"), 1);
    EXPECT_TRUE(convex->GetConvex());
    EXPECT_EQ(GeometryOf(*convex).kind, PhysicsKit::Geometry::kConvexMesh) << "the hull stays";

    // Stored data may still carry a concave trigger: it gets no shape, and says so at the step.
    MeshCollider* stored = Add<MeshCollider>(MakeGameObject("Stored"));
    stored->ResetToDefaults();
    stored->SetSharedMesh(PPtr<Mesh>(MakeCube("Stored cube")));
    // The qualified call skips MeshCollider's own SetIsTrigger, which would refuse, and leaves the
    // pair of settings that stored data can bring.
    static_cast<Collider*>(stored)->Collider::SetIsTrigger(true);
    stored->GetGameObject()->Activate();
    EXPECT_EQ(stored->GetShape(), nullptr);
    // Cleared after activation, so the message counted below can have come only from the
    // simulation step.
    log.Clear();
    Simulate(DefaultScene().handle, 0.02f);
    EXPECT_EQ(log.Count("Non-convex MeshCollider cannot be used as a trigger since Nuvro 5.\nIf you want to use this mesh as a trigger you have to make "
                        "the MeshCollider convex. Scene hierarchy path \"Stored\", Mesh asset path \"\" Mesh name \"Stored cube\""),
              1);
}

TEST_F(MeshColliderTest, ConcaveCollidersOnABodyNeedItKinematic)
{
    Rigidbody* body = MakeBody("Body");
    // The body turns kinematic before the collider is made, otherwise CreateShape would refuse the
    // triangles.
    body->SetIsKinematic(true);
    MeshCollider* collider = MakeCollider(MakeCube(), false, TransformOf(body->GetGameObject()));
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetAttachedRigidbody(), body);
    EXPECT_NE(collider->GetShape()->getFlags() & PhysicsKit::kShapeSimulation, 0u) << "a kinematic body's triangles collide";
    // Both bits must be set: the dynamic body bit marks a collider on a body even while that body
    // is kinematic.
    EXPECT_EQ(collider->GetShape()->getSimulationFilterData().word2 & (Collider::kMeshGeometryBit | Collider::kDynamicBodyBit),
              Collider::kMeshGeometryBit | Collider::kDynamicBodyBit);

    // A triangle shape on a body the kit moves answers queries only.
    body->GetActor()->setRigidBodyFlag(PhysicsKit::kBodyKinematic, false);
    // The trigger setting does not change; the call makes the collider work out its shape flags
    // again for the altered actor.
    collider->SetIsTrigger(false);
    EXPECT_EQ(collider->GetShape()->getFlags() & (PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery), PhysicsKit::kShapeSceneQuery);
    // Puts the kit's flag back in step with the body before SetIsKinematic is used for real.
    body->GetActor()->setRigidBodyFlag(PhysicsKit::kBodyKinematic, true);

    LogCapture log;
    // The body reaches the collider through its list of concave colliders. The rebuild is refused
    // with a queued error, which is logged in the step that follows.
    body->SetIsKinematic(false);
    EXPECT_EQ(collider->GetShape(), nullptr) << "the body turning dynamic takes the triangles away";
    Simulate(DefaultScene().handle, 0.02f);
    EXPECT_EQ(log.Count("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported since Nuvro 5."), 1);
    // This works because CreateShape links the collider to the body before it refuses, so a
    // collider without a shape is still found.
    body->SetIsKinematic(true);
    EXPECT_NE(collider->GetShape(), nullptr) << "and turning kinematic gives them back";
    log.Clear();
    Simulate(DefaultScene().handle, 0.02f);
    EXPECT_TRUE(log.Records().empty());

    // A hull lives on any body.
    MeshCollider* hull = MakeCollider(MakeCube(), true, TransformOf(MakeBody("Dynamic")->GetGameObject()));
    EXPECT_NE(hull->GetShape(), nullptr);
    EXPECT_NE(hull->GetShape()->getFlags() & PhysicsKit::kShapeSimulation, 0u);
}

TEST_F(MeshColliderTest, MeshChangesRebuildOnTheNextSetAndAMeshsDeletionDropsTheShape)
{
    Mesh* cube = MakeCube();
    MeshCollider* collider = MakeCollider(cube, true);
    // Kept to tell a rebuild from a call that did nothing, since a rebuild replaces the shape.
    PhysicsKit::Shape* shape = collider->GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(collider->IsDirty());
    collider->SetSharedMesh(PPtr<Mesh>(cube));
    EXPECT_EQ(collider->GetShape(), shape) << "the same unchanged mesh keeps the shape";

    // Stretch the cube to twice its height; the shape follows only when asked.
    const StrideIterator it = cube->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    // Writes into the vertex data directly, moving y from 0.5 to 1 and from -0.5 to -1. The mesh
    // does not pass this on until SetChannelsDirty is called.
    for (uint32_t v = 0; v < cube->GetVertexCount(); ++v)
        it.As<Vector3f>(v)->y *= 2;
    cube->SetChannelsDirty(1u << kShaderChannelVertex, false);
    EXPECT_TRUE(collider->IsDirty());
    EXPECT_EQ(collider->GetShape(), shape);
    // The ID is the one in use, so the dirty mark alone gets this call past SetSharedMesh's early
    // return.
    collider->SetSharedMesh(PPtr<Mesh>(cube));
    ASSERT_NE(collider->GetShape(), nullptr);
    float highest = 0;
    const PhysicsKit::ConvexMesh& hull = *GeometryOf(*collider).convexMesh;
    // The highest corner was at 0.5 before the edit, so 1.0 can come only from a hull cooked again
    // after it.
    for (uint32_t v = 0; v < hull.getNbVertices(); ++v)
        highest = std::max(highest, hull.getVertices()[v].y);
    EXPECT_FLOAT_EQ(highest, 1.0f) << "the rebuilt shape has the new vertices";

    // Emptied first because TearDown would otherwise read the destroyed mesh. The collider
    // outlives its mesh and must have dropped the shape that used the mesh's hull.
    m_Meshes.clear();
    Object::DestroyPersistentAware(cube);
    EXPECT_EQ(collider->GetShape(), nullptr);
}

TEST_F(MeshColliderTest, ConvexBuildsTheShapeOfADisabledColliderSharedMeshDoesNot)
{
    MeshCollider* collider = MakeCollider(MakeCube(), false);
    collider->SetEnabled(false);
    ASSERT_EQ(collider->GetShape(), nullptr);
    // SetSharedMesh stores the new mesh but builds only for an enabled collider.
    collider->SetSharedMesh(PPtr<Mesh>(MakeCube("Other")));
    EXPECT_EQ(collider->GetShape(), nullptr);
    // SetConvex asks only whether the game object is active, so the shape appears while the
    // collider is still disabled.
    collider->SetConvex(true);
    EXPECT_NE(collider->GetShape(), nullptr);
}

TEST_F(MeshColliderTest, ResetTakesTheMeshFiltersMesh)
{
    Mesh* cube = MakeCube();
    GameObject* gameObject = MakeGameObject("Filtered");
    MeshFilter* filter = Add<MeshFilter>(gameObject);
    filter->SetMesh(cube);
    gameObject->Activate();
    // Added after activation and without a mesh, so the reset both takes the filter's mesh and
    // builds the shape.
    MeshCollider* collider = Add<MeshCollider>(gameObject);
    // Moves both settings off their defaults, so the checks below show that the reset put them
    // back.
    collider->SetConvex(true);
    collider->SetCookingOptions(0);
    collider->ResetToDefaults();
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), cube->GetInstanceID());
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->GetConvex());
    EXPECT_EQ(collider->GetCookingOptions(), kDefaultCookingOptions);
    // Left dirty, so that setting the same mesh again is not skipped and rebuilds with the default
    // settings.
    EXPECT_TRUE(collider->IsDirty());
}

// Stored data read into a live collider: loading rebuilds the shape of the kind it names.
TEST_F(MeshColliderTest, LoadingStoredDataRebuildsTheShapeOfItsKind)
{
    MeshCollider* collider = MakeCollider(MakeCube(), false);
    ASSERT_EQ(GeometryOf(*collider).kind, PhysicsKit::Geometry::kTriangleMesh);
    TypeTree tree;
    {
        // Describes a stored collider with two fields. The locals handed to Basic serve to build
        // the tree; the values that are read come from the writer below. The tree names no mesh,
        // and the collider keeps its cube.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "MeshCollider", nullptr, 0);
        build.SetVersion(MeshCollider::kVersion);
        TypeTreeFields fields(build);
        bool convex = true;
        int32_t options = 0;
        fields.Basic("m_Convex", convex);
        fields.Align();
        fields.Basic("m_CookingOptions", options);
        build.EndField();
    }
    StreamWriteTransfer writer;
    // The bool is true and three bytes pad it to four, matching the Align in the tree, before the
    // options follow as an int32.
    for (uint8_t byte : {1, 0, 0, 0})
        writer.Write<uint8_t>(byte);
    writer.Write<int32_t>(kCookingEnableMeshCleaning);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    ASSERT_TRUE(ReadObjectChecked(*collider, tree, bytes));
    EXPECT_TRUE(collider->GetConvex());
    EXPECT_EQ(collider->GetCookingOptions(), kCookingEnableMeshCleaning);
    // Reading changed the fields and left the triangle shape in place. OnLoaded finds the kinds at
    // odds and goes through SetConvex to build the hull.
    collider->OnLoaded(kDidLoadFromActivation);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(GeometryOf(*collider).kind, PhysicsKit::Geometry::kConvexMesh);
    EXPECT_FALSE(collider->UsesSharedMesh()) << "options other than the default are cooked";
}

// A mesh whose vertices went to the device alone cannot be cooked, and says which it is.
TEST_F(MeshColliderTest, AMeshWithoutVerticesInMemoryIsNotCooked)
{
    RecordingGfxDevice device;
    ResetGraphicsCaps();
    for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
        mask = 0xF;
    InstallSharedMeshDataReleaser();
    SetGfxDevice(&device);
    Mesh* cube = MakeCube("Rock");
    // Drops the copy of the vertices in memory, which the assertion after it confirms; without
    // that the bake below would succeed.
    cube->UploadMeshData(true);
    ASSERT_FALSE(cube->HasVertexData());
    LogCapture log;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_FALSE(BakeCollisionMesh(*cube, true, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(log.Count("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. Mesh asset path \"\" Mesh name "
                        "\"Rock\""),
              1);
    // The mesh is destroyed while the recording device is still installed, so what it holds there
    // is given back to the device that made it.
    m_Meshes.clear();
    Object::DestroyPersistentAware(cube);
    // The device is a local variable, so it must not stay installed past the end of the test.
    SetGfxDevice(nullptr);
    SetSharedMeshDataReleaser(nullptr);
    ResetGraphicsCaps();
}

// The module cooks with its own parameters; the manager's fast cooker needs the kit's
// foundation and says so when there is none.
TEST_F(MeshColliderTest, CookingObjectsComeWithTheKit)
{
    const PhysicsKit::CookingParams& params = GetPhysicsKitBlock().cooking->getParams();
    EXPECT_EQ(params.meshCookingHint, PhysicsKit::kMeshCookingHintSimulationPerformance);
    EXPECT_FLOAT_EQ(params.skinWidth, 0.025f);
    EXPECT_FLOAT_EQ(params.areaTestEpsilon, 0.06f);
    EXPECT_EQ(FastCookerParams().meshCookingHint, PhysicsKit::kMeshCookingHintCookingPerformance);

    SetDebugBreakHook([] {});
    // Takes down the module the fixture started. It has to be started again below, because
    // TearDown and later tests count on it.
    CleanupPhysicsModule();
    EXPECT_EQ(GetPhysicsKitBlock().cooking, nullptr);
    {
        LogCapture log;
        // Creating the manager is what sets up its fast cooker, so one that is made and destroyed
        // at once is enough to bring out the message.
        Object::DestroyPersistentAware(NewObject<PhysicsManager>());
        EXPECT_EQ(log.Count("Could not initialize FastCooker because PxFoundation is null."), 1);
    }
    SetDebugBreakHook(nullptr);
    ASSERT_TRUE(StartPhysicsModule());
    LogCapture log;
    // The same step with the kit back in place must log nothing.
    Object::DestroyPersistentAware(NewObject<PhysicsManager>());
    EXPECT_TRUE(log.Records().empty());
}

// Cooked bytes are read only as far as they were written, whatever the buffer holds after.
TEST_F(MeshColliderTest, AMemoryStreamReadsOnlyTheBytesWritten)
{
    MemoryStream stream(nullptr, 64, kMemTempAlloc);
    const uint8_t written[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(stream.write(written, 10), 10u);
    uint8_t read[64] = {};
    // Asks for all 64 bytes of the buffer although only 10 were written.
    EXPECT_EQ(stream.read(read, 64), 10u) << "not up to the capacity of 64";
    EXPECT_EQ(std::vector<uint8_t>(read, read + 10), std::vector<uint8_t>(written, written + 10));
    // The first read moved the position to the end of the data, so nothing is left until more is
    // written.
    EXPECT_EQ(stream.read(read, 64), 0u);

    // Growth: 4096 for small writes, twice the write for large ones, the bytes kept.
    std::vector<uint8_t> large(5000, 7);
    // 10 + 54 fills the 64 bytes exactly, and the expected capacity shows that a write which would
    // just fit already makes the buffer grow.
    EXPECT_EQ(stream.write(large.data(), 54), 54u);
    EXPECT_EQ(stream.GetCapacity(), 64u + 4096u) << "64 bytes in a buffer of 64 need room";
    // 64 + 5000 = 5064 bytes do not fit in 4160. Twice the write, 10000, is more than 4096 and is
    // what gets added.
    EXPECT_EQ(stream.write(large.data(), 5000), 5000u);
    EXPECT_EQ(stream.GetCapacity(), 64u + 4096u + 10000u);
    EXPECT_EQ(stream.getLength(), 5064u);
    // The fourth byte of the first write is still there after two moves to a larger buffer.
    EXPECT_EQ(stream.GetData()[3], 4);
    std::vector<uint8_t> rest(6000);
    // 5064 written less the 10 read at the start; writing did not disturb the read position.
    EXPECT_EQ(stream.read(rest.data(), 6000), 5054u);

    // Over a caller's bytes: all of them are there to read, and a write moves to a buffer
    // of the stream's own, leaving the caller's alone.
    uint8_t caller[4] = {9, 8, 7, 6};
    MemoryStream over(caller, 4, kMemTempAlloc);
    EXPECT_EQ(over.getLength(), 4u);
    EXPECT_EQ(over.write(written, 2), 2u);
    EXPECT_NE(over.GetData(), caller);
    // The caller's four bytes were copied along with the move, and the two new ones follow them.
    EXPECT_EQ(over.read(read, 64), 6u);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 6), (std::vector<uint8_t>{9, 8, 7, 6, 1, 2}));
    EXPECT_EQ(caller[0], 9);
}

TEST_F(MeshColliderTest, BakedBytesMakeTheMeshAgainAndDamagedOnesAreRefused)
{
    Mesh* cube = MakeCube();
    dynamic_array<uint8_t> convexBytes(kMemTempAlloc), triangleBytes(kMemTempAlloc);
    ASSERT_TRUE(BakeCollisionMesh(*cube, true, convexBytes));
    ASSERT_TRUE(BakeCollisionMesh(*cube, false, triangleBytes));
    EXPECT_EQ(GetPhysicsKitBlock().cooking->getParams().targetWord, 1u) << "the bake's parameters are put back";

    IPhysics& module = *GetPhysicsModuleInterface();
    const uintptr_t convex = module.CreateCollisionMesh(1, convexBytes.data(), convexBytes.size());
    const uintptr_t triangles = module.CreateCollisionMesh(0, triangleBytes.data(), triangleBytes.size());
    ASSERT_NE(convex, 0u);
    ASSERT_NE(triangles, 0u);
    EXPECT_EQ(reinterpret_cast<PhysicsKit::ConvexMesh*>(convex)->getNbVertices(), 8u);
    EXPECT_EQ(reinterpret_cast<PhysicsKit::TriangleMesh*>(triangles)->getNbTriangles(), 12u);
    // The handles belong to whoever created them, so both are released by hand, each through the
    // call for its kind.
    module.ReleaseConvexMesh(convex);
    module.ReleaseTriangleMesh(triangles);

    LogCapture log;
    EXPECT_EQ(module.CreateCollisionMesh(1, convexBytes.data(), convexBytes.size() - 1), 0u) << "one byte short";
    EXPECT_EQ(module.CreateCollisionMesh(0, convexBytes.data(), convexBytes.size()), 0u) << "bytes of the other kind";
    EXPECT_EQ(module.CreateCollisionMesh(1, nullptr, 0), 0u);
    // Three calls returned 0 but two records are expected: one of the refusals is silent.
    EXPECT_EQ(log.Records().size(), 2u);

    // Bit-identical positions merge before cooking: the 12 triangles of 36 corner copies
    // come back with 8 vertices.
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // One triangle uses the first three of 36 equal positions. With true they fold into a single
    // position and its three indices all become 0; with false all 36 stay.
    Mesh* copies = MakeMesh("Copies", std::vector<Vector3f>(36, Vector3f(1, 2, 3)), std::vector<uint16_t>{0, 1, 2});
    ASSERT_TRUE(ExtractCollisionMeshData(*copies, true, positions, indices));
    EXPECT_EQ(positions.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{0, 0, 0}));
    ASSERT_TRUE(ExtractCollisionMeshData(*copies, false, positions, indices));
    EXPECT_EQ(positions.size(), 36u);
}

// A mesh stored with cooked bytes shares the kit mesh of those bytes with its colliders and
// cooks nothing from its geometry; bytes the kit refuses leave it to cook its own.
TEST_F(MeshColliderTest, StoredCookedBytesAreTheSharedCollisionMesh)
{
    // The hull of a four-cornered mesh, stored with a cube: the collider shows which it got.
    Mesh* tetrahedron = MakeMesh("Tetrahedron", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
    dynamic_array<uint8_t> hull(kMemTempAlloc);
    ASSERT_TRUE(BakeCollisionMesh(*tetrahedron, true, hull));
    Mesh* cube = MakeCube();
    struct Case
    {
        const char* name;
        size_t cut;
        uint32_t vertices;
        size_t errors;
    };
    // The vertex count tells the source of the hull: 4 is the tetrahedron from the stored bytes, 8
    // the cube's own, cooked after the shortened bytes were refused with one error.
    const Case cases[] = {{"whole bytes", 0, 4, 0}, {"bytes cut short", 1, 8, 1}};
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes(hull.begin(), hull.end() - c.cut, kMemTempAlloc);
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        // The hull bytes are stored with a cube they do not belong to, and no bytes are given for
        // its triangles.
        WriteMeshWithBakedCollisionBytes(*cube, bytes, dynamic_array<uint8_t>(kMemTempAlloc), stored);
        Mesh* read = NewObject<Mesh>();
        m_Meshes.push_back(read);
        LogCapture log;
        ReadObjectFromBytes(*read, stored, 0);
        EXPECT_EQ(log.CountOfType(kLogTypeError), int(c.errors)) << c.name;
        MeshCollider* collider = MakeCollider(read, true);
        ASSERT_NE(collider->GetShape(), nullptr) << c.name;
        // Holds in both cases: even when the bytes are refused, it is the mesh that cooks the
        // replacement and the collider shares it.
        EXPECT_TRUE(collider->UsesSharedMesh()) << c.name;
        EXPECT_EQ(GeometryOf(*collider).convexMesh->getNbVertices(), c.vertices) << c.name;
    }
}

// Stored meshes bring their collision meshes as they load, off the main thread: meshes
// made of baked bytes and released on two threads at once leave the kit's counts right.
TEST_F(MeshColliderTest, CookedBytesBecomeMeshesOnAnyThread)
{
    dynamic_array<uint8_t> hull(kMemTempAlloc), triangles(kMemTempAlloc);
    ASSERT_TRUE(BakeCollisionMesh(*MakeCube(), true, hull));
    ASSERT_TRUE(BakeCollisionMesh(*MakeCube(), false, triangles));
    // Taken after both bakes, so it measures the two threads' work alone.
    const uint32_t before = LiveKitMeshes();
    IPhysics& module = *GetPhysicsModuleInterface();
    // Each pass releases what it created, so a count that is off at the end points to an update
    // lost between the threads.
    const auto makeAndRelease = [&] {
        for (int i = 0; i < 50; ++i)
        {
            const uintptr_t convex = module.CreateCollisionMesh(1, hull.data(), hull.size());
            const uintptr_t mesh = module.CreateCollisionMesh(0, triangles.data(), triangles.size());
            EXPECT_NE(convex, 0u);
            EXPECT_NE(mesh, 0u);
            module.ReleaseConvexMesh(convex);
            module.ReleaseTriangleMesh(mesh);
        }
    };
    std::thread other(makeAndRelease);
    makeAndRelease();
    // Joined before counting, since the other thread may still hold live meshes until then.
    other.join();
    EXPECT_EQ(LiveKitMeshes(), before);
}
} // namespace
