/*
 * Passes the default allocator's system requests to the C heap, ignoring size hints, and
 * instantiates its template here.
 */
#include "Runtime/Memory/NuvroDefaultAllocatorImpl.h"

#include <cstdlib>

void* LowLevelAllocator::Malloc(size_t size)
{
    return std::malloc(size);
}

void* LowLevelAllocator::Realloc(void* pointer, size_t newSize, size_t)
{
    return std::realloc(pointer, newSize);
}

void LowLevelAllocator::Free(void* pointer, size_t)
{
    std::free(pointer);
}

void* AllocateSystemZeroed(size_t count, size_t size)
{
    // Dividing cannot wrap as the product could: with size 16, a count of 2^60 is refused. Testing
    // size first avoids dividing by zero.
    if (size != 0 && count > SIZE_MAX / size)
    {
        FatalErrorString("Overflow in memory allocator.");
        return nullptr;
    }
    return std::calloc(count, size);
}

template class NuvroDefaultAllocator<LowLevelAllocator>;
