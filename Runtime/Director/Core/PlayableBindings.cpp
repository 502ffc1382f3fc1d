// The internal calls of the script structure PlayableHandle.

#include "Runtime/Director/Core/PlayableBindings.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/PlayableHandleCalls.h"

namespace
{
// Scripts can test a handle here without an exception: a null pointer and a handle that is no
// longer valid both give false, while GetPlayableType raises.
bool PlayableHandle_IsValid(HPlayable* handle)
{
    return handle != nullptr && handle->IsValid();
}

ScriptingSystemTypeObjectPtr PlayableHandle_GetPlayableType(HPlayable* handle)
{
    Playable& playable = GetPlayableChecked(*handle);
    return Scripting::GetClassTypeObject(playable.GetPlayableType());
}
} // namespace

Playable& GetPlayableChecked(const HPlayable& handle)
{
    // The null test comes before Resolve so that a handle that was never set and one whose
    // playable is gone raise different exceptions.
    if (handle.IsNull())
        Scripting::RaiseException(Scripting::CreateArgumentNullException("The Playable is null."));
    Playable* playable = handle.Resolve();
    if (playable == nullptr)
        Scripting::RaiseArgumentException("The Playable is invalid. It has either been Disposed or was never created.");
    // Both raises have to leave the function, because the pointer is dereferenced here without a
    // further test.
    return *playable;
}

void RegisterPlayableHandleBindings()
{
    NUVRO_REGISTER_SCRIPT_CALLS(PlayableHandleCalls, NUVRO_PLAYABLE_HANDLE_CALLS);
}

void AddPlayableHandleBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterPlayableHandleBindings);
}
