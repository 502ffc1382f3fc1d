// The internal calls that create and free the native values behind the core module's
// curves and gradients, the curves' evaluation and keys, and the gradients' comparison (rectangle offsets: PlatformBindings/Core). Each script object owns its value from its
// constructor to its finaliser; the field serialization copies values into and out of
// them (Runtime/Scripting/ScriptValueConversions.h).

#include "Runtime/Math/AnimationCurveBindings.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/AnimationCurveCalls.h"
#include "ScriptApi/Calls/CoreModule/GradientCalls.h"

namespace
{
// A null or empty key array gives a curve without keys.
intptr_t AnimationCurve_CUSTOM_Internal_Create(ScriptingArrayPtr keys)
{
    const int count = Scripting::GetArrayLength(keys);
    const Keyframe* first = count > 0 ? static_cast<const Keyframe*>(Scripting::GetArrayElementAddress(keys, 0, sizeof(Keyframe))) : nullptr;
    return reinterpret_cast<intptr_t>(AnimationCurveBindings::Internal_Create(first, count));
}

void AnimationCurve_CUSTOM_Internal_Destroy(intptr_t curve)
{
    AnimationCurveBindings::Internal_Destroy(reinterpret_cast<AnimationCurve*>(curve));
}

// The receiver's curve; a disposed or finalised one (zero pointer) is refused.
AnimationCurve& CurveOf(ScriptingObjectPtr self)
{
    AnimationCurve* curve = ScriptValueConversions::GetWrappedValue<AnimationCurve>(self);
    if (curve == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    return *curve;
}

float AnimationCurve_CUSTOM_Evaluate(ScriptingObjectPtr self, float time)
{
    return AnimationCurveBindings::Evaluate(&CurveOf(self), time);
}

int32_t AnimationCurve_CUSTOM_get_length(ScriptingObjectPtr self)
{
    return AnimationCurveBindings::GetLength(&CurveOf(self));
}

// A key outside the curve writes the default key before raising.
void AnimationCurve_CUSTOM_GetKey_Injected(ScriptingObjectPtr self, int32_t index, Keyframe* key)
{
    const AnimationCurve& curve = CurveOf(self);
    if (index < 0 || index >= curve.GetKeyCount())
    {
        *key = Keyframe();
        Scripting::RaiseException(Scripting::CreateIndexOutOfRangeException("GetKey"));
    }
    *key = curve.GetKey(index);
}

// The same curve, or keys, wrap modes and rotation order all equal; no other curve is unequal.
bool AnimationCurve_CUSTOM_Internal_Equals(ScriptingObjectPtr self, intptr_t other)
{
    return AnimationCurveBindings::Internal_Equals(&CurveOf(self), reinterpret_cast<const AnimationCurve*>(other));
}

intptr_t Gradient_CUSTOM_Init()
{
    return reinterpret_cast<intptr_t>(NuvroNew<Gradient>(kMemDefault));
}

// The script gradient is finalised: its native value goes with it. Null is ignored.
void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    NuvroDelete(ScriptValueConversions::GetWrappedValue<Gradient>(self), kMemDefault);
}

// The same value, or two equal ones; a missing other value is unequal. The receiver must
// hold its value.
bool Gradient_CUSTOM_Internal_Equals(ScriptingObjectPtr self, intptr_t other)
{
    const Gradient* mine = ScriptValueConversions::GetWrappedValue<Gradient>(self);
    if (mine == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    const Gradient* theirs = reinterpret_cast<const Gradient*>(other);
    if (mine == theirs)
        return true;
    return theirs != nullptr && *mine == *theirs;
}

void RegisterCoreValueInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GradientCalls, NUVRO_GRADIENT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AnimationCurveCalls, NUVRO_ANIMATION_CURVE_CALLS);
}

struct CoreValueCallsRegistrar
{
    CoreValueCallsRegistrar() { AddInternalCallRegistrar(&RegisterCoreValueInternalCalls); }
} s_CoreValueCallsRegistrar;
} // namespace
