// Decodes the input as compressed texture blocks: the first byte picks the source
// format, the next two the size (1 to 64 pixels each way), the fourth the destination
// format; the rest are the blocks, padded with zeros to the size the format needs.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static const TextureFormat kSources[] = {30, 31, 32, 33, 34, 41, 43, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    static const TextureFormat kDestinations[] = {4, 7, 13, 62, 63};
    const TextureFormat source = kSources[data[0] % (sizeof(kSources) / sizeof(kSources[0]))];
    const int width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    const TextureFormat destinationFormat = kDestinations[data[3] % 5];
    std::vector<uint8_t> blocks(data + 4, data + size);
    blocks.resize(size_t(CalculateImageSizeForFormat(width, height, source)) + 64, 0);
    const int alignedWidth = (width + 15) & ~15, alignedHeight = (height + 15) & ~15;
    std::vector<uint8_t> destination(size_t(alignedWidth) * size_t(alignedHeight) * 4);
    DecompressNativeTextureFormat(source, destinationFormat, width, height, blocks.data(), alignedWidth, alignedHeight, destination.data());
    return 0;
}
