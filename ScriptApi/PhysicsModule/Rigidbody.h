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

// What the engine reports of a 3D collision to a script. The engine fills the record; its
// fields after the collider are the engine's and the script side never reads them.
class Collision : public ScriptRuntime::Object
{
public:
    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    Ref<Rigidbody> m_Rigidbody;
    Ref<Collider> m_Collider;

    Ref<Collider> collider() const { return m_Collider; }
    // The body's game object while the body lives, else the collider's.
    Ref<GameObject> gameObject() const;
};

class MeshCollider : public Collider
{
public:
    Ref<Mesh> sharedMesh();
    void set_sharedMesh(Mesh* value);
    void set_convex(bool value);
};
} // namespace NuvroEngine
