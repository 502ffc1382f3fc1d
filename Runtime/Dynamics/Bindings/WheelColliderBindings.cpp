/*
 * Forwards script writes of a wheel collider's centre and radius to the native WheelCollider
 * behind the script object. A static registrar hands RegisterWheelColliderInternalCalls to the
 * scripting layer during static initialisation, and that function then binds the calls.
 */
#include "Runtime/Dynamics/Bindings/WheelColliderBindings.h"

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Vehicles/WheelCollider.h"
#include "ScriptApi/Calls/PhysicsModule/WheelColliderCalls.h"

namespace
{
void WheelCollider_set_center_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Scripting::RequireNativeObject<WheelCollider>(self).SetCenter(*value);
}
void WheelCollider_set_radius(ScriptingObjectPtr self, float value)
{
    Scripting::RequireNativeObject<WheelCollider>(self).SetRadius(value);
}

// Constructing the static instance is what queues the registration, before main runs.
struct WheelColliderCallsRegistrar
{
    WheelColliderCallsRegistrar() { AddInternalCallRegistrar(&RegisterWheelColliderInternalCalls); }
} s_WheelColliderCallsRegistrar;
} // namespace

void RegisterWheelColliderInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(WheelColliderCalls, NUVRO_WHEEL_COLLIDER_CALLS);
}
