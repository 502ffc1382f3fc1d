/*
 * Turns one platform's part of a shader's compressed data into a readable blob and finds single
 * programs inside it. FindShaderBlobPlatform picks the index for the running renderer,
 * DecompressShaderBlob decodes that part, and GetProgramBlobEntry then cuts byte ranges out of the
 * result. Lengths and offsets come from stored data, so they are checked in 64 bits before a
 * pointer is made from them.
 */
#include "Runtime/Shaders/Asset/ShaderProgramBlob.h"

#include "Runtime/Archive/Decompressor.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by renderer id: 8 gives 5, while 2 and 18 share 4. A 21 equals
// kNoShaderCompilerPlatform.
const uint32_t kPlatformForRenderer[24] = {21, 21, 4, 21, 21, 21, 21, 21, 5, 21, 21, 9, 21, 11, 12, 21, 14, 15, 4, 21, 21, 18, 19, 20};

uint32_t LoadWord(const uint8_t* bytes)
{
    // Built byte by byte, so the position needs no alignment and the host's byte order does not
    // matter.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
} // namespace

uint32_t ShaderCompilerPlatformForRenderer(int renderer)
{
    if (renderer < 0 || renderer >= int(sizeof(kPlatformForRenderer) / sizeof(kPlatformForRenderer[0])))
        return kNoShaderCompilerPlatform;
    return kPlatformForRenderer[renderer];
}

uint32_t FindShaderBlobPlatform(const dynamic_array<uint32_t>& platforms, int renderer)
{
    if (renderer == kGfxRendererNull)
        return 0;
    const uint32_t platform = ShaderCompilerPlatformForRenderer(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
    {
        if (platforms[i] == platform)
            return uint32_t(i);
    }
    ErrorString(FormatString("Desired shader compiler platform %u is not available in shader blob", platform).c_str());
    return 0;
}

bool DecompressShaderBlob(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob, dynamic_array<uint8_t>& programBlob,
                          uint32_t decompressedLength, uint32_t compressedLength, uint32_t offset)
{
    // Leaves programBlob as it was, unlike the failures below, which clear it; callers must go by
    // the return value.
    if (compressedLength == 0 || decompressedLength == 0 || offset >= compressedBlob.size())
        return false;
    // In 32 bits, offset 16 plus length 0xFFFFFFFF would wrap to 15 and pass.
    if (uint64_t(offset) + compressedLength > compressedBlob.size())
    {
        ErrorString("Shader program data lies outside the shader's compressed data");
        programBlob.clear();
        return false;
    }
    // An LZ4 block expands at most about 255 times; a larger stated length is a damaged
    // field, not a reason to allocate it.
    if (decompressedLength > kLz4MaxBlockLength || compressedLength > kLz4MaxBlockLength || decompressedLength > uint64_t(compressedLength) * 255 + 16)
    {
        ErrorString("Shader program data is too large to decompress");
        programBlob.clear();
        return false;
    }
    programBlob.resize_uninitialized(decompressedLength);
    size_t sourceLength = compressedLength;
    size_t producedLength = decompressedLength;
    const bool decoded = decompressor.DecompressMemory(compressedBlob.data() + offset, &sourceLength, programBlob.data(), &producedLength);
    // A short decode would leave uninitialized bytes at the end, so the produced length must match
    // exactly.
    if (!decoded || producedLength != decompressedLength)
    {
        ErrorString("Failed to decompress shader program data");
        programBlob.clear();
        return false;
    }
    return true;
}

bool GetProgramBlobEntry(const dynamic_array<uint8_t>& programBlob, uint32_t index, const uint8_t** entry, uint32_t* length)
{
    *entry = nullptr;
    *length = 0;
    const size_t size = programBlob.size();
    if (size < 4)
        return false;
    const uint32_t count = LoadWord(programBlob.data());
    if (index >= count)
        return false;
    // Index 2 has its pair at bytes 20 to 27, after the count and two pairs.
    const uint64_t tablePosition = 4 + uint64_t(index) * 8;
    if (tablePosition + 8 > size)
        return false;
    const uint32_t offset = LoadWord(programBlob.data() + tablePosition);
    const uint32_t entryLength = LoadWord(programBlob.data() + tablePosition + 4);
    // An entry may end exactly at the blob's end. The returned pointer borrows from programBlob
    // and lasts only until that array is resized or cleared.
    if (uint64_t(offset) + entryLength > size)
        return false;
    *entry = programBlob.data() + offset;
    *length = entryLength;
    return true;
}
