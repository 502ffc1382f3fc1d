#pragma once
// Test support: a mesh's stored form (stream form, native byte order) carrying collision
// meshes baked ahead of time, which the mesh's own writer never writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Utilities/dynamic_array.h"

// The written form ends with the two baked arrays (empty: a zero count each), the two
// metrics and the stream data without a path; the arrays' bytes go in with their counts
// and alignment.
inline void WriteMeshWithBakedCollisionBytes(Mesh& mesh, const dynamic_array<uint8_t>& convexBytes, const dynamic_array<uint8_t>& triangleBytes,
                                             dynamic_array<uint8_t>& stored)
{
    constexpr size_t kTail = 2 * sizeof(float) + 3 * sizeof(uint32_t);
    constexpr size_t kEmptyArrays = 2 * sizeof(uint32_t);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBytes(mesh, written, 0);
    ASSERT_GE(written.size(), kTail + kEmptyArrays);
    const size_t arraysAt = written.size() - kTail - kEmptyArrays;
    const uint8_t zeros[kEmptyArrays] = {};
    ASSERT_EQ(0, std::memcmp(written.data() + arraysAt, zeros, kEmptyArrays)) << "the writer leaves the baked arrays empty";
    stored.assign(written.data(), written.data() + arraysAt);
    for (const dynamic_array<uint8_t>* bytes : {&convexBytes, &triangleBytes})
    {
        const uint32_t count = uint32_t(bytes->size());
        const uint8_t* countBytes = reinterpret_cast<const uint8_t*>(&count);
        stored.insert(stored.end(), countBytes, countBytes + sizeof(count));
        stored.insert(stored.end(), bytes->begin(), bytes->end());
        while (stored.size() % 4 != 0)
            stored.push_back(0);
    }
    stored.insert(stored.end(), written.data() + arraysAt + kEmptyArrays, written.data() + written.size());
}
