/*
 * Unpacks a simple container: a header of nine 32-bit words, then the levels from the largest
 * down, each with its faces one after another. BeginUnpack checks the header and keeps a pointer
 * to the caller's data, which must stay alive until EndUnpack; UnpackLevel finds a level by adding
 * up the sizes before it.
 */
#include "Platform/CrunchKit/TestCrunchCodec.h"

#include <algorithm>
#include <cstring>

namespace
{
struct TestContext
{
    const uint8_t* data;
    uint32_t size;
    CrunchTextureInfo info;
};

uint32_t Word(const uint8_t* data, int index)
{
    uint32_t value;
    std::memcpy(&value, data + 4 * index, 4);
    return value;
}

// Sizes are in whole 4x4 blocks, rounded up. A 10x6 texture with 8 bytes per block takes 3 * 2 * 8
// = 48 bytes at level 0 and, as 5x3, 2 * 1 * 8 = 16 at level 1.
uint64_t LevelBytes(const CrunchTextureInfo& info, uint32_t level)
{
    const uint64_t w = std::max<uint32_t>(info.width >> level, 1), h = std::max<uint32_t>(info.height >> level, 1);
    return ((w + 3) / 4) * ((h + 3) / 4) * info.bytesPerBlock;
}
}

bool TestCrunchCodec::GetTextureInfo(const void* data, uint32_t size, CrunchTextureInfo& info)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < kHeaderBytes || Word(bytes, 0) != kMagic)
        return false;
    info = CrunchTextureInfo();
    info.width = Word(bytes, 1);
    info.height = Word(bytes, 2);
    info.levels = Word(bytes, 3);
    info.faces = Word(bytes, 4);
    info.bytesPerBlock = Word(bytes, 5);
    info.userData0 = Word(bytes, 6);
    info.userData1 = Word(bytes, 7);
    info.format = Word(bytes, 8);
    // At most 16 levels keeps the shifts by level below 32 bits.
    return info.levels <= 16 && info.faces >= 1 && info.faces <= 6 && (info.bytesPerBlock == 8 || info.bytesPerBlock == 16);
}

void* TestCrunchCodec::BeginUnpack(const void* data, uint32_t size)
{
    CrunchTextureInfo info;
    if (!GetTextureInfo(data, size, info))
        return nullptr;
    ++openContexts;
    return new TestContext{static_cast<const uint8_t*>(data), size, info};
}

bool TestCrunchCodec::UnpackLevel(void* context, void** faceDestinations, uint32_t faceCount, uint32_t destinationSize, uint32_t rowPitch, uint32_t level)
{
    TestContext* c = static_cast<TestContext*>(context);
    if (c == nullptr || level >= c->info.levels || faceCount != c->info.faces)
        return false;
    const uint64_t bytes = LevelBytes(c->info, level);
    const uint64_t pitch = ((std::max<uint32_t>(c->info.width >> level, 1) + 3) / 4) * c->info.bytesPerBlock;
    if (bytes > destinationSize || pitch != rowPitch)
        return false;
    // With six faces of 48 bytes at level 0, level 1 starts at 36 + 288 = 324.
    uint64_t offset = kHeaderBytes;
    for (uint32_t l = 0; l < level; ++l)
        offset += LevelBytes(c->info, l) * c->info.faces;
    for (uint32_t face = 0; face < faceCount; ++face, offset += bytes)
    {
        // The header is not compared with the data's size, so truncated data shows up here, after
        // earlier faces may have been copied.
        if (offset + bytes > c->size)
            return false;
        std::memcpy(faceDestinations[face], c->data + offset, size_t(bytes));
    }
    return true;
}

bool TestCrunchCodec::EndUnpack(void* context)
{
    delete static_cast<TestContext*>(context);
    --openContexts;
    return !failEnd;
}
