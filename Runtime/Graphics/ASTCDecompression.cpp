// ASTC decoding through the ASTC decoder kit (libastcenc), decompress-only. One kit
// context per block size is made once and shared; a context decodes one image at a
// time, so each has its own lock.

// The packaged kit is a shared library with C entry points.
#define ASTCENC_DYNAMIC_LIBRARY 1
#include <astcenc.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr int kBlockSizes[6] = {4, 5, 6, 8, 10, 12};

struct ASTCContext
{
    std::once_flag created;
    std::mutex lock;
    astcenc_context* context = nullptr;
};

ASTCContext s_Contexts[6];

astcenc_context* GetContext(int slot)
{
    ASTCContext& entry = s_Contexts[slot];
    std::call_once(entry.created, [&entry, slot] {
        astcenc_config config;
        const unsigned side = unsigned(kBlockSizes[slot]);
        if (astcenc_config_init(ASTCENC_PRF_LDR, side, side, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS)
            return;
        if (astcenc_context_alloc(&config, 1, &entry.context) != ASTCENC_SUCCESS)
            entry.context = nullptr;
    });
    return entry.context;
}
}

bool DecodeASTCImage(const uint8_t* source, int width, int height, int blockSize, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    const int* found = std::find(std::begin(kBlockSizes), std::end(kBlockSizes), blockSize);
    if (found == std::end(kBlockSizes) || width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return false;
    const int slot = int(found - kBlockSizes);
    astcenc_context* context = GetContext(slot);
    if (context == nullptr)
        return false;
    const size_t blocks = size_t((width + blockSize - 1) / blockSize) * size_t((height + blockSize - 1) / blockSize);
    std::vector<uint8_t> working(size_t(width) * size_t(height) * 4);
    void* slices[1] = {working.data()};
    astcenc_image image;
    image.dim_x = unsigned(width);
    image.dim_y = unsigned(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_error error;
    {
        std::lock_guard<std::mutex> guard(s_Contexts[slot].lock);
        error = astcenc_decompress_image(context, source, blocks * 16, &image, &identity, 0);
        astcenc_decompress_reset(context);
    }
    if (error != ASTCENC_SUCCESS)
    {
        PrintConsole("ASTCenc: Internal error: File=%s Line=%d\n", __FILE__, __LINE__);
        return false;
    }
    // Rows of the image's width, cut to the destination's: never past a narrower row.
    const size_t rowBytes = size_t(std::min(width, destinationWidth)) * 4;
    const int rows = std::min(height, destinationHeight);
    for (int row = 0; row < rows; ++row)
        std::memcpy(destination + size_t(row) * size_t(destinationWidth) * 4, working.data() + size_t(row) * size_t(width) * 4, rowBytes);
    return true;
}
