/*
 * Joins the native sprite atlas manager and the script-side one in both directions. Scripts call
 * in through two internal calls, which turn wrappers into instance IDs before the manager sees
 * them. The manager calls out through two function pointers, which fetch a cached script method,
 * invoke it and turn a script exception into a log entry. Either side may be absent, and this is
 * checked on each call, not once at installation.
 */
#include "Runtime/ScriptBindings/SpriteAtlas/SpriteAtlasBindings.h"

#include <cstdint>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/2D/SpriteAtlasManagerInterface.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ScriptBindings/CoreModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/SpriteAtlasCalls.h"
#include "ScriptApi/Calls/CoreModule/SpriteAtlasManagerCalls.h"

namespace
{
// The native object's instance ID, 0 for a null wrapper or one whose object is gone.
int32_t InstanceIDOf(ScriptingObjectPtr wrapper)
{
    const Object* native = wrapper != nullptr ? static_cast<const Object*>(Scripting::GetCachedPtr(wrapper)) : nullptr;
    return native != nullptr ? native->GetInstanceID() : 0;
}

void SpriteAtlasManager_Register(ScriptingObjectPtr atlas)
{
    if (ISpriteAtlasManager* manager = GetSpriteAtlasManager())
        manager->Register(InstanceIDOf(atlas));
}

bool SpriteAtlas_CanBindTo(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    const int32_t atlas = InstanceIDOf(self);
    // Only self is required: a null sprite goes to the manager as ID 0. This check comes before
    // the manager's, so a missing atlas raises even when no manager is installed.
    if (atlas == 0)
        Scripting::RaiseNullReference();
    ISpriteAtlasManager* manager = GetSpriteAtlasManager();
    return manager != nullptr && manager->CanBindTo(atlas, InstanceIDOf(sprite));
}

// The script methods of the core module's SpriteAtlasManager, while a script domain runs.
ScriptingMethodPtr AtlasScriptMethod(ScriptingMethodPtr CoreModuleScriptClasses::*method)
{
    // Tested before the cache is read, because reading it builds it on first use, which needs a
    // running domain.
    if (GetNovaManagerPtr() == nullptr || Scripting::GetDomain() == nullptr)
        return nullptr;
    // The pointer to member selects one cached entry, which may itself be null; both callers test
    // the result.
    return GetCoreModuleScriptClasses().*method;
}

// The scripts' exceptions are logged here with the manager's text, not by the call.
SpriteAtlasScriptCalls::RequestResult RequestAtlasFromScripts(const char* tag)
{
    ScriptingMethodPtr method = AtlasScriptMethod(&CoreModuleScriptClasses::spriteAtlasManager_RequestAtlas);
    if (method == nullptr)
        return SpriteAtlasScriptCalls::kRequestNotListened;
    ScriptMethodCall call(method);
    call.AddString(tag);
    ScriptingExceptionPtr exception = nullptr;
    const bool listened = InvokeCachedMethodReturningBool(call, &exception);
    // The exception is tested before the return value, which means nothing once the script has
    // thrown. "Not listened" is also the answer when there was no method to call.
    if (exception != nullptr)
    {
        Scripting::LogException(exception, 0, "Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.", true);
        return SpriteAtlasScriptCalls::kRequestThrew;
    }
    return listened ? SpriteAtlasScriptCalls::kRequestListened : SpriteAtlasScriptCalls::kRequestNotListened;
}

void PostRegisteredAtlasToScripts(SpriteAtlas& atlas)
{
    ScriptingMethodPtr method = AtlasScriptMethod(&CoreModuleScriptClasses::spriteAtlasManager_PostRegisteredAtlas);
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    call.AddObject(Scripting::GetScriptingWrapper(&atlas));
    ScriptingExceptionPtr exception = nullptr;
    InvokeCachedMethod(call, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0, "Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.", true);
}

} // namespace

void RegisterSpriteAtlasInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(SpriteAtlasCalls, NUVRO_SPRITE_ATLAS_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(SpriteAtlasManagerCalls, NUVRO_SPRITE_ATLAS_MANAGER_CALLS);
}

void InstallSpriteAtlasScriptCalls()
{
    SpriteAtlasScriptCalls calls;
    calls.requestAtlas = &RequestAtlasFromScripts;
    calls.postRegisteredAtlas = &PostRegisteredAtlasToScripts;
    SetSpriteAtlasScriptCalls(calls);
}

void AddSpriteAtlasBindingsRegistrar()
{
    // The internal calls wait for the script runtime, but the function pointers are installed at
    // once. That works before a domain runs because AtlasScriptMethod then gives null and a
    // request counts as not listened to.
    AddInternalCallRegistrar(&RegisterSpriteAtlasInternalCalls);
    InstallSpriteAtlasScriptCalls();
}
