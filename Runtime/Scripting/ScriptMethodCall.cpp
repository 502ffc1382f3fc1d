/*
 * Holds the parts of a prepared call that the inline Invoke leaves out: lookup by name, calls with
 * no method, boxed or too few arguments, exception logging, typed results and argument copying.
 * Invoke hands its unusual cases to InvokeOther, which goes through Scripting::InvokeMethod to the
 * runtime. Both routes end a thrown call in ForgetResultOfThrownCall, so a caller sees a null
 * result and the exception in its slot.
 */
#include "Runtime/Scripting/ScriptMethodCall.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

namespace
{
const char* const kNullMethodMessage = "Failed to call function because it was null";
}

// A null target leaves the method null too, so a later Invoke logs the null-method error and
// answers null.
ScriptMethodCall::ScriptMethodCall(ScriptingObjectPtr target, const char* methodName)
{
    Clear();
    m_Target = target;
    if (target != nullptr)
        m_Method = Scripting::GetMethodByNameAnyParams(Scripting::GetObjectClass(target), methodName);
}

ScriptMethodCall::ScriptMethodCall(ScriptingClassPtr klass, const char* methodName)
{
    Clear();
    m_Method = Scripting::GetMethodByNameAnyParams(klass, methodName);
}

// The count stays at 12, so the call can still be made, without the refused argument.
void ScriptMethodCall::RefuseArgument()
{
    ErrorString("A script method call takes at most 12 arguments; the argument was not added.");
}

void ScriptMethodCall::AddString(const char* utf8)
{
    // A null string still takes up an argument slot, which keeps the count in step with the
    // method's parameters.
    AddPointer(kArgumentString, utf8 != nullptr ? Scripting::NewString(utf8) : nullptr);
}

// The slot is cleared first because the path without a method returns early, and the caller must
// not find an old exception there.
ScriptingObjectPtr ScriptMethodCall::InvokeOther(ScriptingExceptionPtr* slot, bool convertArguments)
{
    *slot = nullptr;
    if (m_Method == nullptr)
    {
        ErrorString(kNullMethodMessage);
        return nullptr;
    }
    void* target = m_Target != nullptr ? static_cast<void*>(m_Target) : valueTypeTarget;
    ScriptingObjectPtr result = Scripting::InvokeMethod(m_Method, target, *this, slot, convertArguments);
    if (*slot == nullptr)
        return result;
    return ForgetResultOfThrownCall(*slot);
}

ScriptingObjectPtr ScriptMethodCall::ForgetResultOfThrownCall(ScriptingExceptionPtr exception)
{
    // With logging off, the slot is the only trace of the exception; a caller that passed none
    // gets just the null.
    if (logExceptions)
        Scripting::LogException(exception, contextInstanceID, nullptr, true);
    return nullptr;
}

// Stricter than Invoke, which also runs a call with more arguments than parameters: 3 arguments
// for 2 parameters answer false here. A mismatch logs nothing.
bool ScriptMethodCall::IsCallable() const
{
    if (m_Method == nullptr)
    {
        ErrorString(kNullMethodMessage);
        return false;
    }
    return m_Method->ParameterCount() == GetArgumentCount();
}

ScriptingObjectPtr ScriptMethodCall::InvokeIfCallable(ScriptingExceptionPtr* exception)
{
    // A call that is refused never gets to Invoke, which would otherwise write the slot.
    if (exception != nullptr)
        *exception = nullptr;
    return IsCallable() ? Invoke(exception) : nullptr;
}

// The returned number is the method's, not the call's. With 5 arguments and 2 parameters the call
// keeps 2 and answers 2; with 1 argument and 3 parameters it keeps 1 and answers 3.
int ScriptMethodCall::ClampArgumentCount()
{
    if (m_Method == nullptr)
    {
        ErrorString(kNullMethodMessage);
        return 0;
    }
    const int parameterCount = m_Method->ParameterCount();
    if (GetArgumentCount() > parameterCount)
        KeepArguments(parameterCount);
    return parameterCount;
}

bool ScriptMethodCall::InvokeReturningBool(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingExceptionPtr localException = nullptr;
    // A slot is needed even when the caller passes none, since it decides whether the result may
    // be unboxed.
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &localException;
    ScriptingObjectPtr result = Invoke(slot, convertArguments);
    if (*slot != nullptr || result == nullptr)
        return false;
    // Reads one byte of the box without checking its type, so the method must really return a
    // bool.
    return *static_cast<const uint8_t*>(Scripting::UnboxObject(result)) != 0;
}

int32_t ScriptMethodCall::InvokeReturningInt(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingExceptionPtr localException = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &localException;
    ScriptingObjectPtr result = Invoke(slot, convertArguments);
    if (*slot != nullptr || result == nullptr)
        return 0;
    int32_t value = 0;
    std::memcpy(&value, Scripting::UnboxObject(result), sizeof(value));
    return value;
}

void ScriptMethodCall::CopyArguments(const ScriptMethodCall& source)
{
    // Clearing first would wipe the very count the loop runs over.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.GetArgumentCount(); ++i)
    {
        const int32_t kind = source.GetArgumentKind(i);
        switch (kind)
        {
            case kArgumentBool:
                // Values are added again rather than their pointers copied, since those point into
                // the source's slots and would dangle once the source is gone.
                AddValue(kArgumentBool, *static_cast<const uint8_t*>(source.m_ArgumentPointers[i]) == 1 ? 1u : 0u);
                break;
            case kArgumentInt:
            case kArgumentFloat:
            case kArgumentDouble:
            case kArgumentEnum:
            case kArgumentInt64:
            case kArgumentIntPtr:
            case kArgumentUInt64:
                AddValue(static_cast<ArgumentKind>(kind), source.m_ArgumentValues[i]);
                break;
            case kArgumentString:
            case kArgumentObject:
            case kArgumentStruct:
            case kArgumentArray:
            case kArgumentOut:
                // Only the address is copied: a struct or out slot stays shared with the source
                // call and must outlive this one as well.
                AddPointer(static_cast<ArgumentKind>(kind), source.m_ArgumentPointers[i]);
                break;
            default:
                AddValue(static_cast<ArgumentKind>(kind), source.m_ArgumentValues[i]);
                break;
        }
    }
}

namespace Scripting
{
// With convertArguments the pointers are read as script objects, so a value added by AddInt, whose
// pointer leads to raw bits, must not be passed that way.
ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, void* target, const ScriptMethodCall& call, ScriptingExceptionPtr* exception,
                                bool convertArguments)
{
    void** arguments = const_cast<void**>(call.GetArgumentPointers());
    if (convertArguments)
        return ScriptRuntime::InvokeBoxed(method, target, reinterpret_cast<ScriptRuntime::Object**>(arguments), call.GetArgumentCount(), exception);
    // The runtime reads one entry per parameter: with fewer arguments than that it
    // would read past the call's own, so such a call is refused as the boxed path
    // refuses it.
    return ScriptRuntime::InvokeCounted(method, target, arguments, call.GetArgumentCount(), exception);
}
} // namespace Scripting
