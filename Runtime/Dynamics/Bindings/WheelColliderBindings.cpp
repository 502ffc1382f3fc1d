#include "Runtime/Dynamics/Bindings/WheelColliderBindings.h"

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Vehicles/WheelCollider.h"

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

const InternalCallEntry kWheelColliderCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.WheelCollider::set_center_Injected", WheelCollider_set_center_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.WheelCollider::set_radius", WheelCollider_set_radius),
};

struct WheelColliderCallsRegistrar
{
    WheelColliderCallsRegistrar() { AddInternalCallRegistrar(&RegisterWheelColliderInternalCalls); }
} s_WheelColliderCallsRegistrar;
} // namespace

void RegisterWheelColliderInternalCalls()
{
    RegisterInternalCalls(kWheelColliderCalls, sizeof(kWheelColliderCalls) / sizeof(kWheelColliderCalls[0]));
}
