#pragma once
// Held while native code calls scripts from a thread other than the main thread:
// opens a managed temporary-memory scope and attaches the thread to the runtime
// when it is not the main thread and not yet known. The thread stays attached.

#include "Runtime/BaseClasses/ScriptingTypes.h"

class ScriptingThreadAttachScope
{
public:
    explicit ScriptingThreadAttachScope(ScriptingDomainPtr domain);
    ~ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

private:
    void* m_TempMemoryScope;
};
