#include <gtest/gtest.h>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"

// The tests ask for buffers larger than the memory there is: under the address and thread
// checkers too the allocator answers null instead of ending the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace
{
// 2^28 pixels a row over 2^20 rows: a quarter of a pebibyte in one byte a pixel.
constexpr int kUnallocatableWidth = 1 << 28;
constexpr int kUnallocatableHeight = 1 << 20;
} // namespace

// A buffer the system cannot give is reported and leaves the image without data, whichever
// operation asked for it, and the operations on that image do nothing.
TEST(ImageTest, ABufferTheSystemCannotGiveIsReportedAndLeavesNoData)
{
    struct Case
    {
        const char* name;
        void (*make)(Image& image);
    };
    const Case cases[] = {
        {"allocate", [](Image& image) { image.Allocate(kUnallocatableWidth, kUnallocatableHeight, 0, kTexFormatRGBA32); }},
        {"allocate with minimum row bytes", [](Image& image) { image.Allocate(4, kUnallocatableHeight, kUnallocatableWidth, kTexFormatAlpha8); }},
        {"reformat", [](Image& image) {
             image.Allocate(4, 4, 0, kTexFormatRGBA32);
             image.Reformat(kUnallocatableWidth, kUnallocatableHeight, kTexFormatAlpha8, false);
         }},
        {"reformat and convert", [](Image& image) {
             image.Allocate(4, 4, 0, kTexFormatRGBA32);
             image.ReformatAndConvert(kUnallocatableWidth, kUnallocatableHeight, kTexFormatAlpha8, kImageBlitCopy);
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        LogCapture log;
        Image image;
        test.make(image);
        EXPECT_EQ(nullptr, image.GetImageData());
        EXPECT_FALSE(image.IsValid());
        EXPECT_TRUE(log.Contains("Could not allocate an image buffer of "));
        image.ClearImage(ColorRGBA32(1, 2, 3, 4), 3);
        image.FlipImageY();
        Image copy;
        copy.CopyFrom(image, false);
    }
    LogCapture log;
    Image constructed(kUnallocatableWidth, kUnallocatableHeight, kTexFormatAlpha8);
    EXPECT_EQ(nullptr, constructed.GetImageData());
    EXPECT_TRUE(log.Contains("Could not allocate an image buffer of 281474976710672 bytes"));
}
