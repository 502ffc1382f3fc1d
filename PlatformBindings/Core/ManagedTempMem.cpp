/*
 * Gives each temporary-memory scope a stack allocator from a shared pool and keeps the open scopes
 * of a thread as a linked chain. EnterScope takes a block and puts the record at the head of the
 * chain; LeaveScope empties the allocator, restores the previous record and pushes the block back.
 * Scopes must be left innermost first on the thread that entered them, because leaving sets the
 * head to the scope's own previous record. Only the pool is shared between threads.
 */
#include "PlatformBindings/Core/ManagedTempMem.h"

#include <new>

#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Utilities/StaticInit.h"

namespace ManagedTempMem
{
namespace
{
// One pooled block: its pool link, its allocator, and the record of a scope opened
// through the engine's hooks (so such a scope needs no storage of its own).
struct PooledBlock
{
    AtomicNode node;
    StackAllocator allocator{kAllocatorSize, kMemTempAlloc, "ManagedTempMem"};
    ManagedTempMemScopeRecord hookScope;
};

std::atomic<AtomicStack*> s_Pool{nullptr};
thread_local ManagedTempMemScopeRecord* t_CurrentScope = nullptr;

AtomicStack& Pool()
{
    AtomicStack* pool = s_Pool.load(std::memory_order_acquire);
    if (pool != nullptr)
        return *pool;
    AtomicStack* created = AtomicStack::Create(kMemPoolAlloc);
    // Two threads may both have created a pool. The loser's exchange fails and loads the winner's
    // pool into the local pointer; its own is still empty and can be destroyed.
    if (!s_Pool.compare_exchange_strong(pool, created, std::memory_order_acq_rel))
    {
        AtomicStack::Destroy(created);
        return *pool;
    }
    return *created;
}

PooledBlock* TakeBlock()
{
    if (AtomicNode* node = Pool().Pop())
        return static_cast<PooledBlock*>(node->GetData(0));
    PooledBlock* block = NuvroNew<PooledBlock>(kMemPoolAlloc);
    // The node points back at its block for the block's whole life, so a popped node leads
    // straight to it.
    block->node.SetData(0, block);
    return block;
}

void Enter(ManagedTempMemScopeRecord& scope, PooledBlock* block)
{
    // A hook scope's record is reused along with its block, so the list is emptied before each
    // use.
    scope.blocksToRelease.clear();
    scope.pooledBlock = block;
    scope.allocator = &block->allocator;
    scope.previous = t_CurrentScope;
    t_CurrentScope = &scope;
}

// At shutdown the pooled blocks are freed; scopes are all closed by then.
void FreePool(void*)
{
    AtomicStack* pool = s_Pool.exchange(nullptr, std::memory_order_acq_rel);
    if (pool == nullptr)
        return;
    while (AtomicNode* node = pool->Pop())
        NuvroDelete(static_cast<PooledBlock*>(node->GetData(0)), kMemPoolAlloc);
    AtomicStack::Destroy(pool);
}
StaticInitRegistration s_ManagedTempMemPoolCleanup(nullptr, &FreePool, 0);

void* OpenHookScope()
{
    PooledBlock* block = TakeBlock();
    // The record lives inside the block it uses. This works because a block serves one scope at a
    // time.
    Enter(block->hookScope, block);
    return &block->hookScope;
}

void CloseHookScope(void* scope)
{
    if (scope != nullptr)
        LeaveScope(*static_cast<ManagedTempMemScopeRecord*>(scope));
}
} // namespace

void EnterScope(ManagedTempMemScopeRecord& scope)
{
    Enter(scope, TakeBlock());
}

void LeaveScope(ManagedTempMemScopeRecord& scope)
{
    // Read before the record is reset below, as the push at the end still needs it.
    PooledBlock* block = static_cast<PooledBlock*>(scope.pooledBlock);
    for (void* pointer : scope.blocksToRelease)
        scope.allocator->Deallocate(pointer);
    scope.blocksToRelease.clear();
    scope.allocator->ReleaseAll();
    t_CurrentScope = scope.previous;
    scope.allocator = nullptr;
    scope.pooledBlock = nullptr;
    // Last: a scope opened through the hooks lives in the block it hands back.
    if (block != nullptr)
        Pool().Push(&block->node);
}

ManagedTempMemScopeRecord* GetCurrentScope()
{
    return t_CurrentScope;
}

void InstallScopeHooks()
{
    Scripting::TempMemoryScopeHooks hooks;
    hooks.open = &OpenHookScope;
    hooks.close = &CloseHookScope;
    Scripting::SetTempMemoryScopeHooks(hooks);
}

void RemoveScopeHooks()
{
    Scripting::SetTempMemoryScopeHooks(Scripting::TempMemoryScopeHooks());
}
} // namespace ManagedTempMem
