/*
 * Compares, hashes and prints a pose by delegating to its position and rotation, then registers
 * the struct and its two fields for scripts. The boxed comparison ends in the typed one, so both
 * give the same verdict.
 */
#include "ScriptApi/CoreModule/PoseValue.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"

namespace NuvroEngine
{
bool PoseValue::Equals(PoseValue other) const
{
    return position == other.position && Quaternion::op_Equality(rotation, other.rotation);
}

bool PoseValue::Equals(ScriptRuntime::Object* other) const
{
    // The order matters: null and the class are checked before Unbox, whose result is read as a
    // PoseValue.
    return other != nullptr && ScriptRuntime::GetObjectClass(other) == ScriptRuntime::ClassOf<PoseValue>() && Equals(*static_cast<const PoseValue*>(ScriptRuntime::Unbox(other)));
}

int32_t PoseValue::GetHashCode() const
{
    // The shift is done unsigned to keep negative hashes well defined. Part hashes 5 and 3 give 5
    // ^ 6 = 3.
    return position.GetHashCode() ^ static_cast<int32_t>(static_cast<uint32_t>(rotation.GetHashCode()) << 1);
}

Ref<System::String> PoseValue::ToString() const
{
    auto arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(2);
    (*arguments)[0] = Ref<ScriptRuntime::Object>(position.ToString());
    (*arguments)[1] = Ref<ScriptRuntime::Object>(rotation.ToString());
    return NuvroString::Format(System::String::New("({0}, {1})"), arguments);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::PoseValue, "NuvroEngine.CoreModule.dll", "NuvroEngine", "PoseValue")
{
    c.Field("position", &NuvroEngine::PoseValue::position);
    c.Field("rotation", &NuvroEngine::PoseValue::rotation);
}
