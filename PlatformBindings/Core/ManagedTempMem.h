#pragma once
// The temporary-memory scope that surrounds script invocations (behaviour passes,
// delayed calls, load operations, attached threads). Each scope takes a pooled block
// carrying a 16,384-byte stack allocator named "ManagedTempMem" and remembers the
// thread's previous scope; leaving releases what is still allocated in it, restores
// the previous scope and returns the block to a process-wide lock-free pool.

#include "Runtime/Utilities/dynamic_array.h"

class StackAllocator;

struct ManagedTempMemScopeRecord
{
    dynamic_array<void*> blocksToRelease{kMemDynamicArray};
    StackAllocator* allocator = nullptr;
    void* pooledBlock = nullptr;
    ManagedTempMemScopeRecord* previous = nullptr;
};

namespace ManagedTempMem
{
inline constexpr size_t kAllocatorSize = 16384;

// Enter makes the record the thread's current scope; Leave restores the one before.
// Leave never raises.
void EnterScope(ManagedTempMemScopeRecord& scope);
void LeaveScope(ManagedTempMemScopeRecord& scope);
// The thread's innermost scope, or null.
ManagedTempMemScopeRecord* GetCurrentScope();

// Routes the engine's scopes (ManagedTempMemScope) here; done by the core bindings'
// registration at start-up.
void InstallScopeHooks();
void RemoveScopeHooks();
} // namespace ManagedTempMem
