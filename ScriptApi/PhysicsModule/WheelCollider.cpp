#include "ScriptApi/PhysicsModule/WheelCollider.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using WheelSelf = ScriptRuntime::Object*;

InternalCall<void(WheelSelf, const Vector3f*)> s_WheelSetCenter("NuvroEngine.WheelCollider::set_center_Injected(NuvroEngine.Vector3&)");
InternalCall<void(WheelSelf, float)> s_WheelSetRadius("NuvroEngine.WheelCollider::set_radius(System.Single)");
} // namespace

void WheelCollider::set_center(Vector3 value) { s_WheelSetCenter(this, AsEngine<Vector3f>(&value)); }
void WheelCollider::set_radius(float value) { s_WheelSetRadius(this, value); }
} // namespace NuvroEngine

// The wheel collider belongs to the vehicles module, so its class lives in that module's assembly.
NUVRO_SCRIPT_CLASS(NuvroEngine::WheelCollider, NuvroEngine::Collider, "NuvroEngine.VehiclesModule.dll", "NuvroEngine", "WheelCollider") {}
