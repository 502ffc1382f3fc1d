/*
 * Loads image bytes into a texture and encodes CPU images as PNG. A load picks a decoder from the
 * first byte, lets it read the size, fits the texture's storage to that size and then decodes
 * straight into the storage, or into a temporary buffer when compression is asked for. If that
 * fails, the texture is rebuilt as the fallback image, and a three-way result tells the public
 * functions whether to upload and what to report. Encoding converts the image if needed, then
 * libpng appends its output to the caller's vector through a callback.
 */
#include "Runtime/Graphics/ImageConversion.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecoder.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// RGBA DXT5 UNorm: loads compress only where the device samples it.
constexpr GraphicsFormat kImageLoadCompressedFormat = 101;

// kFallback and kFailed both reach callers as false; they differ in that a fallback left pixels
// worth uploading, while a failure left nothing to show.
enum class ImageLoadResult
{
    kFailed,
    kFallback,
    kDecoded,
};

// Rows from the first stored (the bottom one) to the last: a red question mark on white.
const char* const kFallbackRows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};

struct FallbackImage
{
    uint8_t pixels[8 * 8 * 3];
    FallbackImage()
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                uint8_t* pixel = pixels + (y * 8 + x) * 3;
                const bool red = kFallbackRows[y][x] == 'R';
                pixel[0] = 255;
                pixel[1] = red ? 0 : 255;
                pixel[2] = red ? 0 : 255;
            }
    }
};

// Gives the decoder a view to write to. Storage of the same size and format is reused, so loading
// a 2 x 2 PNG into a 2 x 2 ARGB32 texture keeps its allocation; otherwise it is rebuilt, with mips
// if the texture had or asked for them. When compressing, the view points into temporary, which
// must outlive it and must not be resized while the view is in use.
bool PrepareTextureForImage(Texture2D& texture, TextureFormat format, int width, int height, bool compress, ImageReference& view,
                            std::vector<uint8_t>& temporary)
{
    const bool mips = (texture.GetCreationFlags() & kTex2DCreateMips) != 0 || texture.HasMipMap();
    const bool sameSize = texture.GetImageDataRecord() != nullptr && texture.GetDataWidth() == width && texture.GetDataHeight() == height;
    if (!sameSize || texture.GetTextureFormat() != format)
    {
        if (!texture.InitializeStorage(width, height, format, (mips ? kTex2DCreateMips : 0u) | kTex2DCreateNoFill, 1))
            return false;
    }
    if (compress)
    {
        // The texture accepted the size, so every side is at most 16384 and the mip chain
        // of 4-byte pixels stays far below the range of the size type.
        const uint64_t size = mips ? CalculateImageMipMapSize(width, height, kTexFormatRGBA32) : CalculateImageSizeForFormat(width, height, kTexFormatRGBA32);
        if (size == 0)
            return false;
        temporary.resize(size_t(size));
        view = ImageReference(width, height, width * 4, kTexFormatRGBA32, temporary.data());
        return true;
    }
    return texture.ExtractImage(view, 0, 0);
}

template<typename Decoder>
bool LoadWithDecoder(Texture2D& texture, const uint8_t* data, size_t size, bool compress, TextureFormat targetFormat, std::vector<uint8_t>& temporary)
{
    Decoder decoder;
    MemoryImageReader reader{data, size};
    decoder.Open(&reader, &MemoryImageReader::Read);
    if (decoder.IsFailed())
        return false;
    ImageReference view;
    if (!PrepareTextureForImage(texture, compress ? kTexFormatDXT5 : targetFormat, decoder.GetWidth(), decoder.GetHeight(), compress, view, temporary))
        return false;
    // The third argument flips the rows: files store the top row first, textures the bottom one.
    decoder.Decode(view.GetImageData(), view.GetRowBytes(), true, view.GetFormat());
    if (decoder.IsFailed())
    {
        // Swapping with an empty vector gives the memory back at once; the half-written pixels are
        // of no use to the fallback that follows.
        std::vector<uint8_t>().swap(temporary);
        return false;
    }
    return true;
}

ImageLoadResult DecodeImage(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable)
{
    // On a device that cannot sample the compressed format the request is dropped, and the load
    // goes on into the decoder's plain format.
    compress = compress && GetGraphicsCaps().IsFormatSupported(kImageLoadCompressedFormat, kUsageSample, 0);
    texture.UnshareImageData();
    std::vector<uint8_t> temporary;
    bool decoded = false;
    if (data != nullptr && size != 0)
    {
        if (data[0] == 0xFF)
            decoded = LoadWithDecoder<JpegDecoder>(texture, data, size, compress, kTexFormatRGB24, temporary);
        else if (data[0] == 0x89)
            decoded = LoadWithDecoder<PngDecoder>(texture, data, size, compress, kTexFormatARGB32, temporary);
    }
    // Also reached for null or empty data and when the decode broke off after some rows, so partly
    // written pixels are replaced as a whole.
    if (!decoded)
    {
        if (!texture.InitializeStorage(8, 8, kTexFormatRGB24, 0, 1))
            return ImageLoadResult::kFailed;
        ImageReference view;
        if (!texture.ExtractImage(view, 0, 0))
            return ImageLoadResult::kFailed;
        const uint8_t* fallback = GetImageLoadFallbackPixels();
        // Row by row, as the view's stride need not equal the 24 bytes (8 * 3) of a fallback row.
        for (int y = 0; y < 8; ++y)
            std::memcpy(view.GetRowPtr(y), fallback + y * 24, 24);
    }
    // The decoded pixels of a compressing load stay in the temporary buffer: there is no
    // compressor to turn them into the texture's data.
    if (IsCompressedImageLoadFormat(texture.GetTextureFormat()))
        return ImageLoadResult::kFailed;
    if (markNonReadable)
        texture.SetIsReadable(false);
    return decoded ? ImageLoadResult::kDecoded : ImageLoadResult::kFallback;
}

// libpng writer callbacks: errors jump back to EncodeImageToPNG, warnings are dropped.
void PngWriteErrorHandler(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWriteWarningHandler(png_structp, png_const_charp) {}
void PngWriteFlush(png_structp) {}

void PngAppend(png_structp png, png_bytep data, size_t length)
{
    std::vector<uint8_t>& output = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    const size_t needed = output.size() + length;
    // Grows by at least half, since libpng hands over its output in many pieces and an exact
    // reserve would reallocate again and again: 5000 bytes needed at capacity 4096 reserve 6144.
    if (needed > output.capacity())
        output.reserve(std::max(needed, output.capacity() + output.capacity() / 2));
    output.insert(output.end(), data, data + length);
}

bool WritePng(const uint8_t* pixels, int width, int height, int rowBytes, int channels, std::vector<uint8_t>& output)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngWriteErrorHandler, &PngWriteWarningHandler);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in a libpng call below returns here a second time with a non-zero value; both
    // structures are then freed, and bytes already appended stay for the caller to cut off.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &output, &PngAppend, &PngWriteFlush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // From the last row up, matching the flip done on loading; the int64_t product keeps the
    // offset of a large image from overflowing int.
    for (int row = height - 1; row >= 0; --row)
        png_write_row(png, pixels + int64_t(row) * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

const uint8_t* GetImageLoadFallbackPixels()
{
    static const FallbackImage image;
    return image.pixels;
}

bool IsCompressedImageLoadFormat(TextureFormat format) { return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5; }

bool DecodeImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable)
{
    return DecodeImage(texture, data, size, compress, markNonReadable) == ImageLoadResult::kDecoded;
}

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable)
{
    const ImageLoadResult result = DecodeImage(texture, data, size, compress, markNonReadable);
    if (result == ImageLoadResult::kFailed)
        return false;
    // The fallback image is uploaded too, so that what the texture shows matches its data.
    texture.Apply(true, markNonReadable);
    return result == ImageLoadResult::kDecoded;
}

bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& output)
{
    if (!image.IsValid() || image.GetImageData() == nullptr)
        return false;
    const bool alpha = HasAlphaTextureFormat(image.GetFormat());
    const TextureFormat pngFormat = alpha ? kTexFormatRGBA32 : kTexFormatRGB24;
    Image converted(kMemTempAlloc);
    const ImageReference* source = &image;
    if (image.GetFormat() != pngFormat)
    {
        converted.Reformat(image.GetWidth(), image.GetHeight(), pngFormat, true);
        BlitImage(converted, image, kImageBlitCopy);
        source = &converted;
    }
    if (source->GetImageData() == nullptr)
        return false;
    if (output.capacity() < 4096)
        output.reserve(4096);
    const size_t before = output.size();
    if (!WritePng(source->GetImageData(), source->GetWidth(), source->GetHeight(), source->GetRowBytes(), alpha ? 4 : 3, output))
    {
        // Cuts off what libpng wrote before the error, so bytes the caller already had in output
        // survive a failure unchanged.
        output.resize(before);
        return false;
    }
    return !output.empty();
}

bool WriteImageToPNGFile(const ImageReference& image, core::string_ref path)
{
    // Encoding to memory first means a failed encode leaves the file at path untouched.
    std::vector<uint8_t> bytes;
    if (!EncodeImageToPNG(image, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
