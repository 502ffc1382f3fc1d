#pragma once
// 32-bit xxHash of cache and table keys (the system's xxHash library).

#include <cstddef>
#include <cstdint>

uint32_t ComputeXXHash32(const void* bytes, size_t length, uint32_t seed);
