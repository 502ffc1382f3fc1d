#pragma once
// The script faces of the 3D physics components: the rigid body and the colliders. Every
// member forwards to one engine call; the overloads without a force mode pass mode 0.

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"

namespace NuvroEngine
{
struct RaycastHit;
class PhysicMaterial;

enum class ForceMode : int32_t
{
    Force = 0,
    Acceleration = 5,
    Impulse = 1,
    VelocityChange = 2,
};

class Rigidbody : public Component
{
public:
    Vector3 velocity();
    void set_velocity(Vector3 value);
    Vector3 angularVelocity();
    void set_angularVelocity(Vector3 value);
    float drag();
    void set_drag(float value);
    float angularDrag();
    void set_angularDrag(float value);
    float mass();
    void set_useGravity(bool value);
    bool isKinematic();
    void set_isKinematic(bool value);
    void set_freezeRotation(bool value);
    void set_centerOfMass(Vector3 value);
    Vector3 position();
    void set_position(Vector3 value);
    Quaternion rotation();
    void set_rotation(Quaternion value);
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    bool IsSleeping();
    void WakeUp();
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForce(float x, float y, float z, ForceMode mode);
    void AddTorque(Vector3 torque, ForceMode mode);
    void AddTorque(float x, float y, float z, ForceMode mode);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
};

class PhysicMaterial : public Object
{
};

class Collider : public Component
{
public:
    bool enabled();
    void set_enabled(bool value);
    Ref<Rigidbody> attachedRigidbody();
    bool isTrigger();
    Bounds bounds();
    void set_sharedMaterial(PhysicMaterial* value);
    // This collider alone; `hitInfo` is all zero on a miss.
    bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);
    RaycastHit Raycast(Ray ray, float maxDistance, bool& hasHit);
};

class BoxCollider : public Collider
{
public:
    Vector3 center();
    void set_center(Vector3 value);
    Vector3 size();
    void set_size(Vector3 value);
};

class SphereCollider : public Collider
{
public:
    void set_center(Vector3 value);
    void set_radius(float value);
};

class CapsuleCollider : public Collider
{
public:
    void set_center(Vector3 value);
    void set_radius(float value);
    void set_height(float value);
};

// One point of a 3D collision, as the receiving side sees it: the normal points away from
// the other side's shape. The engine writes the same layout.
struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;

    Vector3 point() const { return m_Point; }
    Vector3 normal() const { return m_Normal; }
    float separation() const { return m_Separation; }
    // The colliders of the instance IDs; null when one names none.
    Ref<Collider> thisCollider() const;
    Ref<Collider> otherCollider() const;
};
static_assert(sizeof(ContactPoint) == 36, "the engine's contact record has this layout");

// What the engine reports of a 3D collision to a script: the other side's body and
// collider, the impulse and the relative velocity, and the contact points. The engine
// fills the record; its contacts sit either in an array of exactly their count or, when
// the engine reuses its collision objects, in the first entries of a shared longer one.
class Collision : public ScriptRuntime::Object
{
public:
    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    Ref<Rigidbody> m_Rigidbody;
    Ref<Collider> m_Collider;
    int32_t m_ContactCount = 0;
    Ref<ScriptRuntime::Array<ContactPoint>> m_ReusedContacts;
    Ref<ScriptRuntime::Array<ContactPoint>> m_LegacyContacts;

    Ref<Collider> collider() const { return m_Collider; }
    Ref<Rigidbody> rigidbody() const { return m_Rigidbody; }
    Vector3 impulse() const { return m_Impulse; }
    Vector3 relativeVelocity() const { return m_RelativeVelocity; }
    // The body's game object while the body lives, else the collider's.
    Ref<GameObject> gameObject() const;
    int32_t contactCount() const { return m_ContactCount; }
    // Raises System.IndexOutOfRangeException outside 0 .. contactCount - 1.
    ContactPoint GetContact(int32_t index) const;
    // The points in a new array of their count (the engine's own array when it made one).
    Ref<ScriptRuntime::Array<ContactPoint>> contacts() const;
};

class MeshCollider : public Collider
{
public:
    Ref<Mesh> sharedMesh();
    void set_sharedMesh(Mesh* value);
    void set_convex(bool value);
};
} // namespace NuvroEngine
