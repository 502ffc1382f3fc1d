/*
 * Opens an unpack context on the crunched data, sizes one buffer for the kept mip levels of all
 * images, and lets the kit fill it level by level. From the moment the context exists, each way
 * out ends it, and each failure after the allocation also frees the buffer. On success the caller
 * owns the buffer and must free it under the same label.
 */
#include "Runtime/Graphics/CrunchDecompression.h"

#include <algorithm>
#include <vector>

#include "Platform/CrunchKit/CrunchKit.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Indexed by the kit's format number and used only for the row pitch; formats past the end get a
// pitch of 0.
constexpr uint32_t kCrunchBytesPerBlock[13] = {8, 16, 16, 16, 16, 16, 16, 16, 16, 8, 8, 8, 16};

TextureFormat FormatOfCrunchFormat(uint32_t crunchFormat, TextureFormat current)
{
    switch (crunchFormat)
    {
        case 0: return 10;
        case 1: return 11;
        case 2: return 12;
        case 10: return 34;
        case 12: return 47;
        // A format without a mapping leaves the caller's format in place.
        default: return current;
    }
}
}

uint8_t* DecompressCrunchedTexture(const uint8_t* data, uint32_t& size, TextureFormat& format, int mipCount, int width, int height, int imageCount,
                                   MemLabelId label, int firstMip)
{
    CrunchKit& kit = GetCrunchKit();
    CrunchTextureInfo info;
    void* context = nullptr;
    // The context is opened only once the header has been read, so there is nothing to end on this
    // path.
    if (!kit.GetTextureInfo(data, size, info) || (context = kit.BeginUnpack(data, size)) == nullptr)
    {
        ErrorString("Failed getting crunch texture info.");
        return nullptr;
    }
    if (info.userData0 != 1)
    {
        ErrorString("The texture could not be loaded because it has been encoded with an older version of Crunch. This can happen when loading "
                    "AssetBundles containing Crunch-compressed textures built with Nuvro version prior to 2017.3");
        kit.EndUnpack(context);
        return nullptr;
    }
    format = FormatOfCrunchFormat(info.format, format);
    imageCount = std::max(imageCount, 1);
    // At least the last level is kept: with mipCount 3 and firstMip 7, min(2, 7) skips 2 levels
    // and unpacks level 2. The bound of 31 keeps the shifts below defined for a 32-bit int.
    const int skipped = std::clamp(std::min(mipCount - 1, firstMip), 0, 31);
    int w = std::max(width >> skipped, 1), h = std::max(height >> skipped, 1);
    const uint64_t chainSize = CalculateImageMipMapSize(w, h, format);
    const uint64_t total = chainSize * uint64_t(imageCount);
    // The size goes back through a 32-bit parameter, so a larger total cannot be reported and is
    // refused before allocating.
    if (total == 0 || total > UINT32_MAX)
    {
        ErrorString("Failed unpacking crunch mip level.");
        kit.EndUnpack(context);
        return nullptr;
    }
    uint8_t* buffer = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(label, size_t(total), 16));
    const uint32_t bytesPerBlock = info.format < 13 ? kCrunchBytesPerBlock[info.format] : 0;
    std::vector<void*> destinations(static_cast<size_t>(imageCount));
    uint64_t levelOffset = 0;
    for (int level = skipped; level < mipCount; ++level)
    {
        // One call unpacks this level for all images. With a chain size of 1000 and a level offset
        // of 800, images 0, 1 and 2 are written at 800, 1800 and 2800.
        const uint64_t levelSize = CalculateImageSizeForFormat(w, h, format);
        for (int i = 0; i < imageCount; ++i)
            destinations[size_t(i)] = buffer + uint64_t(i) * chainSize + levelOffset;
        // Rows are counted in blocks four texels wide, rounded up: a width of 10 gives 3 blocks,
        // or 24 bytes at 8 bytes per block.
        const uint32_t rowPitch = uint32_t((w + 3) / 4) * bytesPerBlock;
        // The bounds test runs before the kit writes, so a level cannot spill into the next
        // image's chain. The level number passed on counts from the full texture, not from the
        // first kept level.
        if (levelOffset + levelSize > chainSize ||
            !kit.UnpackLevel(context, destinations.data(), uint32_t(imageCount), uint32_t(levelSize), rowPitch, uint32_t(level)))
        {
            NUVRO_FREE(label, buffer);
            ErrorString("Failed unpacking crunch mip level.");
            kit.EndUnpack(context);
            return nullptr;
        }
        levelOffset += levelSize;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    if (!kit.EndUnpack(context))
    {
        NUVRO_FREE(label, buffer);
        ErrorString("Failed crunch end.");
        return nullptr;
    }
    // Set only on success, unlike format, which has already changed if a later step fails.
    size = uint32_t(total);
    return buffer;
}
