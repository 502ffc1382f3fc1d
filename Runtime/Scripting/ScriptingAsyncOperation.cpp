/*
 * Creates the script object that stands for a native asynchronous operation and links the two in
 * both directions: the object's m_Ptr field receives the native address, and the operation is
 * handed the object. The reference passed in is used up even when a lookup fails, so a caller must
 * not touch the operation after a null answer.
 */
#include "Runtime/Scripting/ScriptingAsyncOperation.h"

#include <cstdint>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/Scripting.h"

namespace Scripting
{
ScriptingObjectPtr NewScriptAsyncOperation(AsyncOperation* operation, const char* className)
{
    return NewScriptAsyncOperation(operation, "NuvroEngine.CoreModule.dll", "NuvroEngine", className);
}

ScriptingObjectPtr NewScriptAsyncOperation(AsyncOperation* operation, const char* assembly, const char* nameSpace, const char* className)
{
    if (operation == nullptr)
        return nullptr;
    // The pointer field is looked up on the core module's base class, whichever assembly the
    // created class comes from.
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("NuvroEngine.CoreModule.dll");
    const ScriptRuntime::Image* ownImage = ScriptRuntime::FindImage(assembly);
    ScriptingClassPtr baseClass = image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine", "AsyncOperation") : nullptr;
    ScriptingClassPtr operationClass = ownImage != nullptr ? ScriptRuntime::FindClass(ownImage, nameSpace, className) : nullptr;
    ScriptingFieldPtr pointerField = baseClass != nullptr ? GetFieldByName(baseClass, "m_Ptr") : nullptr;
    if (operationClass == nullptr || pointerField == nullptr)
    {
        // Nothing would ever release it: the operation runs on without a script handle.
        operation->Release();
        return nullptr;
    }
    ScriptingObjectPtr wrapper = NewObject(operationClass);
    const intptr_t pointer = reinterpret_cast<intptr_t>(operation);
    // The field offset counts from the start of the object, so it is added to the object's own
    // address.
    std::memcpy(reinterpret_cast<char*>(wrapper) + GetFieldOffset(pointerField), &pointer, sizeof(pointer));
    operation->BindScriptWrapper(wrapper);
    return wrapper;
}
} // namespace Scripting
