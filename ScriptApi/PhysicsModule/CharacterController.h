#pragma once
// The script faces of the character controller and of the hits its moves tell: every
// member forwards to one engine call; a hit is a record the engine fills.

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace NuvroEngine
{
// What a move met: sides, above, below.
enum class CollisionFlags : int32_t
{
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};

class CharacterController : public Collider
{
public:
    CollisionFlags Move(Vector3 motion);
    Vector3 velocity();
    bool isGrounded();
    CollisionFlags collisionFlags();
    float radius();
    void set_radius(float value);
    float height();
    void set_height(float value);
    Vector3 center();
    void set_center(Vector3 value);
    float slopeLimit();
    void set_slopeLimit(float value);
    float stepOffset();
    void set_stepOffset(float value);
    float skinWidth();
    void set_skinWidth(float value);
    float minMoveDistance();
    void set_minMoveDistance(float value);
    bool detectCollisions();
    void set_detectCollisions(bool value);
};

// One collider a controller's move met, as "OnControllerColliderHit" hands it over.
class ControllerColliderHit : public ScriptRuntime::Object
{
public:
    Ref<CharacterController> m_Controller;
    Ref<Collider> m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength = 0.0f;
    int32_t m_Push = 0;

    Ref<CharacterController> controller() const { return m_Controller; }
    Ref<Collider> collider() const { return m_Collider; }
    // The hit collider's body, game object and transform (NullReferenceException without a collider).
    Ref<Rigidbody> rigidbody() const;
    Ref<GameObject> gameObject() const;
    Ref<Transform> transform() const;
    Vector3 point() const { return m_Point; }
    Vector3 normal() const { return m_Normal; }
    Vector3 moveDirection() const { return m_MoveDirection; }
    float moveLength() const { return m_MoveLength; }
};
} // namespace NuvroEngine
