/*
 * Tests the scope chain and the block pool directly, without a script host: nested scopes, scopes
 * opened through the engine's hooks, and several threads at once. Each test leaves its scopes
 * innermost first and ends with an empty chain, which matters because the chain belongs to the
 * thread and would carry over into the next test.
 */
#include "PlatformBindings/Core/ManagedTempMem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace
{
TEST(ManagedTempMem, NestedScopesRestoreTheOuterOneAndReuseTheirBlocks)
{
    ASSERT_EQ(nullptr, ManagedTempMem::GetCurrentScope());
    ManagedTempMemScopeRecord outer;
    ManagedTempMem::EnterScope(outer);
    EXPECT_EQ(&outer, ManagedTempMem::GetCurrentScope());
    ASSERT_NE(nullptr, outer.allocator);
    EXPECT_EQ(ManagedTempMem::kAllocatorSize, outer.allocator->GetBlockSize());
    EXPECT_STREQ("ManagedTempMem", outer.allocator->GetName());
    {
        ManagedTempMemScopeRecord inner;
        ManagedTempMem::EnterScope(inner);
        EXPECT_EQ(&inner, ManagedTempMem::GetCurrentScope());
        EXPECT_EQ(&outer, inner.previous);
        EXPECT_NE(outer.allocator, inner.allocator) << "each open scope has a block of its own";
        // Left allocated on purpose, so that leaving the scope has something to release.
        void* left = inner.allocator->Allocate(100, 16);
        ASSERT_NE(nullptr, left);
        // Kept aside because LeaveScope sets the record's allocator to null. The allocator itself
        // lives on in the pooled block and can still be asked whether it is empty.
        StackAllocator* innerAllocator = inner.allocator;
        ManagedTempMem::LeaveScope(inner);
        EXPECT_EQ(&outer, ManagedTempMem::GetCurrentScope()) << "leaving the inner scope restores the outer one";
        EXPECT_TRUE(innerAllocator->IsEmpty()) << "what the scope left allocated is released";

        ManagedTempMemScopeRecord again;
        ManagedTempMem::EnterScope(again);
        // The pool is a stack and no other thread uses it here, so the block pushed last is the
        // first to come out.
        EXPECT_EQ(innerAllocator, again.allocator) << "the block came back from the pool";
        ManagedTempMem::LeaveScope(again);
    }
    ManagedTempMem::LeaveScope(outer);
    EXPECT_EQ(nullptr, ManagedTempMem::GetCurrentScope());
}

TEST(ManagedTempMem, TheEngineScopesOpenThroughTheInstalledHooks)
{
    ManagedTempMem::InstallScopeHooks();
    const Scripting::TempMemoryScopeHooks& hooks = Scripting::GetTempMemoryScopeHooks();
    ASSERT_NE(nullptr, hooks.open);
    // The handle that the open hook returns is the scope record itself, which is why it can be
    // compared with the current scope.
    void* first = hooks.open();
    void* second = hooks.open();
    EXPECT_EQ(second, ManagedTempMem::GetCurrentScope());
    EXPECT_EQ(first, ManagedTempMem::GetCurrentScope()->previous);
    hooks.close(second);
    EXPECT_EQ(first, ManagedTempMem::GetCurrentScope());
    hooks.close(first);
    EXPECT_EQ(nullptr, ManagedTempMem::GetCurrentScope());
    ManagedTempMem::RemoveScopeHooks();
    // With the hooks reset, the engine's scopes no longer reach this pool.
    EXPECT_EQ(nullptr, Scripting::GetTempMemoryScopeHooks().open);
}
TEST(ManagedTempMem, ThreadsKeepTheirOwnChainsWhileSharingThePool)
{
    // Four threads with 500 rounds of two scopes each make 4000 takes and returns on the one pool.
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&faults] {
            for (int round = 0; round < kRounds; ++round)
            {
                ManagedTempMemScopeRecord outer;
                ManagedTempMem::EnterScope(outer);
                ManagedTempMemScopeRecord inner;
                ManagedTempMem::EnterScope(inner);
                // Equal allocators would mean that the pool gave one block to two open scopes.
                // Faults are only counted here and asserted once the threads have been joined.
                if (ManagedTempMem::GetCurrentScope() != &inner || inner.previous != &outer || inner.allocator == outer.allocator)
                    faults.fetch_add(1);
                inner.allocator->Allocate(64, 16);
                ManagedTempMem::LeaveScope(inner);
                if (ManagedTempMem::GetCurrentScope() != &outer)
                    faults.fetch_add(1);
                ManagedTempMem::LeaveScope(outer);
                if (ManagedTempMem::GetCurrentScope() != nullptr)
                    faults.fetch_add(1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, faults.load()) << "a scope of one thread showed up in another's chain";
    // The main thread opened no scope, so the work of the others must not show in its chain.
    EXPECT_EQ(nullptr, ManagedTempMem::GetCurrentScope());
}
} // namespace
