// The script objects of the Transform calls as the engine transforms behind them: a
// null script object, one whose engine object is gone or is no transform counts as
// missing, and a transform returned to scripts is its wrapper, made on demand. The
// checks and the engine work are the transform bindings'.

#include "Runtime/Nova/TransformScriptCalls.h"

#include <cstring>

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformBindings.h"
#include "ScriptApi/Calls/CoreModule/TransformCalls.h"

namespace
{
using TransformCallResult = ScriptRuntime::Ref<ScriptRuntime::Object>;

// Turns the script object of a call into its native transform. Null stands for every way of having
// none, so the bindings need a single null check and cannot tell a null argument from a destroyed
// object.
Transform* TransformOf(ScriptingObjectPtr object)
{
    // Tested first so that the cached pointer is asked only of a real script object.
    if (object == nullptr)
        return nullptr;
    ::Object* native = static_cast<::Object*>(Scripting::GetCachedPtr(object));
    // The type test has to come before the cast, which checks nothing itself: an object of another
    // native type gives null, not a wrongly typed pointer.
    return native != nullptr && native->Is<Transform>() ? static_cast<Transform*>(native) : nullptr;
}

// The way back for calls that return a transform. A null transform, such as the parent of a root,
// becomes a null script reference and no wrapper is asked for.
TransformCallResult WrapperOfTransform(Transform* transform)
{
    return TransformCallResult(transform != nullptr ? Scripting::GetScriptingWrapper(transform) : nullptr);
}

// Receives the failures of the transform bindings as names and text, and raises the matching
// script exception. The tests form a chain without else or return, so each raise is relied on to
// leave the function; the last line takes what no test matched.
void RaiseTransformException(const char* nameSpace, const char* name, const char* message)
{
    // strcmp compares the text, since equal names from different places need not share an address.
    if (std::strcmp(nameSpace, "System") == 0 && std::strcmp(name, "ArgumentNullException") == 0)
        Scripting::RaiseException(Scripting::CreateArgumentNullException(message));
    // The message goes in as an argument of "%s", so a percent sign in it, as in "50% done", is
    // printed and not read as a format.
    if (std::strcmp(nameSpace, "NuvroEngine") == 0 && std::strcmp(name, "NuvroException") == 0)
        Scripting::RaiseException(Scripting::CreateNuvroException("%s", message));
    // Only a null reference without text goes this way, and its namespace is not compared; one
    // with a message falls through to the general raise, which keeps the text.
    if (message[0] == '\0' && std::strcmp(name, "NullReferenceException") == 0)
        Scripting::RaiseException(Scripting::CreateNullReferenceException());
    // Both names are passed on, so an exception type without a test of its own still arrives under
    // its own name.
    Scripting::RaiseCorlibException(nameSpace, name, "%s", message);
}

// The pattern of the calls that follow: vectors, rotations and matrices travel as plain float
// pointers, self is resolved by TransformOf, and the result is written through out.
void Transform_CUSTOM_get_position_Injected(ScriptingObjectPtr self, float* out)
{
    TransformBindings::GetPosition(TransformOf(self), out);
}
void Transform_CUSTOM_set_position_Injected(ScriptingObjectPtr self, const float* value)
{
    TransformBindings::SetPosition(TransformOf(self), value);
}
void Transform_CUSTOM_get_localPosition_Injected(ScriptingObjectPtr self, float* out)
{
    TransformBindings::GetLocalPosition(TransformOf(self), out);
}
void Transform_CUSTOM_set_localPosition_Injected(ScriptingObjectPtr self, const float* value)
{
    TransformBindings::SetLocalPosition(TransformOf(self), value);
}
void Transform_CUSTOM_get_rotation_Injected(ScriptingObjectPtr self, float* out)
{
    TransformBindings::GetRotation(TransformOf(self), out);
}
void Transform_CUSTOM_set_rotation_Injected(ScriptingObjectPtr self, const float* value)
{
    TransformBindings::SetRotation(TransformOf(self), value);
}
void Transform_CUSTOM_get_localRotation_Injected(ScriptingObjectPtr self, float* out)
{
    TransformBindings::GetLocalRotation(TransformOf(self), out);
}
void Transform_CUSTOM_set_localRotation_Injected(ScriptingObjectPtr self, const float* value)
{
    TransformBindings::SetLocalRotation(TransformOf(self), value);
}
void Transform_CUSTOM_get_localScale_Injected(ScriptingObjectPtr self, float* out)
{
    TransformBindings::GetLocalScale(TransformOf(self), out);
}
void Transform_CUSTOM_set_localScale_Injected(ScriptingObjectPtr self, const float* value)
{
    TransformBindings::SetLocalScale(TransformOf(self), value);
}
// The returned transform passes through WrapperOfTransform, as the raw native pointer means
// nothing to a script.
TransformCallResult Transform_CUSTOM_GetParent(ScriptingObjectPtr self)
{
    return WrapperOfTransform(TransformBindings::GetParent(TransformOf(self)));
}
// A null, destroyed or non-transform parent reaches the binding as null, so all three have the
// same effect.
void Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    TransformBindings::SetParent(TransformOf(self), TransformOf(parent), worldPositionStays);
}
void Transform_CUSTOM_get_worldToLocalMatrix_Injected(ScriptingObjectPtr self, float* out)
{
    TransformBindings::GetWorldToLocalMatrix(TransformOf(self), out);
}
void Transform_CUSTOM_get_localToWorldMatrix_Injected(ScriptingObjectPtr self, float* out)
{
    TransformBindings::GetLocalToWorldMatrix(TransformOf(self), out);
}
// The angle is handed on in radians; nothing is converted here.
void Transform_CUSTOM_RotateAroundInternal_Injected(ScriptingObjectPtr self, const float* axis, float radians)
{
    TransformBindings::RotateAroundInternal(TransformOf(self), axis, radians);
}
void Transform_CUSTOM_Internal_LookAt_Injected(ScriptingObjectPtr self, const float* point, const float* up)
{
    TransformBindings::LookAt(TransformOf(self), point, up);
}
void Transform_CUSTOM_TransformDirection_Injected(ScriptingObjectPtr self, const float* value, float* out)
{
    TransformBindings::TransformDirection(TransformOf(self), value, out);
}
void Transform_CUSTOM_InverseTransformDirection_Injected(ScriptingObjectPtr self, const float* value, float* out)
{
    TransformBindings::InverseTransformDirection(TransformOf(self), value, out);
}
void Transform_CUSTOM_TransformPoint_Injected(ScriptingObjectPtr self, const float* value, float* out)
{
    TransformBindings::TransformPoint(TransformOf(self), value, out);
}
void Transform_CUSTOM_InverseTransformPoint_Injected(ScriptingObjectPtr self, const float* value, float* out)
{
    TransformBindings::InverseTransformPoint(TransformOf(self), value, out);
}
TransformCallResult Transform_CUSTOM_GetRoot(ScriptingObjectPtr self)
{
    return WrapperOfTransform(TransformBindings::GetRoot(TransformOf(self)));
}
int32_t Transform_CUSTOM_get_childCount(ScriptingObjectPtr self)
{
    return TransformBindings::GetChildCount(TransformOf(self));
}
void Transform_CUSTOM_DetachChildren(ScriptingObjectPtr self)
{
    TransformBindings::DetachChildren(TransformOf(self));
}
void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self)
{
    TransformBindings::SetAsFirstSibling(TransformOf(self));
}
void Transform_CUSTOM_SetAsLastSibling(ScriptingObjectPtr self)
{
    TransformBindings::SetAsLastSibling(TransformOf(self));
}
// The index is handed on as given; no range is applied on this side.
void Transform_CUSTOM_SetSiblingIndex(ScriptingObjectPtr self, int32_t index)
{
    TransformBindings::SetSiblingIndex(TransformOf(self), index);
}
int32_t Transform_CUSTOM_GetSiblingIndex(ScriptingObjectPtr self)
{
    return TransformBindings::GetSiblingIndex(TransformOf(self));
}
TransformCallResult Transform_CUSTOM_FindRelativeTransformWithPath(ScriptingObjectPtr transform, ScriptingStringPtr path, bool isActiveOnly)
{
    // The local keeps the converted text in being until the binding has returned, so GetText must
    // not be kept beyond this call.
    ScriptStringArgument text(path);
    return WrapperOfTransform(TransformBindings::FindRelativeTransformWithPath(TransformOf(transform), text.GetText(), isActiveOnly));
}
// Has no setter among these calls, unlike localScale.
void Transform_CUSTOM_get_lossyScale_Injected(ScriptingObjectPtr self, float* out)
{
    TransformBindings::GetLossyScale(TransformOf(self), out);
}
// Both objects are resolved in the same way, so the binding has to cope with null on either side.
bool Transform_CUSTOM_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    return TransformBindings::IsChildOf(TransformOf(self), TransformOf(parent));
}
bool Transform_CUSTOM_get_hasChanged(ScriptingObjectPtr self)
{
    return TransformBindings::GetHasChanged(TransformOf(self));
}
void Transform_CUSTOM_set_hasChanged(ScriptingObjectPtr self, bool value)
{
    TransformBindings::SetHasChanged(TransformOf(self), value);
}
TransformCallResult Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int32_t index)
{
    return WrapperOfTransform(TransformBindings::GetChild(TransformOf(self), index));
}


// Its one static instance runs the constructor during static initialisation, which puts the
// registration on the list before any code asks for the calls.
struct TransformCallsRegistrar
{
    // Only the function's address is handed over; the registration itself waits until the
    // registrars are run.
    TransformCallsRegistrar() { AddInternalCallRegistrar(&RegisterTransformInternalCalls); }
} s_TransformCallsRegistrar;
} // namespace

void RegisterTransformInternalCalls()
{
    // Set before the calls are registered, so that the first call a script makes already has a way
    // to report a failed check.
    TransformBindings::SetExceptionRaiser(&RaiseTransformException);
    // This list is what connects the functions above to their script names; nothing else here
    // refers to them.
    NUVRO_REGISTER_SCRIPT_CALLS(TransformCalls, NUVRO_TRANSFORM_CALLS);
}
