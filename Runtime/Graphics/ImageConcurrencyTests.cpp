#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitting.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

// Blits and ASTC decodes from several threads at once, each with its own buffers: the
// first use builds the converter tables and the decoder contexts exactly once. Run alone
// (--gtest_filter=ImageConcurrency.*) it races that first use.
TEST(ImageConcurrency, FirstUseFromSeveralThreads)
{
    const uint8_t constant[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF};
    constexpr int kThreads = 4;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&failures, &constant, t] {
            for (int round = 0; round < 20; ++round)
            {
                std::vector<uint8_t> rgb(8 * 8 * 3, uint8_t(t * 10 + round)), argb(4 * 4 * 4, 0);
                BlitImageData(ImageReference(8, 8, 24, kTexFormatRGB24, rgb.data()), ImageReference(4, 4, 16, kTexFormatARGB32, argb.data()),
                              kImageBlitBilinear);
                failures[size_t(t)] += argb[1] != uint8_t(t * 10 + round) || argb[0] != 255;
                std::vector<uint8_t> decoded(8 * 8 * 4, 0);
                failures[size_t(t)] += !DecompressNativeTextureFormat(50 + (round % 2) * 6, 4, 6, 6, constant, 8, 8, decoded.data());
                failures[size_t(t)] += decoded[0] != 0 || decoded[1] != 255 || decoded[3] != 255;  // R 0, G 1, A 1
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[size_t(t)], 0) << t;
}
