#pragma once
// Loading an object's cache lines ahead of a walk that reads or writes it.

#include <cstddef>

// Asks for the cache lines of `object`, for reading or (kForWrite) for writing. An object that
// may start inside a line, or whose size is not whole lines, reaches into one line more: its
// last byte is fetched too. Stepped by offset, so no pointer is formed past the object.
template<bool kForWrite, typename T>
inline void FetchLinesOf(const T* object)
{
    constexpr size_t kLine = 64;
    const char* bytes = reinterpret_cast<const char*>(object);
    for (size_t offset = 0; offset < sizeof(T); offset += kLine)
        __builtin_prefetch(bytes + offset, kForWrite ? 1 : 0);
    if constexpr (alignof(T) % kLine != 0 || sizeof(T) % kLine != 0)
        __builtin_prefetch(bytes + sizeof(T) - 1, kForWrite ? 1 : 0);
}
