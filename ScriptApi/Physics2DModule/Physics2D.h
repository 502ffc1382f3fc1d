#pragma once
// The script side of 2D physics: the rigid body and the colliders, the contact filter and
// hit record the queries share with the engine, the 2D physics scene every query runs
// through, and the static Physics2D class, whose queries run in the default scene fetched
// anew each time. Every member that reaches the engine forwards to one of its calls.

#include <cstdint>
#include <limits>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Collider2D;
class Rigidbody2D;

enum class ForceMode2D : int32_t
{
    Force = 0,
    Impulse = 1,
};

enum class RigidbodyType2D : int32_t
{
    Dynamic = 0,
    Kinematic = 1,
    Static = 2,
};

constexpr float kInfiniteDistance2D = std::numeric_limits<float>::infinity();
// All layers but layer 2.
constexpr int32_t kDefaultRaycastLayers2D = -5;

struct ContactFilter2D
{
    bool useTriggers;
    bool useLayerMask;
    bool useDepth;
    bool useOutsideDepth;
    bool useNormalAngle;
    bool useOutsideNormalAngle;
    int32_t layerMask;
    float minDepth;
    float maxDepth;
    float minNormalAngle;
    float maxNormalAngle;

    // Nothing filtered but triggers, which follow the queries' trigger setting.
    static ContactFilter2D NoFilter();
    // The given layers between the given depths, triggers as the setting says, angles 0;
    // the depths made consistent.
    static ContactFilter2D CreateLegacyFilter(int32_t layerMask, float minDepth, float maxDepth);

    void SetLayerMask(int32_t mask);
    void SetDepth(float lower, float upper);
    // Depths that are not finite become the finite extremes, angles NaN become 0 and
    // 359.9999 and the others are clamped to [0, 359.9999]; a lower bound above its upper
    // bound is swapped with it.
    void CheckConsistency();
};
static_assert(sizeof(ContactFilter2D) == 28, "the engine's filter has this layout");

struct RaycastHit2D
{
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;
    float m_Fraction;
    int32_t m_Collider;

    Vector2 point() const { return m_Point; }
    Vector2 normal() const { return m_Normal; }
    float distance() const { return m_Distance; }
    float fraction() const { return m_Fraction; }
    // The collider of the instance ID, null when there was no hit.
    Ref<Collider2D> collider() const;
};
static_assert(sizeof(RaycastHit2D) == 36, "the engine's hit record has this layout");

struct PhysicsScene2D
{
    int32_t m_Handle;

    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter);
    int32_t Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter, ScriptRuntime::Array<RaycastHit2D>* results);
    int32_t GetRayIntersection(Ray ray, float distance, ScriptRuntime::Array<RaycastHit2D>* results, int32_t layerMask = kDefaultRaycastLayers2D);
    Ref<Collider2D> OverlapPoint(Vector2 point, ContactFilter2D contactFilter);

    int32_t GetHashCode() const { return m_Handle; }
    bool Equals(PhysicsScene2D other) const { return m_Handle == other.m_Handle; }
};

class Physics2D : public ScriptRuntime::Object
{
public:
    static PhysicsScene2D defaultPhysicsScene();
    static bool queriesHitTriggers();

    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfiniteDistance2D, int32_t layerMask = kDefaultRaycastLayers2D,
                                float minDepth = -kInfiniteDistance2D, float maxDepth = kInfiniteDistance2D);
    static Ref<ScriptRuntime::Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray, float distance = kInfiniteDistance2D,
                                                                         int32_t layerMask = kDefaultRaycastLayers2D);
    static Ref<Collider2D> OverlapPoint(Vector2 point, int32_t layerMask = kDefaultRaycastLayers2D, float minDepth = -kInfiniteDistance2D,
                                        float maxDepth = kInfiniteDistance2D);
    static Ref<ScriptRuntime::Array<Ref<Collider2D>>> OverlapPointAll(Vector2 point, int32_t layerMask = kDefaultRaycastLayers2D,
                                                                      float minDepth = -kInfiniteDistance2D, float maxDepth = kInfiniteDistance2D);
    static Ref<ScriptRuntime::Array<Ref<Collider2D>>> OverlapCircleAll(Vector2 point, float radius, int32_t layerMask = kDefaultRaycastLayers2D,
                                                                       float minDepth = -kInfiniteDistance2D, float maxDepth = kInfiniteDistance2D);
};

class PhysicsMaterial2D : public Object
{
};

struct ContactPoint2D
{
    Vector2 m_Point;
    Vector2 m_Normal;
    Vector2 m_RelativeVelocity;
    float m_Separation;
    float m_NormalImpulse;
    float m_TangentImpulse;
    int32_t m_Collider;
    int32_t m_OtherCollider;
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    int32_t m_Enabled;

    Vector2 point() const { return m_Point; }
    Vector2 normal() const { return m_Normal; }
    float separation() const { return m_Separation; }
    float normalImpulse() const { return m_NormalImpulse; }
    bool enabled() const { return m_Enabled != 0; }
};
static_assert(sizeof(ContactPoint2D) == 56, "the engine's contact point has this layout");

// The argument of the collision messages, from the receiving collider's point of view:
// `collider` is the collider it touched, `otherCollider` the receiver itself. The engine
// fills it; with reused callbacks one object and one contact array serve every message.
class Collision2D : public ScriptRuntime::Object
{
public:
    int32_t m_Collider;
    int32_t m_OtherCollider;
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    Vector2 m_RelativeVelocity;
    int32_t m_Enabled;
    int32_t m_ContactCount;
    Ref<ScriptRuntime::Array<ContactPoint2D>> m_ReusedContacts;
    Ref<ScriptRuntime::Array<ContactPoint2D>> m_LegacyContacts;

    Ref<Collider2D> collider() const;
    Ref<Collider2D> otherCollider() const;
    Ref<Rigidbody2D> rigidbody() const;
    Ref<Rigidbody2D> otherRigidbody() const;
    Vector2 relativeVelocity() const { return m_RelativeVelocity; }
    bool enabled() const { return m_Enabled != 0; }
    int32_t contactCount() const { return m_ContactCount; }
    // The contact point of the index; raises IndexOutOfRangeException outside the count.
    ContactPoint2D GetContact(int32_t index) const;
};

class Rigidbody2D : public Component
{
public:
    Vector2 position();
    void set_position(Vector2 value);
    float rotation();
    void set_rotation(float value);
    void MoveRotation(float angle);
    Vector2 velocity();
    void set_velocity(Vector2 value);
    float angularVelocity();
    void set_angularVelocity(float value);
    float mass();
    void set_mass(float value);
    void set_gravityScale(float value);
    void set_bodyType(RigidbodyType2D value);
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
};

class Collider2D : public Behaviour
{
public:
    void set_offset(Vector2 value);
    Ref<Rigidbody2D> attachedRigidbody();
    Bounds bounds();
    void set_sharedMaterial(PhysicsMaterial2D* value);
    bool OverlapPoint(Vector2 point);
};

class BoxCollider2D : public Collider2D
{
public:
    Vector2 size();
    void set_size(Vector2 value);
};

class CircleCollider2D : public Collider2D
{
};

class CapsuleCollider2D : public Collider2D
{
};

class CompositeCollider2D : public Collider2D
{
};

class EdgeCollider2D : public Collider2D
{
public:
    void set_points(ScriptRuntime::Array<Vector2>* value);
};

class PolygonCollider2D : public Collider2D
{
public:
    void set_points(ScriptRuntime::Array<Vector2>* value);
};

// The joints: a broken one is the argument of "OnJointBreak2D".
class Joint2D : public Behaviour
{
};
class AnchoredJoint2D : public Joint2D
{
};
class DistanceJoint2D : public AnchoredJoint2D
{
};
class FixedJoint2D : public AnchoredJoint2D
{
};
class FrictionJoint2D : public AnchoredJoint2D
{
};
class HingeJoint2D : public AnchoredJoint2D
{
};
class SliderJoint2D : public AnchoredJoint2D
{
};
class SpringJoint2D : public AnchoredJoint2D
{
};
class WheelJoint2D : public AnchoredJoint2D
{
};
class RelativeJoint2D : public Joint2D
{
};
class TargetJoint2D : public Joint2D
{
};

// The effectors.
class Effector2D : public Behaviour
{
};
class AreaEffector2D : public Effector2D
{
};
class BuoyancyEffector2D : public Effector2D
{
};
class PointEffector2D : public Effector2D
{
};
class PlatformEffector2D : public Effector2D
{
};
class SurfaceEffector2D : public Effector2D
{
};
} // namespace NuvroEngine
