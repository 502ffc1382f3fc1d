// Invocation boundary: the only place where script exceptions are caught.

#include <exception>
#include <string>

#include "Platform/ScriptRuntime/RuntimeState.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDirectInvoke.h"
#include "Platform/ScriptRuntime/ScriptThreading.h"

namespace ScriptRuntime
{
namespace
{
Object* ExceptionFromCurrent()
{
    try
    {
        throw;
    }
    catch (ScriptException& exception)
    {
        return exception.TakeException().DetachFloating();
    }
    catch (const std::bad_alloc&)
    {
        return CreateCorlibException("System", "OutOfMemoryException", "Out of memory.").DetachFloating();
    }
    catch (const std::exception& exception)
    {
        return CreateCorlibException("System", "Exception", exception.what()).DetachFloating();
    }
    catch (...)
    {
        return CreateCorlibException("System", "Exception", "A native exception was thrown.").DetachFloating();
    }
}

void Report(Object* thrown, Object** exception)
{
    if (exception != nullptr)
    {
        *exception = thrown;
        return;
    }
    Class* klass = GetObjectClass(thrown);
    std::string text = "Unhandled script exception";
    if (klass != nullptr)
        text += " " + klass->FullName();
    RuntimeLog(text.c_str());
}
}

void ReportCurrentException(Object** exception)
{
    Report(ExceptionFromCurrent(), exception);
}

// The body of every invocation with an argument array.
[[gnu::always_inline]] static inline Object* InvokeArguments(const Method* method, void* target, void** arguments, Object** exception)
{
    Object* heldTarget = nullptr;
    Object* result = nullptr;
    try
    {
        if (method == nullptr)
            RaiseCorlibException("System", "MissingMethodException", "The method to invoke is null.");
        const Method* callee = method;
        if (method->IsInstance())
        {
            if (target == nullptr)
                RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
            if (!method->klass->IsValueType())
            {
                heldTarget = static_cast<Object*>(target);
                Retain(heldTarget);
                if ((method->flags & (kMethodVirtual | kMethodAbstract)) != 0)
                    callee = GetVirtualMethod(heldTarget, method);
            }
        }
        if (callee == nullptr || callee->invoker == nullptr)
            RaiseCorlibException("System", "MissingMethodException", "Method '" + method->klass->FullName() + "." + method->name + "' has no implementation.");
        StackFrameScope frame(callee);
        result = callee->invoker(*callee, target, arguments);
    }
    catch (...)
    {
        Report(ExceptionFromCurrent(), exception);
        result = nullptr;
    }
    if (heldTarget != nullptr)
        ReleaseWithoutDestroy(heldTarget);
    return result;
}

Object* Invoke(const Method* method, void* target, void** arguments, Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    return InvokeArguments(method, target, arguments, exception);
}

Object* InvokeCounted(const Method* method, void* target, void** arguments, int count, Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (method != nullptr && count < method->ParameterCount()) [[unlikely]]
    {
        Object* thrown = CreateCorlibException("System.Reflection", "TargetParameterCountException", "Parameter count mismatch.").DetachFloating();
        if (exception != nullptr)
            *exception = thrown;
        return nullptr;
    }
    return InvokeArguments(method, target, arguments, exception);
}

Object* InvokeBoxed(const Method* method, void* target, Object** arguments, int count, Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (method != nullptr && count != method->ParameterCount())
    {
        Report(CreateCorlibException("System.Reflection", "TargetParameterCountException", "Parameter count mismatch.").DetachFloating(), exception);
        return nullptr;
    }
    std::vector<void*> pointers(static_cast<size_t>(count > 0 ? count : 0));
    std::vector<std::vector<uint64_t>> zeroes;
    for (int i = 0; i < count && method != nullptr; ++i)
    {
        const Type& type = method->parameters[static_cast<size_t>(i)];
        bool valueParameter = type.klass != nullptr && type.klass->IsValueType();
        if (valueParameter)
        {
            if (arguments[i] != nullptr)
                pointers[static_cast<size_t>(i)] = Unbox(arguments[i]);
            else
            {
                // A missing boxed value reads as the type's zero value.
                zeroes.emplace_back((type.klass->valueSize + 7) / 8 + 1, 0);
                pointers[static_cast<size_t>(i)] = zeroes.back().data();
            }
        }
        else
            pointers[static_cast<size_t>(i)] = type.byRef ? static_cast<void*>(&arguments[i]) : static_cast<void*>(arguments[i]);
    }
    return Invoke(method, target, pointers.data(), exception);
}

bool RunConstructor(Object* object, Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return true;
    const Method* constructor = FindMethod(GetObjectClass(object), ".ctor", 0);
    if (constructor == nullptr)
        return true;
    Object* thrown = nullptr;
    Invoke(constructor, object, nullptr, &thrown);
    if (exception != nullptr)
        *exception = thrown;
    return thrown == nullptr;
}
}
