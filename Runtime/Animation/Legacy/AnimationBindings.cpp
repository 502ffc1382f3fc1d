/*
 * Connects script code to native Animation components and their states. Each call resolves its
 * script object through AnimationOf and forwards to the component, so the null and type checks sit
 * in one place. A state and its script object refer to each other: the state keeps the object in
 * m_ScriptObject, the object keeps the state's address in m_Ptr. GetStateScriptObject makes that
 * link, and the state's destructor undoes it through ReleaseStateScriptObject.
 */
#include "Runtime/Animation/Legacy/AnimationBindings.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimationCalls.h"

// The play mode as the script side declares it, so that the call's signature is the one
// script code resolves.
namespace NuvroEngine
{
enum class PlayMode : int32_t;
}

namespace legacy
{
namespace
{
ScriptRuntime::Field* NativePointerField(ScriptingObjectPtr object)
{
    return object != nullptr ? ScriptRuntime::FindField(ScriptRuntime::GetObjectClass(object), "m_Ptr") : nullptr;
}

void SetNativePointer(ScriptingObjectPtr object, void* native)
{
    // A null object, or one whose class has no such field, is left untouched.
    if (ScriptRuntime::Field* field = NativePointerField(object))
    {
        const intptr_t value = reinterpret_cast<intptr_t>(native);
        std::memcpy(reinterpret_cast<char*>(object) + field->offset, &value, sizeof(value));
    }
}

Animation& AnimationOf(ScriptingObjectPtr self)
{
    Object* native = self != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(self)) : nullptr;
    // A null script object, one without a native side and one of another type all raise the same
    // error. The cast below relies on the raise not returning.
    if (native == nullptr || !native->IsDerivedFrom(Animation::GetTypeStatic()))
        Scripting::RaiseNullReference();
    return *static_cast<Animation*>(native);
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(ScriptingObjectPtr self)
{
    AnimationOf(self).Stop();
}

bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingObjectPtr self, NuvroEngine::PlayMode mode)
{
    return AnimationOf(self).PlayDefaultAnimation(static_cast<int32_t>(mode));
}

int32_t Animation_CUSTOM_GetStateCount(ScriptingObjectPtr self)
{
    return int32_t(AnimationOf(self).GetStateCount());
}

ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ScriptingObjectPtr self, int32_t index)
{
    AnimationState* state = AnimationOf(self).GetStateAtIndex(index);
    if (state == nullptr)
        Scripting::RaiseNuvroException("Animation State out of bounds!");
    return GetStateScriptObject(*state);
}

struct LegacyAnimationCallsRegistrar
{
    LegacyAnimationCallsRegistrar() { AddInternalCallRegistrar(&RegisterLegacyAnimationInternalCalls); }
} s_LegacyAnimationCallsRegistrar;
} // namespace

ScriptingObjectPtr GetStateScriptObject(AnimationState& state)
{
    if (state.m_ScriptObject.Get() != nullptr)
        return state.m_ScriptObject.Get();
    ScriptingClassPtr klass = Scripting::FindClass("NuvroEngine.AnimationModule.dll", "NuvroEngine", "AnimationState");
    // Nothing is cached on this path, so a later request looks the class up again.
    if (klass == nullptr)
        return nullptr;
    state.m_ScriptObject.Reset(ScriptRuntime::AllocateObject(klass));
    SetNativePointer(state.m_ScriptObject.Get(), &state);
    return state.m_ScriptObject.Get();
}

void ReleaseStateScriptObject(AnimationState& state)
{
    if (state.m_ScriptObject.Get() == nullptr)
        return;
    // Cleared while the handle still leads to the object: script code that keeps the object then
    // finds null in m_Ptr, not the address of a destroyed state.
    SetNativePointer(state.m_ScriptObject.Get(), nullptr);
    state.m_ScriptObject.Reset(nullptr);
}

ScriptingObjectPtr GetLegacyStateScriptObject(void* state)
{
    return state != nullptr ? GetStateScriptObject(*static_cast<AnimationState*>(state)) : nullptr;
}

void RegisterLegacyAnimationInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(AnimationCalls, NUVRO_ANIMATION_CALLS);
}
} // namespace legacy
