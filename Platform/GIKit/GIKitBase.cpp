/*
 * Routes allocations and messages through two process-wide atomic pointers that can be swapped at
 * run time. With no allocator installed, requests go to a built-in heap allocator; with no handler
 * installed, messages are dropped before any formatting. The half conversions only forward to the
 * base library.
 */
#include "Platform/GIKit/GIKitBase.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Base/Half.h"

namespace Geo
{
namespace
{
AnsiAllocator s_BuiltInAllocator;
std::atomic<IGeoMemoryAllocator*> s_Allocator{nullptr};
std::atomic<GeoErrorHandler> s_ErrorHandler{nullptr};
}

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char* /*tag*/)
{
    // The countdown fails the call that finds it at 0. FailAllocations(2, 3) lets two calls
    // through (2, 1), fails the third and puts the countdown back to 0 until three have failed;
    // then it rests at -1, which is never.
    if (m_FailAfter.load(std::memory_order_acquire) >= 0 && m_FailAfter.fetch_sub(1, std::memory_order_acq_rel) == 0)
    {
        if (m_FailCount.fetch_sub(1, std::memory_order_acq_rel) > 1)
            m_FailAfter.store(0, std::memory_order_release);
        return nullptr;
    }
    if (alignment < alignof(std::max_align_t))
        alignment = alignof(std::max_align_t);
    // aligned_alloc wants a size that is a multiple of the alignment.
    size_t rounded = (size + alignment - 1) / alignment * alignment;
    // Rounding 20 up to 16 gives 32; a size near the maximum wraps to something smaller and is
    // refused.
    if (rounded < size)
        return nullptr;
    void* memory = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    if (memory != nullptr)
        ++m_Live;
    return memory;
}

void AnsiAllocator::Free(void* memory, const char* /*tag*/)
{
    if (memory == nullptr)
        return;
    --m_Live;
    std::free(memory);
}

// Blocks are freed through whichever allocator is installed at that moment, so change it only
// while no block of the old one is live.
void SetMemoryAllocator(IGeoMemoryAllocator* allocator)
{
    s_Allocator.store(allocator, std::memory_order_release);
}

IGeoMemoryAllocator& GetMemoryAllocator()
{
    IGeoMemoryAllocator* allocator = s_Allocator.load(std::memory_order_acquire);
    return allocator != nullptr ? *allocator : s_BuiltInAllocator;
}

void* GeoAlloc(size_t size, size_t alignment, const char* tag)
{
    return GetMemoryAllocator().Allocate(size, alignment, tag);
}

void GeoFree(void* memory, const char* tag)
{
    if (memory != nullptr)
        GetMemoryAllocator().Free(memory, tag);
}

void SetErrorHandler(GeoErrorHandler handler)
{
    s_ErrorHandler.store(handler, std::memory_order_release);
}

GeoErrorHandler GetErrorHandler()
{
    return s_ErrorHandler.load(std::memory_order_acquire);
}

void GeoPrintf(GeoErrorSeverity severity, const char* format, ...)
{
    GeoErrorHandler handler = GetErrorHandler();
    if (handler == nullptr)
        return;
    va_list args;
    va_start(args, format);
    // Formatting uses up an argument list, so the measuring pass gets a copy.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    // The text lives only for this call; a handler that keeps it must copy it.
    handler(severity, text.c_str());
}

uint16_t GeoFloatToHalf(float value)
{
    return FloatToHalf(value);
}

float GeoHalfToFloat(uint16_t value)
{
    return HalfToFloat(value);
}
}
