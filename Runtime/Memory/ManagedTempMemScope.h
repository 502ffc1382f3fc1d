#pragma once
// The temporary-memory scope around native code that calls into scripts (behaviour
// passes, delayed calls, script systems of the player loop). The script bindings own
// the scope's allocator and install its open and close functions; until they do, a
// scope opens nothing. Scopes nest per thread.

struct ManagedTempMemScopeHooks
{
    void* (*open)() = nullptr;
    void (*close)(void* scope) = nullptr;
};
void SetManagedTempMemScopeHooks(const ManagedTempMemScopeHooks& hooks);
const ManagedTempMemScopeHooks& GetManagedTempMemScopeHooks();

class ManagedTempMemScope
{
public:
    ManagedTempMemScope();
    ~ManagedTempMemScope();
    ManagedTempMemScope(const ManagedTempMemScope&) = delete;
    ManagedTempMemScope& operator=(const ManagedTempMemScope&) = delete;

private:
    void* m_Scope;
    void (*m_Close)(void* scope);
};
