// Decodes the input as an image file: the first byte's bit 0 picks the decoder (0 PNG,
// 1 JPEG) and its bits 1-3 the target format from that decoder's list; the rest is the
// file. Images above 512 x 512 pixels are refused by the decoders' pixel cap.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/ImageDecoder.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
template<typename Decoder>
void DecodeInput(const uint8_t* data, size_t size, TextureFormat format, bool flip)
{
    Decoder decoder;
    decoder.SetMaxPixelCount(512 * 512);
    MemoryImageReader reader{data, size};
    decoder.Open(&reader, &MemoryImageReader::Read);
    if (decoder.IsFailed())
        return;
    const int rowBytes = decoder.GetWidth() * 4;
    std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(decoder.GetHeight()));
    decoder.Decode(pixels.data(), rowBytes, flip, format);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const TextureFormat kPngFormats[] = {kTexFormatARGB32, kTexFormatRGBA32, kTexFormatBGRA32, kTexFormatRGB24};
    static const TextureFormat kJpegFormats[] = {kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGR24, kTexFormatBGRA32, kTexFormatAlpha8};
    const int selector = data[0] >> 1;
    const bool flip = (data[0] & 0x10) != 0;
    if ((data[0] & 1) == 0)
        DecodeInput<PngDecoder>(data + 1, size - 1, kPngFormats[selector % 4], flip);
    else
        DecodeInput<JpegDecoder>(data + 1, size - 1, kJpegFormats[selector % 6], flip);
    return 0;
}
