/*
 * Carries calls made through the IPhysics interface to the physics code: scene queries, collider
 * shapes, rigid body state, mesh cooking and physics scenes. The class adds no fields of its own;
 * settings are read from the physics manager on each call, and the methods that fetch it return
 * false or a zero vector, or do nothing, while it is null. Cooked meshes cross the interface as
 * integer handles, where 0 stands for no mesh, and baked data as a heap array. The caller owns
 * both and gives them back through the matching release or free method.
 */
#include "Runtime/Dynamics/PhysicsModuleInterface.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/CollisionCallbacks.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The rotation that turns the Y axis onto the capsule's axis (0 X, 2 Z).
Quaternionf YOntoAxis(int32_t direction)
{
    // Sine and cosine of 45 degrees: a quaternion holds half the angle, so these make quarter
    // turns.
    constexpr float s = 0.70710677f;
    switch (direction)
    {
    // A turn of -90 degrees about Z, which takes (0, 1, 0) to (1, 0, 0).
    case 0: return Quaternionf(0, 0, -s, s);
    // A turn of +90 degrees about X, which takes (0, 1, 0) to (0, 0, 1).
    case 2: return Quaternionf(s, 0, 0, s);
    // Direction 1 is Y already; other values are treated the same way.
    default: return Quaternionf(0, 0, 0, 1);
    }
}

float LargestAbsolute(const Vector3f& v)
{
    // Signs are dropped so that a mirrored axis counts by its size: (1, -3, 2) gives 3.
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

class PhysicsModuleInterface final : public IPhysics
{
public:
    // Returns whether the box touched a collider; a missing manager or scene also gives false,
    // without calling the receiver.
    bool OverlapBoxCallback(int32_t sceneHandle, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t layerMask,
                            int32_t triggerInteraction, PhysicsOverlapReceiver& receiver) override
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        PhysicsScene* scene = GetPhysicsScene(sceneHandle);
        if (manager == nullptr || scene == nullptr)
            return false;
        // The hits are collected first and handed out afterwards, so the receiver's code does not
        // run in the middle of the query.
        dynamic_array<Collider*> found(kMemTempAlloc);
        manager->GetPhysicsQuery().GetEngine().OverlapBox(*scene, center, halfExtents, rotation, PhysicsQuery::MakeFilter(layerMask, triggerInteraction),
                                                           found);
        for (Collider* collider : found)
            receiver.OnOverlap(*collider);
        return !found.empty();
    }
    // Fills the description only on success. The result is built in a local and copied at the end,
    // so a false return leaves the caller's description as it was.
    bool GetColliderShapeDescription(Collider* collider, ColliderShapeDescription& description) override
    {
        GameObject* gameObject = collider != nullptr ? collider->GetGameObject() : nullptr;
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        if (transform == nullptr)
            return false;
        ColliderShapeDescription out;
        out.collider = collider;
        out.rotation = transform->GetRotation();
        // For box, sphere and capsule the position is that of the shape's world frame, which need
        // not be the transform's own position.
        out.position = collider->GetShapeWorldFrame(*transform).position;
        if (collider->Is<BoxCollider>())
        {
            out.kind = 1;
            // The size is the full edge length: half extents of (0.5, 1, 2) give (1, 2, 4).
            out.size = static_cast<BoxCollider*>(collider)->GetScaledHalfExtents() * 2.0f;
        }
        else if (collider->Is<SphereCollider>())
        {
            out.kind = 2;
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with
            // scale (1, -3, 2) gives a diameter of 3.
            const float diameter = 2.0f * std::fabs(static_cast<SphereCollider*>(collider)->GetRadius()) * LargestAbsolute(transform->GetLossyScale());
            out.size = Vector3f(diameter, diameter, diameter);
        }
        else if (collider->Is<CapsuleCollider>())
        {
            const CapsuleCollider& capsule = *static_cast<CapsuleCollider*>(collider);
            out.kind = 3;
            float radius = 0, length = 0;
            capsule.GetScaledRadiusAndHeight(radius, length);
            // The length excludes the two round caps, so one diameter is added: radius 0.5 and
            // length 1 give (1, 2, 1). The size is stated for a capsule standing along Y.
            out.size = Vector3f(2.0f * radius, length + 2.0f * radius, 2.0f * radius);
            // Multiplied on the right, so the turn from Y to the capsule's axis happens in local
            // space, before the transform's rotation.
            out.rotation = out.rotation * YOntoAxis(capsule.GetDirection());
        }
        else if (collider->Is<MeshCollider>())
        {
            Mesh* mesh = static_cast<MeshCollider*>(collider)->GetSharedMesh();
            if (mesh == nullptr)
                return false;
            out.kind = 0;
            // A mesh is described by its own vertices, so it takes the transform's position, and
            // size carries the scale instead of an extent.
            out.position = transform->GetPosition();
            out.size = transform->GetLossyScale();
            out.mesh = mesh;
        }
        else
            return false;
        description = out;
        return true;
    }
    // Replaces the contents of the list with the colliders of the object and its children. Bit 0
    // of flags keeps disabled colliders; without it they are removed, and the order of the rest
    // may change.
    void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, uint32_t flags, dynamic_array<Collider*>& colliders) override
    {
        dynamic_array<Nuvro::Component*> found(kMemTempAlloc);
        GetComponentsInChildrenActive(gameObject, includeInactive, Collider::GetTypeStatic(), found);
        colliders.clear();
        for (Nuvro::Component* component : found)
            colliders.push_back(static_cast<Collider*>(component));
        if ((flags & 1u) != 0)
            return;
        // A disabled collider's place takes the last one, which is checked in its turn.
        for (size_t i = 0; i < colliders.size();)
        {
            if (colliders[i]->GetEnabled())
            {
                ++i;
                continue;
            }
            // The index stays put so that the moved element is tested too. With A, b, C, D and b
            // disabled the result is A, D, C. If the disabled one is itself last, it is copied
            // onto itself and then dropped.
            colliders[i] = colliders.back();
            colliders.pop_back();
        }
    }
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override
    {
        body.SetPosition(state.position);
        body.SetRotation(state.rotation);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }
    // Reads the same four values that SetRigidbodyState writes, so a state taken here can be put
    // back later.
    void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) override
    {
        state.position = body.GetPosition();
        state.rotation = body.GetRotation();
        state.velocity = body.GetVelocity();
        state.angularVelocity = body.GetAngularVelocity();
    }
    Vector3f GetRigidbodyVelocity(Rigidbody& body) override { return body.GetVelocity(); }
    Vector3f GetGravity() override
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager != nullptr ? manager->m_Gravity : Vector3f(0, 0, 0);
    }
    bool IsRigidbodyKinematic(Rigidbody& body) override { return body.GetIsKinematic(); }
    void SetCapsuleColliderHeight(CapsuleCollider& capsule, float height) override { capsule.SetHeight(height); }
    // The record arrives untyped and must point to a CollisionRecord, since the cast cannot check
    // it. Without a registered maker or a record the result is null.
    ScriptingObjectPtr MakeScriptCollision(const void* record) override
    {
        ScriptCollisionMaker maker = GetScriptCollisionMaker();
        return maker != nullptr && record != nullptr ? maker(*static_cast<const CollisionRecord*>(record)) : nullptr;
    }
    int32_t GetColliderMaterialID(Collider& collider) override { return collider.GetMaterial().GetInstanceID(); }
    int32_t GetMeshColliderMeshID(MeshCollider& collider) override { return collider.GetSharedMesh().GetInstanceID(); }
    uintptr_t BakeCollisionMesh(Mesh& mesh, int kind, int cookingOptions) override
    {
        // Only kind 1 asks for a convex mesh. The handle does not tell its kind to the release
        // methods, so the caller must remember it and choose between ReleaseConvexMesh and
        // ReleaseTriangleMesh.
        return CreateMeshForCollider(mesh, kind == 1, cookingOptions, Matrix4x4f::identity, 0).Handle();
    }
    // On success the caller owns the array and returns it through FreeBakedData; on failure the
    // array is deleted here and null comes back.
    dynamic_array<uint8_t>* BakeCollisionMeshData(Mesh& mesh, int kind) override
    {
        auto* bytes = new dynamic_array<uint8_t>(kMemPhysics);
        // The leading :: is needed because the member of the same name hides the global function
        // inside this class.
        if (::BakeCollisionMesh(mesh, kind == 1, *bytes))
            return bytes;
        delete bytes;
        return nullptr;
    }
    void ReleaseKitObject(PhysicsKit::Base* object) override
    {
        if (object != nullptr)
            object->release();
    }
    PhysicsHeightField* CreateHeightField(const HeightFieldDescription& description) override { return CreateKitHeightField(description); }
    void ReleaseTriangleMesh(uintptr_t handle) override { CookedCollisionMesh::FromHandle(false, handle).Release(); }
    void ReleaseConvexMesh(uintptr_t handle) override { CookedCollisionMesh::FromHandle(true, handle).Release(); }
    uintptr_t CreateCollisionMesh(int kind, const void* bakedData, size_t size) override
    {
        // The size is narrowed to 32 bits, so a larger one is refused with 0 rather than cut:
        // 0x100000010 would otherwise pass as 16.
        return size <= UINT32_MAX ? CreateMeshFromBakedData(kind == 1, bakedData, uint32_t(size)).Handle() : 0;
    }
    void FreeBakedData(dynamic_array<uint8_t>* data) override { delete data; }
    void SyncTransformsIfAuto() override { SyncIfAuto(); }
    bool GetAutoSyncTransforms() override
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager != nullptr && manager->m_AutoSyncTransforms;
    }
    // Without a manager the value is dropped, and GetAutoSyncTransforms goes on answering false.
    void SetAutoSyncTransforms(bool sync) override
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->m_AutoSyncTransforms = sync;
    }
    int32_t CreatePhysicsScene() override { return CreatePhysicsSceneInternal(); }
    void ReleasePhysicsScene(int32_t handle) override { DestroyPhysicsSceneInternal(handle); }
    // Qualified with :: to reach the global function and not the member declared below.
    bool IsDefaultPhysicsScene(int32_t handle) override { return handle == ::GetDefaultPhysicsSceneHandle(); }
    int32_t GetDefaultPhysicsSceneHandle() const override { return ::GetDefaultPhysicsSceneHandle(); }
    int32_t GetPhysicsSceneHandle(const GameObject& gameObject) override
    {
        const PhysicsScene* scene = GetPhysicsSceneOf(gameObject);
        // An object for which no physics scene is found counts as part of the default scene.
        return scene != nullptr ? scene->handle : ::GetDefaultPhysicsSceneHandle();
    }
};

PhysicsModuleInterface s_PhysicsModuleInterface;
} // namespace

// Hands out the same object on each call; callers get a reference and must not delete it.
IPhysics& GetPhysicsModuleInterfaceObject()
{
    return s_PhysicsModuleInterface;
}
