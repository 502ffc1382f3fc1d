#pragma once
// A reference-counted object that several threads may hold: it keeps the memory label
// it was allocated with and an atomic count that starts at 1 (the creator's
// reference). The release that drops the count to 0 hands the object to its release
// operation, by default: run the virtual destructor, then free with the label.

#include <atomic>
#include <cstdint>
#include <utility>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

template<typename T>
struct SharedObjectDeleteReleaseOp
{
    static void Release(T* object)
    {
        const MemLabelId label = object->GetMemoryLabel();
        object->~T();
        FreeLabeled(object, label);
    }
};

template<typename T, typename ReleaseOp = SharedObjectDeleteReleaseOp<T>>
class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(MemLabelId label) : m_Label(label) {}
    virtual ~ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    MemLabelId GetMemoryLabel() const { return m_Label; }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        const int32_t previous = m_RefCount.fetch_sub(1, std::memory_order_acq_rel);
        AssertMsg(previous > 0, "Shared object released more often than referenced");
        if (previous == 1)
            ReleaseOp::Release(static_cast<T*>(this));
    }

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
};

// Allocates T under the label and constructs it with the label first; the result
// carries the creator's reference.
template<typename T, typename... Args>
T* NewThreadSharedObject(MemLabelId label, Args&&... args)
{
    constexpr size_t alignment = alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment;
    void* memory = AllocateLabeled(sizeof(T), label, alignment, __FILE__, __LINE__);
    return new (memory) T(label, std::forward<Args>(args)...);
}
