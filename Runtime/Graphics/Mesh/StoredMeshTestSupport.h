#pragma once
// Test support: a mesh's stored form (stream form, native byte order) carrying collision
// meshes baked ahead of time, or naming a resource file for its vertex bytes, which the
// mesh's own writer never writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// The mesh's stored form (stream form, native byte order) with its vertex bytes taken
// out and named as lying at `offset` of `path` (`size` bytes, the layout's own size when
// negative), as a mesh whose bytes were moved into a resource file is stored; the bytes
// themselves in `vertexBytes`. Empty when the written form has no vertex block.
inline dynamic_array<uint8_t> WriteStreamedMesh(Mesh& mesh, const std::string& path, uint32_t offset, int64_t size, std::vector<uint8_t>& vertexBytes)
{
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBytes(mesh, written, 0);
    const VertexData& data = mesh.GetVertexData();
    const uint32_t byteCount = uint32_t(data.GetDataSize());
    vertexBytes.assign(data.GetData(), data.GetData() + byteCount);
    std::vector<uint8_t> block(4);
    std::memcpy(block.data(), &byteCount, 4);
    block.insert(block.end(), vertexBytes.begin(), vertexBytes.end());
    std::vector<uint8_t> bytes(written.begin(), written.end());
    const auto at = std::search(bytes.begin(), bytes.end(), block.begin(), block.end());
    dynamic_array<uint8_t> result(kMemTempAlloc);
    if (at == bytes.end() || bytes.size() < 12)
        return result;
    // No bytes stored: the count 0 and nothing after it (the block was aligned).
    const size_t start = size_t(at - bytes.begin());
    const size_t removed = (block.size() + 3) & ~size_t(3);
    bytes.erase(bytes.begin() + std::ptrdiff_t(start + 4), bytes.begin() + std::ptrdiff_t(start + removed));
    std::memset(&bytes[start], 0, 4);
    // The stream data at the end, written empty: offset, size, path.
    bytes.resize(bytes.size() - 12);
    const uint32_t fields[] = {offset, size < 0 ? byteCount : uint32_t(size), uint32_t(path.size())};
    for (uint32_t field : fields)
    {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&field);
        bytes.insert(bytes.end(), b, b + 4);
    }
    bytes.insert(bytes.end(), path.begin(), path.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    result.assign(bytes.data(), bytes.data() + bytes.size());
    return result;
}
