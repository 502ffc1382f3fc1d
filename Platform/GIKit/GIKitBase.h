#pragma once
// The kit's base services: the memory allocator every kit allocation goes through (size,
// alignment and a tag naming the allocating source), the error channel kit messages are
// reported on, and float-to-half conversion.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Geo
{
class IGeoMemoryAllocator
{
public:
    virtual ~IGeoMemoryAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment, const char* tag) = 0;
    virtual void Free(void* memory, const char* tag) = 0;
};

// The plain allocator: aligned blocks from the system heap. Counts its live blocks (the
// kit allocates from its update and worker threads too). Tests can make it fail.
class AnsiAllocator : public IGeoMemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* tag) override;
    void Free(void* memory, const char* tag) override;
    size_t GetLiveAllocations() const { return m_Live.load(std::memory_order_acquire); }
    // The next `count` allocations after `after` more succeed fail (null); -1 for never.
    void FailAllocations(int64_t after, int64_t count = 1)
    {
        m_FailAfter.store(after, std::memory_order_release);
        m_FailCount.store(count, std::memory_order_release);
    }

private:
    std::atomic<size_t> m_Live{0};
    std::atomic<int64_t> m_FailAfter{-1};
    std::atomic<int64_t> m_FailCount{0};
};

// The allocator the kit uses; a built-in AnsiAllocator while none is installed.
// Installing null goes back to the built-in one.
void SetMemoryAllocator(IGeoMemoryAllocator* allocator);
IGeoMemoryAllocator& GetMemoryAllocator();

void* GeoAlloc(size_t size, size_t alignment, const char* tag);
void GeoFree(void* memory, const char* tag);

template<typename T, typename... Args>
T* GeoNew(const char* tag, Args&&... args)
{
    void* memory = GeoAlloc(sizeof(T), alignof(T), tag);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

template<typename T>
void GeoDelete(T* object, const char* tag)
{
    if (object == nullptr)
        return;
    object->~T();
    GeoFree(object, tag);
}

enum GeoErrorSeverity : int
{
    eSeverityInfo = 0,
    eSeverityWarning = 1,
    eSeverityError = 2,
    eSeverityAssert = 3,
};

// Receives every kit message, already formatted.
typedef void (*GeoErrorHandler)(GeoErrorSeverity severity, const char* message);
// Null silences the channel.
void SetErrorHandler(GeoErrorHandler handler);
GeoErrorHandler GetErrorHandler();
void GeoPrintf(GeoErrorSeverity severity, const char* format, ...) __attribute__((format(printf, 2, 3)));

uint16_t GeoFloatToHalf(float value);
float GeoHalfToFloat(uint16_t value);
}
