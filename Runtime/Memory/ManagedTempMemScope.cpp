#include "Runtime/Memory/ManagedTempMemScope.h"

namespace
{
ManagedTempMemScopeHooks s_Hooks;
}

void SetManagedTempMemScopeHooks(const ManagedTempMemScopeHooks& hooks)
{
    s_Hooks = hooks;
}

const ManagedTempMemScopeHooks& GetManagedTempMemScopeHooks()
{
    return s_Hooks;
}

// The close function is the one that belongs to the open: hooks replaced while a
// scope is open never receive a scope they did not create.
ManagedTempMemScope::ManagedTempMemScope() : m_Scope(s_Hooks.open != nullptr ? s_Hooks.open() : nullptr), m_Close(s_Hooks.open != nullptr ? s_Hooks.close : nullptr) {}

ManagedTempMemScope::~ManagedTempMemScope()
{
    if (m_Close != nullptr)
        m_Close(m_Scope);
}
