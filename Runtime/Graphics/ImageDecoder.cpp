/*
 * Decodes PNG and JPEG streams through libpng and libjpeg into rows of a caller's buffer. Open
 * stores the reader and parses the header, after which the size is known; the caller sizes its
 * buffer from it and then calls Decode once. Both libraries pull their input through callbacks
 * that end in the stored reader. Library errors are C jumps, so each library section sets its own
 * jump target, and a failure frees the library state, zeroes the size and makes a later Decode
 * return at once.
 */
#include "Runtime/Graphics/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/Graphics/TextureFormat.h"

void ImageDecoder::Open(void* userData, ReadFunction reader)
{
    m_ReaderUserData = userData;
    m_Reader = reader;
    ReadHeader();
}

void ImageDecoder::SetFailed()
{
    m_Failed = true;
    m_Width = 0;
    m_Height = 0;
}

// Rejects an empty image, a side over the cap and a pixel total over m_MaxPixels: 64 x 64 is 4096
// pixels and fails under a limit of 4032. The sides are checked in 64 bits before the narrowing
// casts, so the stored sizes are positive.
bool ImageDecoder::AcceptSize(uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0 || width > uint64_t(kMaxDecodedImageSide) || height > uint64_t(kMaxDecodedImageSide) || width * height > m_MaxPixels)
    {
        SetFailed();
        return false;
    }
    m_Width = int32_t(width);
    m_Height = int32_t(height);
    return true;
}

// Returns fewer bytes than asked when the data runs out, and 0 from then on; the decoders take a
// short count as the end of input. The zero test keeps memcpy from seeing a null pointer for empty
// data.
uint64_t MemoryImageReader::Read(void* userData, void* destination, uint64_t byteCount)
{
    MemoryImageReader& reader = *static_cast<MemoryImageReader*>(userData);
    const uint64_t count = byteCount < reader.remaining ? byteCount : reader.remaining;
    if (count != 0)
        std::memcpy(destination, reader.next, size_t(count));
    reader.next += count;
    reader.remaining -= count;
    return count;
}

// ---------------------------------------------------------------------------------------
// PNG

namespace
{
// Errors jump back to the decoder without printing; the decoder reports the failure.
void PngErrorHandler(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarningHandler(png_structp, png_const_charp) {}
}  // namespace

PngDecoder::~PngDecoder() { DestroyStructures(); }

void PngDecoder::DestroyStructures()
{
    if (m_Png != nullptr)
        png_destroy_read_struct(&m_Png, m_Info != nullptr ? &m_Info : nullptr, nullptr);
    m_Png = nullptr;
    m_Info = nullptr;
}

// A short read is an error here: fewer bytes than asked make libpng jump to the setjmp of
// whichever of ReadHeader or Decode is running.
void PngDecoder::ReadCallback(png_struct_def* png, uint8_t* destination, size_t byteCount)
{
    PngDecoder& decoder = *static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (decoder.Read(destination, byteCount) != byteCount)
        png_error(png, "Read Error");
}

void PngDecoder::ReadHeader()
{
    m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &PngErrorHandler, &PngWarningHandler);
    if (m_Png != nullptr)
        m_Info = png_create_info_struct(m_Png);
    if (m_Png == nullptr || m_Info == nullptr)
    {
        DestroyStructures();
        SetFailed();
        return;
    }
    if (setjmp(png_jmpbuf(m_Png)) != 0)
    {
        DestroyStructures();
        SetFailed();
        return;
    }
    png_set_read_fn(m_Png, this, &PngDecoder::ReadCallback);
    png_set_user_limits(m_Png, kMaxDecodedImageSide, kMaxDecodedImageSide);
    png_read_info(m_Png, m_Info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(m_Png, m_Info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!AcceptSize(width, height))
        DestroyStructures();
}

void PngDecoder::Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format)
{
    if (m_Failed)
        return;
    if (destination == nullptr || rowBytes <= 0 || (format != kTexFormatBGRA32 && format != kTexFormatARGB32 && format != kTexFormatRGBA32))
    {
        DestroyStructures();
        SetFailed();
        return;
    }
    const int height = m_Height;
    // Built before setjmp, so an error jump does not skip the vector's destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i)
        rows[size_t(i)] = destination + int64_t(rowBytes) * (flip ? height - 1 - i : i);

    // Set again because the target from ReadHeader ended when that function returned.
    if (setjmp(png_jmpbuf(m_Png)) != 0)
    {
        DestroyStructures();
        SetFailed();
        return;
    }
    png_uint_32 width = 0, fileHeight = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(m_Png, m_Info, &width, &fileHeight, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // Looks at the colour type alone. A palette image with tRNS counts as having no alpha here,
    // yet its alpha survives, since libpng adds the filler just to pixels still without alpha
    // after expansion.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (format == kTexFormatBGRA32)
    {
        png_set_bgr(m_Png);
        if (!hasAlpha)
            png_set_add_alpha(m_Png, 0xFF, PNG_FILLER_AFTER);
    }
    else if (format == kTexFormatARGB32)
    {
        if (!hasAlpha)
            png_set_add_alpha(m_Png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(m_Png);
    }
    else if (!hasAlpha)
    {
        png_set_add_alpha(m_Png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_strip_16(m_Png);
    png_set_packing(m_Png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(m_Png);
    // Scales low-depth grey to the full range: 2-bit level 1 becomes 85, level 3 becomes 255.
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand(m_Png);
    if (png_get_valid(m_Png, m_Info, PNG_INFO_tRNS) != 0)
        png_set_expand(m_Png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(m_Png);
    // Applied just for files that carry a gAMA chunk; a file gamma of 0.5 times the 2.0 here gives
    // 1, which leaves values as they are.
    double fileGamma = 0.0;
    if (png_get_gAMA(m_Png, m_Info, &fileGamma) != 0)
        png_set_gamma(m_Png, 2.0, fileGamma);
    const int passes = png_set_interlace_handling(m_Png);
    // Must follow the transformations above: it updates info to the layout they produce, which the
    // next test reads.
    png_read_update_info(m_Png, m_Info);
    // Four 8-bit channels per pixel whatever the source: a row that would not fit the
    // destination's row is refused instead of written past it.
    if (png_get_rowbytes(m_Png, m_Info) > size_t(rowBytes) || png_get_channels(m_Png, m_Info) != 4 || png_get_bit_depth(m_Png, m_Info) != 8)
        png_error(m_Png, "Unexpected decoded row layout");
    // An interlaced file takes 7 passes over the same rows, other files 1.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(m_Png, rows.data(), nullptr, png_uint_32(height));
    png_read_end(m_Png, nullptr);
}

// ---------------------------------------------------------------------------------------
// JPEG

namespace
{
constexpr size_t kJpegBlockSize = 65536;
const JOCTET kJpegEndOfImage[2] = {0xFF, 0xD9};

// The source manager with its reader and block buffer, allocated from the library's
// permanent pool. The buffer has room for the end-of-image marker after a full block.
struct JpegSource
{
    // Must stay the first member: info->src points here and is cast back to JpegSource.
    jpeg_source_mgr manager;
    void* readerUserData;
    ImageDecoder::ReadFunction reader;
    JOCTET buffer[kJpegBlockSize + sizeof(kJpegEndOfImage)];
};

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

// Delivers up to 65536 bytes and closes a short block with FF D9, so a cut file still ends in a
// marker the library understands. With nothing left the block is just those 2 bytes; a file of
// exactly 65536 bytes gets its marker on the next call.
boolean JpegFillInputBuffer(j_decompress_ptr info)
{
    JpegSource& source = *reinterpret_cast<JpegSource*>(info->src);
    uint64_t count = source.reader != nullptr ? source.reader(source.readerUserData, source.buffer, kJpegBlockSize) : 0;
    if (count > kJpegBlockSize)
        count = kJpegBlockSize;
    if (count < kJpegBlockSize)
    {
        std::memcpy(source.buffer + count, kJpegEndOfImage, sizeof(kJpegEndOfImage));
        count += sizeof(kJpegEndOfImage);
    }
    source.manager.next_input_byte = source.buffer;
    source.manager.bytes_in_buffer = size_t(count);
    return TRUE;
}

// May run past the block at hand: skipping 250 with 100 buffered uses up the 100, refills and
// skips 150 more. At the end of input each refill still brings 2 bytes, so the loop ends.
void JpegSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& manager = *info->src;
    size_t remaining = size_t(count);
    while (remaining > manager.bytes_in_buffer)
    {
        remaining -= manager.bytes_in_buffer;
        JpegFillInputBuffer(info);
    }
    manager.next_input_byte += remaining;
    manager.bytes_in_buffer -= remaining;
}
}  // namespace

struct JpegDecoder::State
{
    jpeg_decompress_struct info;
    struct ErrorRecord
    {
        // First member, because JpegErrorExit casts info->err back to the whole record to find the
        // jump buffer.
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    } error;
    // Tells DestroyState whether the library object exists; it stays false if creating it raised
    // the error.
    bool created;
};

namespace
{
// The library's message goes out through its own output routine, then the decoder's
// jump buffer takes over.
void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegDecoder::State::ErrorRecord*>(info->err)->jump, 1);
}
}  // namespace

JpegDecoder::JpegDecoder() = default;
JpegDecoder::~JpegDecoder() { DestroyState(); }

void JpegDecoder::DestroyState()
{
    if (m_State != nullptr && m_State->created)
        jpeg_destroy_decompress(&m_State->info);
    m_State.reset();
}

namespace
{
// The library calls of the header read, under the decoder's jump buffer; false when the
// library raised an error. Nothing here needs destruction, so the jump skips nothing.
bool ReadJpegHeaderGuarded(JpegDecoder::State& state, void* readerUserData, ImageDecoder::ReadFunction reader, int& result)
{
    if (setjmp(state.error.jump) != 0)
        return false;
    jpeg_CreateDecompress(&state.info, JPEG_LIB_VERSION, sizeof(state.info));
    state.created = true;
    JpegSource* source = static_cast<JpegSource*>((*state.info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&state.info), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->manager.init_source = &JpegInitSource;
    source->manager.fill_input_buffer = &JpegFillInputBuffer;
    source->manager.skip_input_data = &JpegSkipInputData;
    source->manager.resync_to_restart = &jpeg_resync_to_restart;
    source->manager.term_source = &JpegTermSource;
    source->readerUserData = readerUserData;
    source->reader = reader;
    state.info.src = &source->manager;
    // The pool memory is not initialized and init_source does nothing, so this first fill sets the
    // input pointer and count before the library reads them.
    JpegFillInputBuffer(&state.info);
    result = jpeg_read_header(&state.info, TRUE);
    return true;
}

// Decompresses every row; false on a library error or a layout that does not fit.
bool DecodeJpegGuarded(JpegDecoder::State& state, J_COLOR_SPACE space, uint8_t* destination, int rowBytes, bool flip, int width, int height,
                       uint64_t expectedRowBytes)
{
    if (setjmp(state.error.jump) != 0)
        return false;
    // Must come after the header read, which sets a default, and before jpeg_start_decompress,
    // which fixes the output layout compared below.
    state.info.out_color_space = space;
    if (!jpeg_start_decompress(&state.info) || state.info.output_height != JDIMENSION(height) || state.info.output_width != JDIMENSION(width) ||
        uint64_t(state.info.output_width) * uint64_t(state.info.output_components) != expectedRowBytes || expectedRowBytes > uint64_t(rowBytes))
        return false;
    while (state.info.output_scanline < state.info.output_height)
    {
        const int row = int(state.info.output_scanline);
        JSAMPROW target = destination + int64_t(rowBytes) * (flip ? height - 1 - row : row);
        // Our source never suspends, so every call delivers a row.
        if (jpeg_read_scanlines(&state.info, &target, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&state.info);
    return true;
}
}  // namespace

void JpegDecoder::ReadHeader()
{
    m_State.reset(new State());
    std::memset(static_cast<void*>(m_State.get()), 0, sizeof(State));
    State& state = *m_State;
    // The error manager has to be in place before the decompressor is created; the default
    // error_exit would end the process, so it is replaced.
    state.info.err = jpeg_std_error(&state.error.manager);
    state.error.manager.error_exit = &JpegErrorExit;
    int result = 0;
    if (!ReadJpegHeaderGuarded(state, m_ReaderUserData, m_Reader, result) || result != JPEG_HEADER_OK || state.info.image_height == 0)
    {
        DestroyState();
        SetFailed();
        return;
    }
    if (!AcceptSize(state.info.image_width, state.info.image_height))
        DestroyState();
}

void JpegDecoder::Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format)
{
    if (m_Failed)
        return;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    switch (format)
    {
        case kTexFormatRGB24: space = JCS_RGB; break;
        case kTexFormatRGBA32: space = JCS_EXT_RGBA; break;
        case kTexFormatARGB32: space = JCS_EXT_ARGB; break;
        case kTexFormatBGR24: space = JCS_EXT_BGR; break;
        case kTexFormatBGRA32: space = JCS_EXT_BGRA; break;
        default: break;
    }
    if (space == JCS_UNKNOWN || destination == nullptr || rowBytes <= 0)
    {
        DestroyState();
        SetFailed();
        return;
    }
    // The length of a packed row: 32 pixels of RGB24 need 96 bytes. A smaller rowBytes makes the
    // decode fail before a row is written.
    const uint64_t expectedRowBytes = uint64_t(m_Width) * uint64_t(GetBytesFromTextureFormat(format));
    const bool decoded = DecodeJpegGuarded(*m_State, space, destination, rowBytes, flip, m_Width, m_Height, expectedRowBytes);
    // Released on success too, so one Open serves one Decode; width and height stay readable.
    DestroyState();
    if (!decoded)
        SetFailed();
}
