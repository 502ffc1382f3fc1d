/*
 * The constructor opens the temporary-memory scope before it attaches the thread, and the
 * destructor passes the stored token to the close hook.
 */
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

ScriptingThreadAttachScope::ScriptingThreadAttachScope(ScriptingDomainPtr domain)
{
    const Scripting::TempMemoryScopeHooks& hooks = Scripting::GetTempMemoryScopeHooks();
    m_TempMemoryScope = hooks.open != nullptr ? hooks.open() : nullptr;
    if (!ScriptRuntime::IsMainThread() && !Scripting::IsThreadAttached())
        Scripting::AttachThread(domain);
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    const Scripting::TempMemoryScopeHooks& hooks = Scripting::GetTempMemoryScopeHooks();
    // Each hook is tested on its own; without an open hook the token passed here is null.
    if (hooks.close != nullptr)
        hooks.close(m_TempMemoryScope);
}
