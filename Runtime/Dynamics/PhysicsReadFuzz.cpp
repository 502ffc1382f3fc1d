// Feeds arbitrary bytes to the stream readers of the 3D physics records (manager, body,
// constant force, material, box, sphere, capsule, terrain and mesh colliders) and to their
// checked reads against their own type trees, then loads the record with the kit up (a
// body on an active game object joins the default scene and is stepped; a mesh collider
// whose mesh names nothing gets a cube): any input must give a partial read and values the
// kit accepts or refuses with a report, never a crash, an unbounded allocation or a
// library assertion. The last selector instead reads the bytes as cooked collision-mesh
// bytes (their first byte odd for a hull) and puts a mesh made of them in the scene. The
// first byte picks the record (bits 0-6) and, with bit 7, the byte order.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
constexpr int kRecordCount = 11;
constexpr int kCookedBytes = 9;

void IgnoreExit(int) {}

Object* MakeRecord(uint8_t selector)
{
    switch (selector % kRecordCount)
    {
        case 0: return NewObject<PhysicsManager>();
        case 1: return NewObject<Rigidbody>();
        case 2: return NewObject<ConstantForce>();
        case 3: return NewObject<PhysicMaterial>();
        case 4: return NewObject<BoxCollider>();
        case 5: return NewObject<SphereCollider>();
        case 6: return NewObject<CapsuleCollider>();
        case 7: return NewObject<TerrainCollider>();
        case 10: return NewObject<CharacterController>();
        default: return NewObject<MeshCollider>();
    }
}

// The unit cube a mesh collider gets when its stored mesh names nothing, made once.
Mesh& FixtureCube()
{
    static Mesh* cube = [] {
        Mesh* mesh = NewObject<Mesh>();
        mesh->ResizeVertices(8, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        for (uint32_t i = 0; i < 8; ++i)
            *it.As<Vector3f>(i) = Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        const uint16_t indices[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        SubMesh subMesh;
        subMesh.indexCount = 36;
        mesh->SetIndexData(kMeshIndexFormat16, indices, 36, &subMesh, 1);
        return mesh;
    }();
    return *cube;
}

// Cooked bytes from outside: a mesh the kit accepts goes into the default scene on a
// static actor, is stepped and hit by a ray, and goes again.
void LoadCookedBytes(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const bool convex = (data[0] & 1) != 0;
    CookedCollisionMesh mesh = CreateMeshFromBakedData(convex, data + 1, uint32_t(size - 1));
    if (mesh.IsNull())
        return;
    PhysicsKit::Physics& physics = *GetKitPhysics();
    const PhysicsKit::Geometry geometry = convex ? PhysicsKit::Geometry::ConvexMeshOf(*mesh.convex, PhysicsKit::Vec3{1, 1, 1})
                                                 : PhysicsKit::Geometry::TriangleMeshOf(*mesh.triangles, PhysicsKit::Vec3{1, 1, 1});
    PhysicsKit::Material* material = PhysicsManager::GetDefaultKitMaterial();
    PhysicsKit::Shape* shape = physics.createShape(geometry, &material, 1, true, PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery);
    mesh.Release();
    if (shape == nullptr)
        return;
    PhysicsKit::RigidStatic* actor = physics.createRigidStatic(PhysicsKit::Pose{});
    actor->attachShape(*shape);
    PhysicsKit::Scene& scene = *GetPhysicsScene(GetDefaultPhysicsSceneHandle())->kitScene;
    scene.addActor(*actor);
    Simulate(GetDefaultPhysicsSceneHandle(), 0.02f);
    PhysicsKit::RaycastHit hit;
    PhysicsKit::RaycastShape(*shape, actor->getGlobalPose(), PhysicsKit::Vec3{0, 100, 0}, PhysicsKit::Vec3{0, -1, 0}, 1000.0f, hit);
    scene.removeActor(*actor);
    actor->release();
}

// A component is loaded on an active game object and stepped; the game object then goes
// with it. False for records that are not components.
bool LoadOnGameObject(Object& record)
{
    if (!record.Is<Nuvro::Component>())
        return false;
    if (record.Is<MeshCollider>() && static_cast<MeshCollider&>(record).GetSharedMesh().Get() == nullptr)
        static_cast<MeshCollider&>(record).SetSharedMesh(PPtr<Mesh>(&FixtureCube()));
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    gameObject->InsertComponentFirst(transform);
    gameObject->Activate();
    Nuvro::Component& component = static_cast<Nuvro::Component&>(record);
    gameObject->AttachComponentNoNotify(&component);
    component.OnLoaded(kDidLoadFromActivation);
    if (record.Is<ConstantForce>())
        static_cast<ConstantForce&>(record).FixedUpdate();
    Simulate(GetDefaultPhysicsSceneHandle(), 0.02f);
    gameObject->WillDestroyGameObject();
    gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
    transform->DetachForDestroy();
    for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
        Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
    Object::DestroyPersistentAware(gameObject);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing([] {
        RegisterGameObjectClasses();
        RegisterMeshClass();
        RegisterMeshFilterClass();
        RegisterPhysicsClasses();
    });
    // The classes' start-up brings the kit and the default scene up.
    static bool started = [] {
        SetProcessExitHook(&IgnoreExit);
        GetTypeRegistry()->CallInitializeCallbacks();
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const bool swapBytes = (selector & 0x80) != 0;
    ++data;
    --size;
    if ((selector & 0x7F) % kRecordCount == kCookedBytes)
    {
        LoadCookedBytes(data, size);
        return 0;
    }

    Object* record = MakeRecord(uint8_t((selector & 0x7F) % kRecordCount));
    ReadFuzzInputBothWays(*record, swapBytes, data, size);
    record->CheckConsistency();
    if (record->Is<PhysicsManager>())
    {
        // The read settings become the manager of the next scene made and of loading.
        SetManagerInContext(kPhysicsManager, record);
        record->OnLoaded(kDefaultAwakeFromLoad);
        const int32_t handle = CreatePhysicsSceneInternal();
        Simulate(handle, 0.02f);
        DestroyPhysicsSceneInternal(handle);
        SetManagerInContext(kPhysicsManager, nullptr);
    }
    else if (record->Is<PhysicMaterial>())
        record->OnLoaded(kDefaultAwakeFromLoad);
    if (!LoadOnGameObject(*record))
        Object::DestroyPersistentAware(record);
    return 0;
}
