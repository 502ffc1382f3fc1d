#include "ScriptApi/PhysicsModule/Joint.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

// The engine's record of the same layout as the script JointLimits.
struct JointLimits;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using JointSelf = ScriptRuntime::Object*;

InternalCall<ScriptRuntime::Object*(JointSelf)> s_JointGetConnectedBody("NuvroEngine.Joint::get_connectedBody()");
InternalCall<void(JointSelf, JointSelf)> s_JointSetConnectedBody("NuvroEngine.Joint::set_connectedBody(NuvroEngine.Rigidbody)");
InternalCall<void(JointSelf, const Vector3f*)> s_JointSetAxis("NuvroEngine.Joint::set_axis_Injected(NuvroEngine.Vector3&)");
InternalCall<void(JointSelf, const Vector3f*)> s_JointSetAnchor("NuvroEngine.Joint::set_anchor_Injected(NuvroEngine.Vector3&)");
InternalCall<void(JointSelf, const Vector3f*)> s_JointSetConnectedAnchor("NuvroEngine.Joint::set_connectedAnchor_Injected(NuvroEngine.Vector3&)");
InternalCall<void(JointSelf, Vector3f*)> s_JointGetConnectedAnchor("NuvroEngine.Joint::get_connectedAnchor_Injected(NuvroEngine.Vector3&)");
InternalCall<void(JointSelf, bool)> s_JointSetAutoConfigure("NuvroEngine.Joint::set_autoConfigureConnectedAnchor(System.Boolean)");
InternalCall<void(JointSelf, bool)> s_JointSetEnableCollision("NuvroEngine.Joint::set_enableCollision(System.Boolean)");
InternalCall<void(JointSelf, float)> s_JointSetBreakForce("NuvroEngine.Joint::set_breakForce(System.Single)");
InternalCall<void(JointSelf, float)> s_JointSetBreakTorque("NuvroEngine.Joint::set_breakTorque(System.Single)");
InternalCall<void(JointSelf, const ::JointLimits*)> s_HingeSetLimits("NuvroEngine.HingeJoint::set_limits_Injected(NuvroEngine.JointLimits&)");
InternalCall<void(JointSelf, bool)> s_HingeSetUseMotor("NuvroEngine.HingeJoint::set_useMotor(System.Boolean)");
InternalCall<void(JointSelf, bool)> s_HingeSetUseLimits("NuvroEngine.HingeJoint::set_useLimits(System.Boolean)");
InternalCall<void(JointSelf, bool)> s_HingeSetUseSpring("NuvroEngine.HingeJoint::set_useSpring(System.Boolean)");
InternalCall<void(JointSelf, float)> s_SpringSetSpring("NuvroEngine.SpringJoint::set_spring(System.Single)");
InternalCall<void(JointSelf, float)> s_SpringSetDamper("NuvroEngine.SpringJoint::set_damper(System.Single)");
InternalCall<void(JointSelf, float)> s_SpringSetMaxDistance("NuvroEngine.SpringJoint::set_maxDistance(System.Single)");
} // namespace

Ref<Rigidbody> Joint::connectedBody()
{
    return Ref<Rigidbody>(static_cast<Rigidbody*>(s_JointGetConnectedBody(this)));
}
void Joint::set_connectedBody(Rigidbody* value) { s_JointSetConnectedBody(this, value); }
void Joint::set_axis(Vector3 value) { s_JointSetAxis(this, AsEngine<Vector3f>(&value)); }
void Joint::set_anchor(Vector3 value) { s_JointSetAnchor(this, AsEngine<Vector3f>(&value)); }
Vector3 Joint::connectedAnchor()
{
    Vector3 value{};
    s_JointGetConnectedAnchor(this, AsEngine<Vector3f>(&value));
    return value;
}
void Joint::set_connectedAnchor(Vector3 value) { s_JointSetConnectedAnchor(this, AsEngine<Vector3f>(&value)); }
void Joint::set_autoConfigureConnectedAnchor(bool value) { s_JointSetAutoConfigure(this, value); }
void Joint::set_enableCollision(bool value) { s_JointSetEnableCollision(this, value); }
void Joint::set_breakForce(float value) { s_JointSetBreakForce(this, value); }
void Joint::set_breakTorque(float value) { s_JointSetBreakTorque(this, value); }
void HingeJoint::set_limits(JointLimits value) { s_HingeSetLimits(this, AsEngine<::JointLimits>(&value)); }
void HingeJoint::set_useMotor(bool value) { s_HingeSetUseMotor(this, value); }
void HingeJoint::set_useLimits(bool value) { s_HingeSetUseLimits(this, value); }
void HingeJoint::set_useSpring(bool value) { s_HingeSetUseSpring(this, value); }
void SpringJoint::set_spring(float value) { s_SpringSetSpring(this, value); }
void SpringJoint::set_damper(float value) { s_SpringSetDamper(this, value); }
void SpringJoint::set_maxDistance(float value) { s_SpringSetMaxDistance(this, value); }
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::JointLimits, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "JointLimits") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Joint, NuvroEngine::Component, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "Joint") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::HingeJoint, NuvroEngine::Joint, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "HingeJoint") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::SpringJoint, NuvroEngine::Joint, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "SpringJoint") {}
