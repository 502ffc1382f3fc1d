#pragma once
// Triangle strips to separate triangles. Triangle j of a strip s is (s[j], s[j+1],
// s[j+2]); odd triangles swap their first two indices so that all keep the winding of
// the first, and degenerate ones (two equal indices) are skipped without changing which
// triangles count as odd.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

size_t CountStripTriangles16(const uint16_t* indices, size_t count);
size_t CountStripTriangles32(const uint32_t* indices, size_t count);
// The output holds three indices per counted triangle.
void StripToTriangles16(const uint16_t* indices, size_t count, uint32_t* output);
void StripToTriangles32(const uint32_t* indices, size_t count, uint32_t* output);
// Appends after the array's contents.
void AppendStripTriangles16(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& output);
void AppendStripTriangles32(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& output);
