/*
 * Forwards script calls on joints to the native Joint, HingeJoint and SpringJoint. Each binding
 * resolves the script object to the native type that owns the property and then makes a single
 * call on it. The connected body crosses as a script object and is converted between wrapper and
 * native reference on the way. A static registrar queues RegisterJointInternalCalls, which binds
 * one call list per joint type.
 */
#include "Runtime/Dynamics/Bindings/JointBindings.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/PhysicsModule/HingeJointCalls.h"
#include "ScriptApi/Calls/PhysicsModule/JointCalls.h"
#include "ScriptApi/Calls/PhysicsModule/SpringJointCalls.h"

namespace
{
// T is the type that declares the property: Joint for what all joints share, HingeJoint or
// SpringJoint for their own settings. The result is a reference, so the callers do not test it.
template<typename T>
T& JointReceiver(ScriptingObjectPtr self)
{
    return Scripting::RequireNativeObject<T>(self);
}

ScriptingObjectPtr Joint_get_connectedBody(ScriptingObjectPtr self)
{
    return Scripting::GetScriptingWrapper(JointReceiver<Joint>(self).GetConnectedBody());
}
void Joint_set_connectedBody(ScriptingObjectPtr self, ScriptingObjectPtr body)
{
    // The body is passed on as a PPtr made from its instance ID, not as a raw pointer, so the
    // joint refers to it by identity.
    JointReceiver<Joint>(self).SetConnectedBody(PPtr<Rigidbody>(Scripting::GetInstanceIDFromScriptingWrapper(body)));
}
void Joint_set_axis_Injected(ScriptingObjectPtr self, const Vector3f* value) { JointReceiver<Joint>(self).SetAxis(*value); }
void Joint_set_anchor_Injected(ScriptingObjectPtr self, const Vector3f* value) { JointReceiver<Joint>(self).SetAnchor(*value); }
void Joint_set_connectedAnchor_Injected(ScriptingObjectPtr self, const Vector3f* value) { JointReceiver<Joint>(self).SetConnectedAnchor(*value); }
// Vectors cross by pointer in both directions: setters read through value, getters write through
// out.
void Joint_get_connectedAnchor_Injected(ScriptingObjectPtr self, Vector3f* out) { *out = JointReceiver<Joint>(self).GetConnectedAnchor(); }
void Joint_set_autoConfigureConnectedAnchor(ScriptingObjectPtr self, bool value) { JointReceiver<Joint>(self).SetAutoConfigureConnectedAnchor(value); }
void Joint_set_enableCollision(ScriptingObjectPtr self, bool value) { JointReceiver<Joint>(self).SetEnableCollision(value); }
void Joint_set_breakForce(ScriptingObjectPtr self, float value) { JointReceiver<Joint>(self).SetBreakForce(value); }
void Joint_set_breakTorque(ScriptingObjectPtr self, float value) { JointReceiver<Joint>(self).SetBreakTorque(value); }
// The limits are read as one native JointLimits straight from the caller's memory, so the script
// struct must keep the same fields in the same order and sizes.
void HingeJoint_set_limits_Injected(ScriptingObjectPtr self, const JointLimits* value) { JointReceiver<HingeJoint>(self).SetLimits(*value); }
void HingeJoint_set_useMotor(ScriptingObjectPtr self, bool value) { JointReceiver<HingeJoint>(self).SetUseMotor(value); }
void HingeJoint_set_useLimits(ScriptingObjectPtr self, bool value) { JointReceiver<HingeJoint>(self).SetUseLimits(value); }
void HingeJoint_set_useSpring(ScriptingObjectPtr self, bool value) { JointReceiver<HingeJoint>(self).SetUseSpring(value); }
void SpringJoint_set_spring(ScriptingObjectPtr self, float value) { JointReceiver<SpringJoint>(self).SetSpring(value); }
void SpringJoint_set_damper(ScriptingObjectPtr self, float value) { JointReceiver<SpringJoint>(self).SetDamper(value); }
void SpringJoint_set_maxDistance(ScriptingObjectPtr self, float value) { JointReceiver<SpringJoint>(self).SetMaxDistance(value); }

// Static initialization runs this constructor once; it only hands over the address of the function
// that does the binding.
struct JointCallsRegistrar
{
    JointCallsRegistrar() { AddInternalCallRegistrar(&RegisterJointInternalCalls); }
} s_JointCallsRegistrar;
} // namespace

// Each list covers the bindings of one script class. A new binding needs an entry in the matching
// list as well as a function here.
void RegisterJointInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(JointCalls, NUVRO_JOINT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(HingeJointCalls, NUVRO_HINGE_JOINT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(SpringJointCalls, NUVRO_SPRING_JOINT_CALLS);
}
