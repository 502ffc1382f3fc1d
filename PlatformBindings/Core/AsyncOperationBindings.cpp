/*
 * Serves script calls on an asynchronous operation by finding the native object behind the script
 * one and forwarding to it. The three accessors share one lookup that raises when there is nothing
 * to forward to, while the destroy call receives the raw pointer itself and gives up the script
 * side's hold.
 */
#include "PlatformBindings/Core/AsyncOperationBindings.h"

#include <cstdint>

#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/AsyncOperationCalls.h"

namespace
{
// The script operation's first field, right after the object header.
constexpr size_t kOperationPointerOffset = 16;

AsyncOperation& OperationOf(ScriptingObjectPtr self)
{
    AsyncOperation* operation = nullptr;
    if (self != nullptr)
        operation = *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(self) + kOperationPointerOffset);
    // A null script object and a cleared field meet here; the dereference below relies on the
    // raise not returning.
    if (operation == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    return *operation;
}

void AsyncOperation_InternalDestroy(intptr_t pointer)
{
    if (pointer == 0)
        return;
    AsyncOperation* operation = reinterpret_cast<AsyncOperation*>(pointer);
    // The wrapper goes first because Release may destroy the operation, after which it must not be
    // touched.
    operation->ReleaseScriptWrapper();
    operation->Release();
}

bool AsyncOperation_get_isDone(ScriptingObjectPtr self)
{
    return OperationOf(self).IsDone();
}

float AsyncOperation_get_progress(ScriptingObjectPtr self)
{
    return OperationOf(self).GetProgress();
}

void AsyncOperation_set_allowSceneActivation(ScriptingObjectPtr self, bool allow)
{
    OperationOf(self).SetAllowSceneActivation(allow);
}

} // namespace

void RegisterAsyncOperationInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(AsyncOperationCalls, NUVRO_ASYNC_OPERATION_CALLS);
}

