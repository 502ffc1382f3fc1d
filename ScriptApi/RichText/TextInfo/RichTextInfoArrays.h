#pragma once
// Capacity changes of the text-info record arrays. An array's length is its capacity; the
// parser and layout grow them through these. Block sizing rounds a size up to the next
// power of two up to 1024, and adds 256 beyond, so that a text growing by a few
// characters does not reallocate every time.

#include <algorithm>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
// The block size for a wanted size: the next power of two at or above it up to 1024,
// else the size plus 256.
inline int32_t RichBlockSize(int32_t size)
{
    if (size > 1024)
        return size + 256;
    int32_t block = 1;
    while (block < size)
        block *= 2;
    return block;
}

// The smallest power of two at or above the value (1 for values up to 1).
inline int32_t RichNextPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    while (power < value)
        power *= 2;
    return power;
}

// Reallocates the array to the given length, keeping its leading entries; a null array
// becomes a new one.
template<typename T>
void RichResizeArray(ScriptRuntime::Ref<ScriptRuntime::Array<T>>& array, int32_t length)
{
    ScriptRuntime::Ref<ScriptRuntime::Array<T>> resized = ScriptRuntime::NewArray<T>(std::max(length, 0));
    if (array.Get() != nullptr)
    {
        const int32_t kept = std::min(resized->Length(), array->Length());
        for (int32_t i = 0; i < kept; ++i)
            (*resized)[i] = (*array)[i];
    }
    array = resized;
}

// The array at the block size for the wanted size.
template<typename T>
void RichTextInfoResize(ScriptRuntime::Ref<ScriptRuntime::Array<T>>& array, int32_t size)
{
    RichResizeArray(array, RichBlockSize(size));
}

// The array at the block size, or at exactly the size without blocks; an array that has
// that length already stays as it is.
template<typename T>
void RichTextInfoResize(ScriptRuntime::Ref<ScriptRuntime::Array<T>>& array, int32_t size, bool blockAllocated)
{
    const int32_t length = blockAllocated ? RichBlockSize(size) : size;
    if (array.Get() != nullptr && array->Length() == length)
        return;
    RichResizeArray(array, length);
}
} // namespace RichText
