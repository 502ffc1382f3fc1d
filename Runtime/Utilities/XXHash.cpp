/*
 * Hashes a byte range by handing it unchanged to XXH32.
 */
#include "Runtime/Utilities/XXHash.h"

#include <xxhash.h>

uint32_t ComputeXXHash32(const void* bytes, size_t length, uint32_t seed)
{
    return XXH32(bytes, length, seed);
}
