#include "ScriptApi/PhysicsModule/WheelCollider.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/PhysicsModule/WheelColliderCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using WheelSelf = ScriptRuntime::Object*;

ScriptCall<WheelColliderCalls::set_center_Injected> s_WheelSetCenter;
ScriptCall<WheelColliderCalls::set_radius> s_WheelSetRadius;
} // namespace

void WheelCollider::set_center(Vector3 value) { s_WheelSetCenter(this, AsEngine<Vector3f>(&value)); }
void WheelCollider::set_radius(float value) { s_WheelSetRadius(this, value); }
} // namespace NuvroEngine

// The wheel collider belongs to the vehicles module, so its class lives in that module's assembly.
NUVRO_SCRIPT_CLASS(NuvroEngine::WheelCollider, NuvroEngine::Collider, "NuvroEngine.VehiclesModule.dll", "NuvroEngine", "WheelCollider") {}
