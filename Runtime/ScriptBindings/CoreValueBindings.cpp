// The internal calls that create and free the native values behind the core module's
// curves and gradients, the curves' evaluation and keys, and the gradients' comparison (rectangle offsets: Runtime/ScriptBindings/Core). Each script object owns its value from its
// constructor to its finaliser; the field serialization copies values into and out of
// them (Runtime/Scripting/ScriptValueConversions.h).

#include "Runtime/Math/AnimationCurveBindings.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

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

const InternalCallEntry kCoreValueCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.AnimationCurve::Internal_Create", AnimationCurve_CUSTOM_Internal_Create),
    NUVRO_INTERNAL_CALL("NuvroEngine.AnimationCurve::Internal_Destroy", AnimationCurve_CUSTOM_Internal_Destroy),
    NUVRO_INTERNAL_CALL("NuvroEngine.AnimationCurve::Evaluate", AnimationCurve_CUSTOM_Evaluate),
    NUVRO_INTERNAL_CALL("NuvroEngine.AnimationCurve::get_length", AnimationCurve_CUSTOM_get_length),
    NUVRO_INTERNAL_CALL("NuvroEngine.AnimationCurve::GetKey_Injected", AnimationCurve_CUSTOM_GetKey_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.AnimationCurve::Internal_Equals", AnimationCurve_CUSTOM_Internal_Equals),
    NUVRO_INTERNAL_CALL("NuvroEngine.Gradient::Init", Gradient_CUSTOM_Init),
    NUVRO_INTERNAL_CALL("NuvroEngine.Gradient::Cleanup", Gradient_CUSTOM_Cleanup),
    NUVRO_INTERNAL_CALL("NuvroEngine.Gradient::Internal_Equals", Gradient_CUSTOM_Internal_Equals),
};

void RegisterCoreValueInternalCalls()
{
    RegisterInternalCalls(kCoreValueCalls, sizeof(kCoreValueCalls) / sizeof(kCoreValueCalls[0]));
}

struct CoreValueCallsRegistrar
{
    CoreValueCallsRegistrar() { AddInternalCallRegistrar(&RegisterCoreValueInternalCalls); }
} s_CoreValueCallsRegistrar;
} // namespace
