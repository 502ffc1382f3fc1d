/*
 * Carries the script joints' members over to the engine. Each member passes the script object
 * itself and its value through one of the static call slots, and keeps nothing on the script side.
 * Math values and limits travel as pointers to the by-value parameter or a local, viewed as the
 * engine's type of the same layout. The registrations at the end tie the C++ types to their script
 * names.
 */
#include "ScriptApi/PhysicsModule/Joint.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/PhysicsModule/HingeJointCalls.h"
#include "ScriptApi/Calls/PhysicsModule/JointCalls.h"
#include "ScriptApi/Calls/PhysicsModule/SpringJointCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

// The engine's record of the same layout as the script JointLimits.
struct JointLimits;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using JointSelf = ScriptRuntime::Object*;

// One slot for each engine call, typed by that call's declaration in the calls headers, so a
// changed signature there shows up here when compiling. The getters and setters below share these
// slots across all joint objects.
ScriptCall<JointCalls::get_connectedBody> s_JointGetConnectedBody;
ScriptCall<JointCalls::set_connectedBody> s_JointSetConnectedBody;
ScriptCall<JointCalls::set_axis_Injected> s_JointSetAxis;
ScriptCall<JointCalls::set_anchor_Injected> s_JointSetAnchor;
ScriptCall<JointCalls::set_connectedAnchor_Injected> s_JointSetConnectedAnchor;
ScriptCall<JointCalls::get_connectedAnchor_Injected> s_JointGetConnectedAnchor;
ScriptCall<JointCalls::set_autoConfigureConnectedAnchor> s_JointSetAutoConfigure;
ScriptCall<JointCalls::set_enableCollision> s_JointSetEnableCollision;
ScriptCall<JointCalls::set_breakForce> s_JointSetBreakForce;
ScriptCall<JointCalls::set_breakTorque> s_JointSetBreakTorque;
ScriptCall<HingeJointCalls::set_limits_Injected> s_HingeSetLimits;
ScriptCall<HingeJointCalls::set_useMotor> s_HingeSetUseMotor;
ScriptCall<HingeJointCalls::set_useLimits> s_HingeSetUseLimits;
ScriptCall<HingeJointCalls::set_useSpring> s_HingeSetUseSpring;
ScriptCall<SpringJointCalls::set_spring> s_SpringSetSpring;
ScriptCall<SpringJointCalls::set_damper> s_SpringSetDamper;
ScriptCall<SpringJointCalls::set_maxDistance> s_SpringSetMaxDistance;
} // namespace

Ref<Rigidbody> Joint::connectedBody()
{
    // The call returns a plain object pointer and the cast to Rigidbody is not checked, so it
    // relies on the call giving a Rigidbody or null. Null is the answer for a joint that is
    // connected to no body.
    return Ref<Rigidbody>(static_cast<Rigidbody*>(s_JointGetConnectedBody(this)));
}
// A null value is passed on as it is and removes the connection.
void Joint::set_connectedBody(Rigidbody* value) { s_JointSetConnectedBody(this, value); }
void Joint::set_axis(Vector3 value) { s_JointSetAxis(this, AsEngine<Vector3f>(&value)); }
void Joint::set_anchor(Vector3 value) { s_JointSetAnchor(this, AsEngine<Vector3f>(&value)); }
Vector3 Joint::connectedAnchor()
{
    // The engine writes its answer through the pointer, so the vector starts as zero and is
    // returned by value afterwards.
    Vector3 value{};
    s_JointGetConnectedAnchor(this, AsEngine<Vector3f>(&value));
    return value;
}
void Joint::set_connectedAnchor(Vector3 value) { s_JointSetConnectedAnchor(this, AsEngine<Vector3f>(&value)); }
void Joint::set_autoConfigureConnectedAnchor(bool value) { s_JointSetAutoConfigure(this, value); }
void Joint::set_enableCollision(bool value) { s_JointSetEnableCollision(this, value); }
void Joint::set_breakForce(float value) { s_JointSetBreakForce(this, value); }
void Joint::set_breakTorque(float value) { s_JointSetBreakTorque(this, value); }
// The leading :: is needed: inside this namespace the plain name means the script struct, while
// the call takes the engine's global one. The two must keep the same field order and sizes, since
// the bytes are only viewed differently.
void HingeJoint::set_limits(JointLimits value) { s_HingeSetLimits(this, AsEngine<::JointLimits>(&value)); }
void HingeJoint::set_useMotor(bool value) { s_HingeSetUseMotor(this, value); }
void HingeJoint::set_useLimits(bool value) { s_HingeSetUseLimits(this, value); }
void HingeJoint::set_useSpring(bool value) { s_HingeSetUseSpring(this, value); }
void SpringJoint::set_spring(float value) { s_SpringSetSpring(this, value); }
void SpringJoint::set_damper(float value) { s_SpringSetDamper(this, value); }
void SpringJoint::set_maxDistance(float value) { s_SpringSetMaxDistance(this, value); }
} // namespace NuvroEngine

// The bodies are empty, so these registrations add no methods. The second argument of the class
// form gives the base: both the hinge and the spring joint hang under Joint, and Joint under
// Component.
NUVRO_SCRIPT_STRUCT(NuvroEngine::JointLimits, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "JointLimits") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Joint, NuvroEngine::Component, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "Joint") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::HingeJoint, NuvroEngine::Joint, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "HingeJoint") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::SpringJoint, NuvroEngine::Joint, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "SpringJoint") {}
