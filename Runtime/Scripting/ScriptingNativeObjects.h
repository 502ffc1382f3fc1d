#pragma once
// The native objects internal calls reach through engine-object wrappers: an argument's
// object of a type, or null, and an instance call's own object, which raises the null
// reference every instance call raises when the wrapper is null, its object destroyed or
// of another type.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace Scripting
{
template<typename T>
T* GetNativeOrNull(ScriptingObjectPtr wrapper)
{
    ::Object* native = wrapper != nullptr ? static_cast<::Object*>(GetCachedPtr(wrapper)) : nullptr;
    return native != nullptr && native->Is<T>() ? static_cast<T*>(native) : nullptr;
}

template<typename T>
T& GetNativeSelf(ScriptingObjectPtr self)
{
    T* native = GetNativeOrNull<T>(self);
    if (native == nullptr)
        RaiseNullReference();
    return *native;
}
} // namespace Scripting
