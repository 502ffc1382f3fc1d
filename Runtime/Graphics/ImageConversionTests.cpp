/*
 * Checks image loading and PNG encoding with files made in memory by libpng and libjpeg, so the
 * expected pixels are known. Two writers build the fixtures; many tests then load them into a
 * fresh texture and compare its format, size and bytes, and the upload the device last saw. Others
 * drive a decoder directly, where a load through a texture would not reach the target format, row
 * order or size limit under test. Damaged input has to end in the fallback image or, for a
 * shortened JPEG, in the rows that arrived.
 */
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/ImageDecoder.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"

namespace
{
typedef std::vector<uint8_t> ImageBytes;

// PNG files written straight with the library, in layouts the engine's writer never makes.
struct PngFixtureImage
{
    int width, height, bitDepth, colorType;
    ImageBytes rows;          // packed file rows, top first
    ImageBytes palette;       // RGB triples
    ImageBytes transparency;  // tRNS entries (palette alphas)
};

void AppendPngBytes(png_structp png, png_bytep data, size_t length)
{
    ImageBytes& out = *static_cast<ImageBytes*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}
void FlushPngBytes(png_structp) {}

// A libpng error jumps back and yields an empty vector. The row stride is taken from the data, so
// rows must hold height equally long packed rows: two bytes for the 2 x 2 image of 2-bit grey make
// 1 byte a row.
ImageBytes WritePngFixture(const PngFixtureImage& image)
{
    ImageBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &AppendPngBytes, &FlushPngBytes);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<const png_color*>(image.palette.data()), int(image.palette.size() / 3));
    if (!image.transparency.empty())
        png_set_tRNS(png, info, image.transparency.data(), int(image.transparency.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = image.rows.size() / size_t(image.height);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.rows.data() + rowBytes * size_t(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of width x height RGB pixels at quality 95.
ImageBytes WriteJpegFixture(int width, int height, const ImageBytes& rgb)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the buffer and may replace it as it grows; pointer and size are final
    // after jpeg_finish_compress, and the caller frees the memory.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(info.next_scanline) * size_t(width) * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    ImageBytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

// A JPEG whose upper half is red and lower half blue.
ImageBytes RedOverBlueJpeg(int size)
{
    ImageBytes rgb(size_t(size * size * 3));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            uint8_t* p = rgb.data() + (y * size + x) * 3;
            p[0] = y < size / 2 ? 255 : 0;
            p[2] = y < size / 2 ? 0 : 255;
        }
    return WriteJpegFixture(size, size, rgb);
}

// Supplies textures and byte-level checks for the load tests; the size cap is set after the base
// set-up so that it holds in the test body.
class ImageConversionTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GetGraphicsCaps().maxTextureSize = 16384;
    }
    // The default of 2 x 2 ARGB32 differs from the fallback in size and format, so ExpectFallback
    // cannot pass on a texture the load left alone.
    Texture2D* MakeTexture(int width = 2, int height = 2, TextureFormat format = kTexFormatARGB32)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        EXPECT_TRUE(texture->InitializeStorage(width, height, format, 0, 1));
        return texture;
    }
    // Copies the base level alone: size may take in more bytes than width * height * pixel size,
    // which is 16 for 2 x 2 ARGB32.
    static ImageBytes Pixels(const Texture2D& texture)
    {
        uint64_t size = 0;
        const uint8_t* bytes = texture.GetRawTextureBytes(size);
        const uint64_t used = uint64_t(texture.GetDataWidth()) * uint64_t(texture.GetDataHeight()) * uint64_t(GetBytesFromTextureFormat(texture.GetTextureFormat()));
        return ImageBytes(bytes, bytes + std::min(size, used));
    }
    // The size assertion comes before memcmp, which reads 192 bytes. A failed assertion leaves
    // just this helper; the calling test goes on.
    static void ExpectFallback(const Texture2D& texture)
    {
        EXPECT_EQ(texture.GetDataWidth(), 8);
        EXPECT_EQ(texture.GetDataHeight(), 8);
        EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
        const ImageBytes pixels = Pixels(texture);
        ASSERT_EQ(pixels.size(), 192u);
        EXPECT_EQ(0, std::memcmp(pixels.data(), GetImageLoadFallbackPixels(), 192));
    }
};

TEST(ImageLoadFallback, IsARedQuestionMarkOnWhiteStoredBottomRowFirst)
{
    const uint8_t* pixels = GetImageLoadFallbackPixels();
    // Green tells the colours apart: 0 in red, 255 in white, while the red channel is 255 in both.
    const auto isRed = [&](int x, int y) { return pixels[(y * 8 + x) * 3 + 1] == 0; };
    // The dot of the mark is the bottom stored row's middle pair; row 2 is all white.
    EXPECT_TRUE(isRed(3, 0) && isRed(4, 0) && !isRed(2, 0) && !isRed(5, 0));
    for (int x = 0; x < 8; ++x)
        EXPECT_FALSE(isRed(x, 2));
    EXPECT_TRUE(isRed(2, 7) && isRed(5, 7) && !isRed(1, 7) && !isRed(6, 7));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(pixels[i * 3], 255);
}

TEST_F(ImageConversionTest, PngLayoutsLoadAsArgb32BottomRowFirst)
{
    // Each fixture is 2 x 2; expected ARGB32 bytes are listed bottom row first (the
    // file's second row comes first in the texture).
    struct Case
    {
        const char* name;
        PngFixtureImage image;
        ImageBytes expected;
    };
    // In the 2-bit case 0x10 is 00 01 and 0xB0 is 10 11 in the top bits; a level times 85 gives 0,
    // 85, 170 and 255. The 16-bit samples are big-endian, so 1, 0 keeps 1. The palette file's
    // second row is indices 1, 0: entry 1 has alpha 128 and colour 40, 50, 60, entry 0 has alpha
    // 0.
    const Case cases[] = {
        {"rgb gets alpha 255",
         {2, 2, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}},
         {255, 7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6}},
        {"rgba keeps alpha",
         {2, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 40, 4, 5, 6, 50, 7, 8, 9, 60, 10, 11, 12, 70}, {}, {}},
         {60, 7, 8, 9, 70, 10, 11, 12, 40, 1, 2, 3, 50, 4, 5, 6}},
        {"16-bit rgb keeps the high bytes",
         {2, 2, 16, PNG_COLOR_TYPE_RGB, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0}, {}, {}},
         {255, 7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6}},
        {"2-bit grey widens to 8 bits and to rgb",
         // Grey levels 0, 1 / 2, 3, packed high bits first.
         {2, 2, 2, PNG_COLOR_TYPE_GRAY, {0x10, 0xB0}, {}, {}},
         {255, 170, 170, 170, 255, 255, 255, 255, 255, 0, 0, 0, 255, 85, 85, 85}},
        {"palette with tRNS takes alpha from it",
         {2, 2, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 1, 0}, {10, 20, 30, 40, 50, 60}, {0, 128}},
         {128, 40, 50, 60, 0, 10, 20, 30, 0, 10, 20, 30, 128, 40, 50, 60}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ImageBytes file = WritePngFixture(c.image);
        ASSERT_FALSE(file.empty());
        Texture2D* texture = MakeTexture(4, 4, kTexFormatRGB24);
        EXPECT_TRUE(LoadImageIntoTexture(*texture, file.data(), file.size(), false, false));
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
        EXPECT_EQ(Pixels(*texture), c.expected);
        EXPECT_EQ(m_Device.lastWidth, 2);
    }
}

// Calls PngDecoder directly, since a plain PNG load asks for ARGB32. One pixel 1, 2, 3 shows
// channel order and filled-in alpha: BGRA32 gives 3, 2, 1, 255.
TEST_F(ImageConversionTest, PngIntoOtherTargetFormats)
{
    const ImageBytes file = WritePngFixture({1, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3}, {}, {}});
    struct Case
    {
        TextureFormat format;
        ImageBytes expected;
    };
    const Case cases[] = {{kTexFormatRGBA32, {1, 2, 3, 255}}, {kTexFormatBGRA32, {3, 2, 1, 255}}, {kTexFormatARGB32, {255, 1, 2, 3}}};
    for (const Case& c : cases)
    {
        PngDecoder decoder;
        MemoryImageReader reader{file.data(), file.size()};
        decoder.Open(&reader, &MemoryImageReader::Read);
        ImageBytes pixel(4, 0);
        decoder.Decode(pixel.data(), 4, false, c.format);
        EXPECT_FALSE(decoder.IsFailed());
        EXPECT_EQ(pixel, c.expected) << c.format;
    }
    // RGB24 is not among the three formats the decoder takes; the refusal also resets the width,
    // which Open had set to 1.
    PngDecoder refused;
    MemoryImageReader reader{file.data(), file.size()};
    refused.Open(&reader, &MemoryImageReader::Read);
    ImageBytes pixel(4, 0);
    refused.Decode(pixel.data(), 4, false, kTexFormatRGB24);
    EXPECT_TRUE(refused.IsFailed());
    EXPECT_EQ(refused.GetWidth(), 0);
}

TEST_F(ImageConversionTest, UndecodableDataKeepsTheFallbackAndReportsFalse)
{
    ImageBytes png = WritePngFixture({2, 2, 8, PNG_COLOR_TYPE_RGB, ImageBytes(12, 9), {}, {}});
    // A flipped bit in the first chunk's CRC: critical-chunk CRC errors are not ignored.
    ImageBytes badCrc = png;
    // Offset 29 is the first CRC byte: 8 bytes of signature, 8 of chunk length and type, 13 of
    // header data.
    badCrc[8 + 8 + 13] ^= 1;
    // The signature and first chunk take 33 bytes, so 40 leaves 7 of the next chunk's 8-byte
    // length and type; the short read raises the error.
    const ImageBytes truncatedPng(png.begin(), png.begin() + 40);
    struct Case
    {
        const char* name;
        ImageBytes data;
    };
    // The first four fail in different places: no data, an unknown first byte, a signature too
    // short to read, and a JPEG start marker that the source closes with an end marker, leaving a
    // file without an image.
    const Case cases[] = {
        {"empty", {}},
        {"neither marker", {'G', 'I', 'F', '8', '9', 'a'}},
        {"png signature only", {0x89, 'P', 'N', 'G'}},
        {"jpeg marker only", {0xFF, 0xD8}},
        {"png with a bad crc", badCrc},
        {"png cut in its data", truncatedPng},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = MakeTexture();
        EXPECT_FALSE(LoadImageIntoTexture(*texture, c.data.empty() ? nullptr : c.data.data(), c.data.size(), false, false));
        ExpectFallback(*texture);
        // The fallback is what the device shows.
        EXPECT_EQ(m_Device.lastWidth, 8);
    }
}

TEST_F(ImageConversionTest, JpegLoadsAsRgb24AndATruncatedFileDecodesAsFarAsItGoes)
{
    const ImageBytes jpeg = RedOverBlueJpeg(32);
    Texture2D* texture = MakeTexture();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, jpeg.data(), jpeg.size(), false, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    ImageBytes pixels = Pixels(*texture);
    ASSERT_EQ(pixels.size(), 32u * 32u * 3u);
    // Flipped: the file's upper (red) half is the texture's last rows.
    EXPECT_GT(pixels[size_t(31 * 32 * 3)], 240);
    EXPECT_LT(pixels[size_t(31 * 32 * 3) + 2], 16);
    EXPECT_LT(pixels[0], 16);
    EXPECT_GT(pixels[2], 240);

    // The source ends the short block with an end-of-image marker: the rows that arrived
    // decode and the load succeeds.
    // Cut halfway through the entropy-coded data after the start-of-scan marker.
    size_t scan = 0;
    // Finds the first FF DA, so the cut lands in pixel data and the header stays whole.
    for (size_t i = 0; i + 1 < jpeg.size() && scan == 0; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            scan = i;
    ASSERT_NE(scan, 0u);
    const ImageBytes truncated(jpeg.begin(), jpeg.begin() + long(scan + (jpeg.size() - scan) / 2));
    Texture2D* cut = MakeTexture();
    EXPECT_TRUE(LoadImageIntoTexture(*cut, truncated.data(), truncated.size(), false, false));
    EXPECT_EQ(cut->GetDataWidth(), 32);
    pixels = Pixels(*cut);
    const uint8_t* topRow = pixels.data() + size_t(31 * 32 * 3);
    // The rows are stored top first, so red rows arrive before the cut; the margin of 64 is looser
    // than the limits for the whole file.
    EXPECT_GT(topRow[0], topRow[2] + 64);
}

TEST_F(ImageConversionTest, JpegSourceAppendsTheEndMarkerToAShortBlock)
{
    // A reader that delivers the whole file, then nothing: the decoder still finishes,
    // since every refill after the end carries FF D9.
    const ImageBytes jpeg = RedOverBlueJpeg(16);
    // Drops the file's own FF D9, which the assertions below confirm was there. The file is far
    // shorter than a 65536-byte block, so the first fill already adds a replacement.
    const ImageBytes withoutEnd(jpeg.begin(), jpeg.end() - 2);
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    JpegDecoder decoder;
    MemoryImageReader reader{withoutEnd.data(), withoutEnd.size()};
    decoder.Open(&reader, &MemoryImageReader::Read);
    ASSERT_FALSE(decoder.IsFailed());
    ImageBytes pixels(16 * 16 * 4);
    decoder.Decode(pixels.data(), 16 * 4, false, kTexFormatRGBA32);
    EXPECT_FALSE(decoder.IsFailed());
    // Without flip the first pixel is the file's top left one, which is red; the library writes
    // 255 for the alpha the file lacks.
    EXPECT_GT(pixels[0], 240);
    EXPECT_EQ(pixels[3], 255);
}

TEST_F(ImageConversionTest, HeaderSizesBeyondTheCapFail)
{
    const ImageBytes png = WritePngFixture({64, 64, 8, PNG_COLOR_TYPE_GRAY, ImageBytes(64 * 64, 7), {}, {}});
    PngDecoder decoder;
    // The limit must be set before Open, which already judges the header: 64 * 64 is 4096, above
    // 4032.
    decoder.SetMaxPixelCount(64 * 63);
    MemoryImageReader reader{png.data(), png.size()};
    decoder.Open(&reader, &MemoryImageReader::Read);
    EXPECT_TRUE(decoder.IsFailed());
    EXPECT_EQ(decoder.GetWidth(), 0);

    // A header claiming 20000 x 1: the side cap refuses it before any buffer is sized.
    ImageBytes wide = png;
    // 0x4E20 is 20000. Bytes 16 to 19 hold the big-endian width, after the 8-byte signature and
    // the chunk's length and type.
    const uint8_t width[4] = {0, 0, 0x4E, 0x20};
    std::memcpy(wide.data() + 16, width, 4);
    // The CRC covers the 4 type bytes and 13 data bytes from offset 12 and is stored big-endian at
    // 29. Without a matching one the file would fail for its CRC and say nothing about the size.
    const uLong crc = crc32(crc32(0, nullptr, 0), wide.data() + 12, 17);
    const uint8_t crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    std::memcpy(wide.data() + 29, crcBytes, 4);
    PngDecoder wideDecoder;
    MemoryImageReader wideReader{wide.data(), wide.size()};
    wideDecoder.Open(&wideReader, &MemoryImageReader::Read);
    EXPECT_TRUE(wideDecoder.IsFailed());
}

TEST_F(ImageConversionTest, ReloadingTheSameSizeAndFormatKeepsTheAllocation)
{
    const ImageBytes png = WritePngFixture({2, 2, 8, PNG_COLOR_TYPE_RGB, ImageBytes(12, 9), {}, {}});
    Texture2D* texture = MakeTexture(2, 2, kTexFormatARGB32);
    // Pointers to the record and to its bytes are kept: equal values after the load show that the
    // storage was reused, not rebuilt.
    const SharedTextureData* before = texture->GetImageDataRecord();
    const uint8_t* bytes = before->GetData();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, false));
    EXPECT_EQ(texture->GetImageDataRecord(), before);
    EXPECT_EQ(texture->GetImageDataRecord()->GetData(), bytes);
    EXPECT_TRUE(texture->GetIsReadable());

    // Comes last, because it gives up the CPU copy that the checks above read.
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, true));
    EXPECT_FALSE(texture->GetIsReadable());
}

TEST_F(ImageConversionTest, CompressingLoadsReportFalseWithoutACompressor)
{
    const ImageBytes png = WritePngFixture({4, 4, 8, PNG_COLOR_TYPE_RGB, ImageBytes(48, 9), {}, {}});
    // Without device support for DXT5 the load decodes as usual.
    Texture2D* plain = MakeTexture(4, 4, kTexFormatDXT5);
    EXPECT_TRUE(IsCompressedImageLoadFormat(plain->GetTextureFormat()));
    EXPECT_TRUE(LoadImageIntoTexture(*plain, png.data(), png.size(), true, false));
    EXPECT_EQ(plain->GetTextureFormat(), kTexFormatARGB32);

    // Sets the sample bit for format 101, the one the loader queries, so that compress now takes
    // effect.
    GetGraphicsCaps().formatUsage[101] |= 1u << kUsageSample;
    Texture2D* compressed = MakeTexture(4, 4, kTexFormatDXT1);
    EXPECT_FALSE(LoadImageIntoTexture(*compressed, png.data(), png.size(), true, false));
    EXPECT_EQ(compressed->GetTextureFormat(), kTexFormatDXT5);
}

TEST_F(ImageConversionTest, EncoderPicksTheColourTypeAndWritesTopDown)
{
    struct Case
    {
        TextureFormat format;
        int colorType;
    };
    // Alpha in the format decides the type: ARGB32 and Alpha8 become RGBA, RGB565 becomes RGB.
    const Case cases[] = {{kTexFormatRGB24, 2}, {kTexFormatRGBA32, 6}, {kTexFormatARGB32, 6}, {kTexFormatRGB565, 2}, {kTexFormatAlpha8, 6}};
    for (const Case& c : cases)
    {
        Image image(2, 2, c.format);
        image.ClearImage(ColorRGBA32(255, 0, 0, 255), 3);
        // The bottom row (row 0) is white.
        std::memset(image.GetRowPtr(0), 0xFF, size_t(image.GetRowBytes()));
        ImageBytes png;
        ASSERT_TRUE(EncodeImageToPNG(image, png)) << c.format;
        // Offsets 24 and 25 hold bit depth and colour type: 16 bytes precede the header data, then
        // 4 of width and 4 of height.
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[24], 8) << c.format;
        EXPECT_EQ(png[25], c.colorType) << c.format;
        if (c.format == kTexFormatAlpha8)
            continue;
        // Read back through the simplified reader: its first row is the image's last.
        png_image read;
        std::memset(&read, 0, sizeof(read));
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
        read.format = PNG_FORMAT_RGBA;
        ImageBytes rgba(PNG_IMAGE_SIZE(read));
        ASSERT_TRUE(png_image_finish_read(&read, nullptr, rgba.data(), 0, nullptr));
        EXPECT_EQ(rgba[0], 255);
        EXPECT_EQ(rgba[1], 0) << c.format;
        // Index 8 starts the second file row (2 pixels of 4 bytes); green is 255 there because
        // that row is white.
        EXPECT_EQ(rgba[8], 255);
        EXPECT_EQ(rgba[9], 255) << c.format;
    }
    ImageBytes untouched;
    EXPECT_FALSE(EncodeImageToPNG(ImageReference(), untouched));
    EXPECT_TRUE(untouched.empty());
}

// The writer reverses the rows and the decoder's flip reverses them again, so the two cancel out.
// Pixel (2, 1) is 21, 102, 201, 105, and the values differ by channel and position, so a swap
// would show.
TEST_F(ImageConversionTest, EncodedImagesLoadBackUnchanged)
{
    Image image(3, 2, kTexFormatRGBA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            uint8_t* p = image.GetRowPtr(y) + x * 4;
            p[0] = uint8_t(10 * x + y);
            p[1] = uint8_t(100 + x);
            p[2] = uint8_t(200 + y);
            p[3] = uint8_t(50 * x + 5);
        }
    ImageBytes png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    PngDecoder decoder;
    MemoryImageReader reader{png.data(), png.size()};
    decoder.Open(&reader, &MemoryImageReader::Read);
    ImageBytes pixels(3 * 2 * 4);
    decoder.Decode(pixels.data(), 12, true, kTexFormatRGBA32);
    ASSERT_FALSE(decoder.IsFailed());
    // The comparison spans 24 bytes in one go, so it relies on image rows packed at 12 bytes.
    EXPECT_EQ(0, std::memcmp(pixels.data(), image.GetImageData(), pixels.size()));
}
}  // namespace
