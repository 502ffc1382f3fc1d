#pragma once
// The block fast paths of the converter table (internal to the image code). Each one
// converts a multiple of its block size of pixels and gives exactly what the per-pixel
// converter of its pair gives.

#include <cstdint>

#include "Runtime/Graphics/PixelFormatConverters.h"

struct PixelConverterFastPath
{
    TextureFormat source;
    TextureFormat destination;
    PixelRowFunction convertBlock;
    uint8_t blockPixels;
    uint8_t slackBytes;
};

const PixelConverterFastPath* GetPixelConverterFastPaths(int& count);
