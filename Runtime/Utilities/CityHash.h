#pragma once
// CityHash64 of CityHash version 1.1 (unseeded), little-endian, unaligned input allowed.

#include <cstddef>
#include <cstdint>

uint64_t CityHash64(const void* bytes, uint64_t length);
