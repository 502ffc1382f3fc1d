/*
 * Connects the visual-effect scripts to native code. A static registrar queues the registration
 * function, which later installs four groups of calls and the factory for script spawner blocks.
 * The calls receive native objects as integer addresses, cast them back and forward to the object
 * or, for cameras, to the current manager.
 */
#include "Modules/VFX/Bindings/VFXBindings.h"

#include <cstdint>

#include "Modules/VFX/Bindings/VFXSpawnerScriptCallback.h"
#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXExpressionValues.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXSpawnerSystem.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "ScriptApi/Calls/VFXModule/VFXEventAttributeCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXExpressionValuesCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXManagerCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXSpawnerStateCalls.h"

namespace
{
// The address of an attribute the script wrapper owns; zero does nothing.
void VFXEventAttribute_Internal_Destroy(intptr_t attribute)
{
    VFXEventAttribute::Destroy(reinterpret_cast<VFXEventAttribute*>(attribute), kMemDefault);
}

void VFXSpawnerState_Internal_Destroy(intptr_t state)
{
    // Deleting a null pointer does nothing, so zero is accepted here, unlike in the accessors
    // below, which dereference the address.
    delete reinterpret_cast<VFXSpawnerState*>(state);
}

// The state wrapper checks its address before each of these: they never see zero.
VFXSpawnerState& StateAt(intptr_t state)
{
    return *reinterpret_cast<VFXSpawnerState*>(state);
}
bool VFXSpawnerState_GetPlaying(intptr_t state)
{
    return StateAt(state).IsPlaying();
}
void VFXSpawnerState_SetPlaying(intptr_t state, bool playing)
{
    StateAt(state).SetPlaying(playing);
}
float VFXSpawnerState_GetSpawnCount(intptr_t state)
{
    return StateAt(state).GetSpawnCount();
}
void VFXSpawnerState_SetSpawnCount(intptr_t state, float count)
{
    StateAt(state).SetSpawnCount(count);
}
float VFXSpawnerState_GetDeltaTime(intptr_t state)
{
    return StateAt(state).GetDeltaTime();
}
float VFXSpawnerState_GetTotalTime(intptr_t state)
{
    return StateAt(state).GetTotalTime();
}

// Up to four words of the named value into the destination; answers how the read went.
int32_t VFXExpressionValues_Internal_Read(intptr_t record, int32_t nameId, int32_t wordCount, intptr_t destination)
{
    if (record == 0)
        return kVFXExpressionValuesNotLent;
    // Checked while the count is still signed: cast first, -1 would become 4294967295 words.
    if (wordCount < 1 || wordCount > 4)
        return kVFXExpressionValueOutOfRange;
    return ReadVFXExpressionValue(*reinterpret_cast<const VFXExpressionValuesRecord*>(record), nameId, uint32_t(wordCount),
                                  reinterpret_cast<uint32_t*>(destination));
}

// A null or destroyed camera reaches the manager as none.
void VFXManager_ProcessCamera(ScriptingObjectPtr camera)
{
    // Without a manager the call is silently ignored.
    if (VFXManager* manager = GetVFXManager())
        manager->ProcessCamera(Scripting::GetNativeOrNull<Camera>(camera));
}

// Its static instance runs the constructor during start-up, which only queues the function; the
// calls themselves are installed when that function runs.
struct VFXCallsRegistrar
{
    VFXCallsRegistrar() { AddInternalCallRegistrar(&RegisterVFXInternalCalls); }
} s_VFXCallsRegistrar;
} // namespace

void RegisterVFXInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(VFXEventAttributeCalls, NUVRO_VFX_EVENT_ATTRIBUTE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(VFXSpawnerStateCalls, NUVRO_VFX_SPAWNER_STATE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(VFXExpressionValuesCalls, NUVRO_VFX_EXPRESSION_VALUES_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(VFXManagerCalls, NUVRO_VFX_MANAGER_CALLS);
    // Spawner systems get their script blocks from this factory, so script tasks depend on this
    // registration as much as the calls do.
    SetVFXScriptSpawnerTaskFactory(&CreateVFXSpawnerScriptCallback);
}
