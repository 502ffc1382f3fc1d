#pragma once
// Collider: the component that gives a game object a collision shape in the kit. The shape
// lives on the kit actor of the nearest active Rigidbody (on the game object or an
// ancestor), else on a static actor of the collider's own; the concrete colliders build
// the geometry, the base creates, re-creates and destroys the shape and keeps its pose,
// material, trigger state, layer and ignore list in step with the game object.
//
// Stored form, after the Component part: m_Material (PPtr, when the class supports
// materials), m_IsTrigger (when it supports triggers), m_Enabled; aligned to 4 bytes.
//
// Filter words of every shape: word0 the layer (bits 0-7) and message bits; word1 and
// word3 the low and high halves of the Collider pointer; simulation word2 bit 0 static
// actor, bit 1 dynamic body, bits 2-3 continuous detection, bit 4 collisions disabled,
// bit 5 triangle mesh or heightfield geometry.

#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Sent to a game object's components to make its colliders build their shapes again (an
// enabled collider on an active game object re-creates its shape, choosing its actor anew).
inline EngineMessage g_ForceRecreateColliderMessage{"ForceRecreateCollider", 0};
inline const EngineMessage& GetForceRecreateColliderMessage()
{
    return g_ForceRecreateColliderMessage;
}

struct AABB;
class Collider;
struct DeferredColliderMessage;
class PhysicMaterial;
class Rigidbody;
class Transform;
struct PhysicsScene;

// Rotation and position of a shape's frame in the world.
struct ShapeFrame
{
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f position{0.0f, 0.0f, 0.0f};
};

struct ColliderRaycastHit
{
    Vector3f point{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
};

struct ColliderBounds
{
    Vector3f center{0.0f, 0.0f, 0.0f};
    Vector3f extents{0.0f, 0.0f, 0.0f};
};

class Collider : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;

    static constexpr uint32_t kStaticActorBit = 0x1;
    static constexpr uint32_t kDynamicBodyBit = 0x2;
    static constexpr uint32_t kContinuousBits = 0xC;
    static constexpr uint32_t kCollisionsDisabledBit = 0x10;
    static constexpr uint32_t kMeshGeometryBit = 0x20;

    Collider(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;
    void OnDeactivate(int deactivateOperation) override;
    void CleanupBeforeDestroy() override;
    bool HasEnabledProperty() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;
    // A shape on the collider's own static actor follows the game object's collision
    // messages in its filter word; bodies do this for the shapes on their actors.
    void SupportedMessagesChanged(uint32_t mask) override;

    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // The body whose actor holds the shape; null without a shape or on a static actor.
    Rigidbody* GetAttachedRigidbody() const;
    // World bounds of the live shape; without one the transform's position and no extents.
    virtual ColliderBounds GetBounds();
    // The bounds the shape would have with its frame under the transform given (the
    // transform's pose, the shape's centre and axis); without a shape as GetBounds.
    virtual ColliderBounds GetBoundsForTransform(Transform& transform);
    // A ray against this collider's shape alone; a ray starting on the surface (distance 0)
    // or inside does not hit. An infinite maxDistance reaches any distance.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, ColliderRaycastHit& hit, float maxDistance);
    // Builds the geometry and the shape, skipping `ignoreRigidbody` in the body search.
    virtual void Create(const Rigidbody* ignoreRigidbody) = 0;
    virtual void Cleanup();
    void Recreate();
    void CreateIfActive();
    // Recreates the shape when the body the search finds is not the one holding it.
    virtual bool ReattachIfRigidbodyChanged();
    virtual void ScaleChanged() {}
    virtual void TransformChanged(bool bodyToo) { (void)bodyToo; }
    void OnTransformChanged(bool positionOrRotation, bool scale, bool bodyToo);
    virtual ShapeFrame GetShapeWorldFrame(Transform& transform) const;
    virtual void UpdateStaticActorPose();

    void SetMaterial(const PPtr<PhysicMaterial>& material);
    const PPtr<PhysicMaterial>& GetMaterial() const { return m_Material; }
    void SetIgnoreCollision(Collider& other, bool ignore);
    bool IsIgnoring(const Collider& other) const;
    Rigidbody* FindAttachedRigidbody(const Rigidbody* ignore) const;
    void SetCollisionsDisabled(bool disabled);
    void SetCollisionDetectionMode(int32_t mode);
    void UpdateAttachedBodyMass();
    void OnLayersChanged();
    void OnForceRecreate();

    PhysicsKit::Shape* GetShape() const { return m_Shape; }
    PhysicsScene* GetPhysicsScene() const { return m_PhysicsScene; }
    float GetContactOffset() const { return m_ContactOffset; }
    bool IsRegistered() const { return m_Registered; }
    // The shape's pose relative to the body's transform; false (and an error) when not finite.
    bool ComputeShapeLocalPose(Transform& bodyTransform, PhysicsKit::Pose& pose) const;

protected:
    // Replaces any old shape by one of the geometry given.
    void CreateWithGeometry(const PhysicsKit::Geometry& geometry, const Rigidbody* ignoreRigidbody);
    void ApplyShapeLocalPose(const PhysicsKit::Pose& pose);
    // Re-places the shape after a move: the static actor, or the pose on the body.
    void PlaceShape(bool bodyToo);
    Transform* GetTransform() const;
    PhysicsKit::Material* ChooseKitMaterial() const;
    // Fills the collider's record with the message (a warning or an error) and queues it
    // for the next step.
    void QueueDeferredMessage(DeferredColliderMessage& record, const char* text, bool warning);
    // The bounds of the game object's renderer in its transform's space; false without a
    // renderer or for bounds without extents.
    bool GetRendererLocalBounds(AABB& bounds) const;

    PhysicsScene* m_PhysicsScene = nullptr;
    PPtr<PhysicMaterial> m_Material;
    PhysicsKit::Shape* m_Shape = nullptr;
    // Sorted by address, no duplicates.
    std::vector<Collider*> m_IgnoredColliders;
    float m_ContactOffset = 0.0f;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    bool m_Registered = false;

private:
    void CreateShapeOnActor(PhysicsKit::Actor& actor, const PhysicsKit::Geometry& geometry, int32_t detectionMode, bool collisionsDisabled);
    void ApplyShapeFlags();
    // The actor's pose times the shape's local pose; only with a shape on an actor.
    PhysicsKit::Pose ShapeWorldPose() const;
    // The box around the shape's geometry at the pose; no extents when the kit has none.
    ColliderBounds GeometryBoundsAt(const PhysicsKit::Pose& pose) const;
    void SetRegistered(bool registered);
};
