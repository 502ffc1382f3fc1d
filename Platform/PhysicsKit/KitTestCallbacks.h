#pragma once
// Test support of the physics kit: the host callbacks a test world needs (16-byte aligned
// allocations, errors recorded by their message, tasks run as they are submitted, a filter
// shader that keeps every pair with default flags).

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
class KitTestAllocator final : public AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* pointer) override { std::free(pointer); }
};

class KitTestErrors final : public ErrorCallback
{
public:
    void reportError(int32_t, const char* message, const char*, int) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

class KitInlineDispatcher final : public CpuDispatcher
{
public:
    void submitTask(BaseTask& task) override
    {
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
};

inline uint32_t KitTestFilterShader(const FilterObject&, const FilterObject&, uint32_t&, void*)
{
    return 0;
}
} // namespace PhysicsKit
