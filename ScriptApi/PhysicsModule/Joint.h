#pragma once
// The script faces of the joints: the connection, anchors, axis and break values every
// joint has, the hinge's limits and switches and the spring joint's spring. Every member
// forwards to one engine call.

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace NuvroEngine
{
// Angles in degrees; the hinge swaps a max below the min.
struct JointLimits
{
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.0f;
    float contactDistance = 0.0f;
};

class Joint : public Component
{
public:
    Ref<Rigidbody> connectedBody();
    void set_connectedBody(Rigidbody* value);
    void set_axis(Vector3 value);
    void set_anchor(Vector3 value);
    Vector3 connectedAnchor();
    void set_connectedAnchor(Vector3 value);
    void set_autoConfigureConnectedAnchor(bool value);
    void set_enableCollision(bool value);
    void set_breakForce(float value);
    void set_breakTorque(float value);
};

class HingeJoint : public Joint
{
public:
    void set_limits(JointLimits value);
    void set_useMotor(bool value);
    void set_useLimits(bool value);
    void set_useSpring(bool value);
};

class SpringJoint : public Joint
{
public:
    void set_spring(float value);
    void set_damper(float value);
    void set_maxDistance(float value);
};
} // namespace NuvroEngine
