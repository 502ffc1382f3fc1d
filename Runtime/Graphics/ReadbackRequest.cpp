/*
 * Copies ranges of GPU buffers and textures into CPU memory without waiting for the result. Init
 * prepares the destination memory and a device record and enters the request in a global list of
 * live ones. A request call then checks its arguments, builds a descriptor, validates it against
 * the resource and passes it to the device; Update polls the record, and Release takes everything
 * down again. Init has to come first, because a request without a record is refused.
 */
#include "Runtime/Graphics/ReadbackRequest.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Head of a doubly linked list threaded through the requests themselves, newest first, so linking
// allocates nothing and unlinking needs no search.
ReadbackRequestData* s_FirstLive = nullptr;
// Destinations up to this size live inside the request. Init and Release must test the same limit,
// or Release would free inline memory or leak a heap block.
constexpr uint64_t kInlineBytes = 64;

// Each level halves the size, but never below 1: 100 is 12 at mip 3 and 1 at mip 10. The clamp
// keeps the shift within 0 to 31, since shifting an int by 32 or more is undefined.
uint32_t MipSize(int size, int mip) { return uint32_t(std::max(size >> std::clamp(mip, 0, 31), 1)); }
}

ReadbackRequestData* ReadbackRequestData::GetFirstLiveRequest() { return s_FirstLive; }

void ReadbackRequestData::Link()
{
    m_Previous = nullptr;
    m_Next = s_FirstLive;
    if (s_FirstLive != nullptr)
        s_FirstLive->m_Previous = this;
    s_FirstLive = this;
    m_Linked = true;
}

void ReadbackRequestData::Unlink()
{
    // Init calls Release, and so this, on requests that were never linked. Without the test, such
    // a request has no predecessor and would overwrite the list head, losing the other live
    // requests.
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_FirstLive = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

void ReadbackRequestData::Init(uint64_t capacity, bool temporary)
{
    // Dropping the old state first lets a request be initialised again without leaking its memory
    // or record, or entering the list twice.
    Release();
    m_Capacity = capacity;
    m_Descriptor = ReadbackDescriptor();
    // Requests may live for several frames, so both choices are ordinary heap labels.
    m_Label = temporary ? kMemGfxThread : kMemGfxDevice;
    // 64 bytes stay inline, and 65 go to the heap with 16-byte alignment.
    m_Destination = capacity <= kInlineBytes ? static_cast<void*>(m_Inline) : NUVRO_MALLOC_ALIGNED(m_Label, size_t(capacity), 16);
    // Without a device the record stays null from Release. The request is still linked, but its
    // status is invalid and it refuses to start a readback.
    if (HasGfxDevice())
        m_Record = GetGfxDevice().CreateAsyncReadbackData();
    Link();
}

void ReadbackRequestData::Release()
{
    if (m_Record != nullptr && HasGfxDevice())
    {
        if (m_Record->status == kReadbackStatusInProgress)
            GetGfxDevice().UpdateAsyncReadbackData(m_Record);
        // The record goes before the destination memory, because the device was given that pointer
        // to write to.
        GetGfxDevice().DeleteAsyncReadbackData(m_Record);
    }
    m_Record = nullptr;
    // The capacity tells heap memory from inline memory, so it may be cleared only after this
    // test. Once everything is reset, a second Release finds nothing to free.
    if (m_Capacity > kInlineBytes && m_Destination != nullptr)
        NUVRO_FREE(m_Label, m_Destination);
    m_Destination = nullptr;
    m_Capacity = 0;
    m_LayerSize = 0;
    m_Descriptor = ReadbackDescriptor();
    Unlink();
}

int32_t ReadbackRequestData::GetStatus() const { return m_Record != nullptr ? m_Record->status : kReadbackStatusInvalid; }

// The flag is ignored. If the device is gone, the last status held in the record is returned
// unchanged.
int32_t ReadbackRequestData::Update(bool)
{
    if (m_Record == nullptr)
        return kReadbackStatusInvalid;
    if (HasGfxDevice())
        GetGfxDevice().UpdateAsyncReadbackData(m_Record);
    return m_Record->status;
}

int32_t ReadbackRequestData::Issue(uint64_t size, uint32_t layers)
{
    // At least one layer is assumed, which avoids dividing by zero. 4096 bytes over 4 layers give
    // 1024 each, while a buffer is a single layer of the full size.
    m_LayerSize = size / std::max<uint32_t>(layers, 1);
    AsyncReadbackRequest request;
    request.x = int32_t(m_Descriptor.x);
    request.y = int32_t(m_Descriptor.y);
    request.z = int32_t(m_Descriptor.z);
    request.width = int32_t(m_Descriptor.width);
    request.height = int32_t(m_Descriptor.height);
    request.depth = int32_t(m_Descriptor.depth);
    request.mipLevel = int32_t(m_Descriptor.mipLevel);
    request.resourceID = m_Descriptor.resourceID;
    request.kind = m_Descriptor.kind;
    request.graphicsFormat = int32_t(m_Descriptor.graphicsFormat);
    request.destination = m_Destination;
    GetGfxDevice().RequestAsyncReadback(m_Record, request);
    return GetStatus();
}

int32_t ReadbackRequestData::RequestBuffer(const ReadbackBufferSource* buffer, uint32_t size, uint32_t offset)
{
    // Clearing first means a refused request leaves an empty descriptor and not the range of the
    // previous one.
    m_Descriptor = ReadbackDescriptor();
    if (CheckBufferReadback(buffer, size, offset) == 0)
        return kReadbackStatusInvalid;
    if (m_Record == nullptr || !HasGfxDevice())
    {
        ErrorString("AsyncGPUReadback - Buffer has been disposed");
        return kReadbackStatusInvalid;
    }
    if (size > m_Capacity)
    {
        ErrorString(FormatString("AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", size, uint32_t(m_Capacity)).c_str());
        return kReadbackStatusInvalid;
    }
    ReadbackDescriptor d;
    d.resourceID = buffer->bufferID;
    d.destination = m_Destination;
    d.kind = kReadbackBuffer;
    // A buffer is described as one row of bytes: x is the byte offset and width the byte count.
    // Reading 48 bytes from offset 16 of a 64-byte buffer ends exactly at the limit and passes.
    d.x = offset;
    d.width = size;
    d.height = d.depth = 1;
    if (!ValidateReadbackDescriptor(d, buffer->count * buffer->stride, 1, 1, 1))
        return kReadbackStatusInvalid;
    // Issue builds the device request from m_Descriptor, so the validated copy must be stored
    // before the call.
    m_Descriptor = d;
    return Issue(size, 1);
}

int32_t ReadbackRequestData::RequestBuffer(const ReadbackBufferSource* buffer)
{
    // A null buffer passes size 0 here, but the check looks at the pointer first and so reports
    // the null buffer, not a range error.
    return RequestBuffer(buffer, buffer != nullptr ? buffer->count * buffer->stride : 0, 0);
}

int32_t ReadbackRequestData::RequestTexture(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, TextureFormat format)
{
    m_Descriptor = ReadbackDescriptor();
    const uint32_t size = CheckTextureReadback(texture, mip, x, width, y, height, z, depth, format);
    // Zero is the failure value, and the check has already logged the reason.
    if (size == 0)
        return kReadbackStatusInvalid;
    if (m_Record == nullptr || !HasGfxDevice())
    {
        ErrorString("AsyncGPUReadback - Buffer has been disposed");
        return kReadbackStatusInvalid;
    }
    const int dimension = texture->GetDimension();
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
    {
        ErrorString(FormatString("AsyncGPUReadback - Invalid texture dimension: %d", dimension).c_str());
        return kReadbackStatusInvalid;
    }
    if (size > m_Capacity)
    {
        ErrorString(FormatString("AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", size, uint32_t(m_Capacity)).c_str());
        return kReadbackStatusInvalid;
    }
    const bool sRGB = GetGfxDeviceServices().getActiveColorSpace() == 1 && texture->GetColorSpace() == 1;
    ReadbackDescriptor d;
    d.resourceID = texture->GetTextureID().m_ID;
    d.destination = m_Destination;
    d.graphicsFormat = uint32_t(GetGraphicsFormat(format, sRGB));
    // This relies on the readback kinds following the order of the texture dimensions, one lower;
    // the range test above keeps other dimensions out.
    d.kind = uint32_t(dimension - 1);
    d.x = uint32_t(x);
    d.y = uint32_t(y);
    d.z = uint32_t(z);
    d.width = uint32_t(width);
    d.height = uint32_t(height);
    d.depth = uint32_t(depth);
    d.mipLevel = uint32_t(mip);
    // This second check logs nothing. It also catches what the first one can't see, such as a
    // requested format that maps to no graphics format or to a compressed one.
    if (!ValidateReadbackDescriptor(d, uint32_t(texture->GetGPUWidth()), uint32_t(texture->GetGPUHeight()), uint32_t(texture->GetImageCount()),
                                    uint32_t(texture->CountMipmaps())))
        return kReadbackStatusInvalid;
    m_Descriptor = d;
    // The depth serves as the layer count, so the layer size is the size of one slice.
    return Issue(size, uint32_t(depth));
}

uint32_t CheckBufferReadback(const ReadbackBufferSource* buffer, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr)
    {
        ErrorString("AsyncGPUReadback - ComputeBuffer is NULL");
        return 0;
    }
    if (buffer->bufferID == 0)
    {
        ErrorString("AsyncGPUReadback - ComputeBufferID is invalid");
        return 0;
    }
    const uint64_t total = uint64_t(buffer->count) * buffer->stride;
    // The sum is made in 64 bits: offset 4294967280 plus size 32 would wrap to 16 in 32 bits and
    // look in range.
    if (size == 0 || total < uint64_t(size) + offset)
    {
        ErrorString(FormatString("AsyncGPUReadback - Out of bounds arguments - src offset:%u dst size:%u src size:%u", offset, size, uint32_t(total)).c_str());
        return 0;
    }
    return size;
}

TextureFormat GetReadbackTextureFormat(const Texture* texture) { return texture != nullptr ? texture->GetReadbackTextureFormat() : 0; }

uint32_t CheckTextureReadback(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, TextureFormat format)
{
    if (texture == nullptr)
    {
        ErrorString("AsyncGPUReadback - Texture is NULL");
        return 0;
    }
    if (!texture->GetTextureID().IsValid())
    {
        ErrorString("AsyncGPUReadback - TextureID is invalid");
        return 0;
    }
    // This looks at the texture's own readback format. The format asked for is screened later, as
    // a graphics format, in ValidateReadbackDescriptor.
    if (IsCompressedTextureFormat(GetReadbackTextureFormat(texture)))
    {
        ErrorString("AsyncGPUReadback - Compressed texture format is not supported");
        return 0;
    }
    if (mip < 0 || mip >= texture->CountMipmaps())
    {
        ErrorString(FormatString("AsyncGPUReadback - Invalid mipIndex: %u", uint32_t(mip)).c_str());
        return 0;
    }
    if (width == 0 || height == 0 || depth == 0)
    {
        ErrorString("AsyncGPUReadback - width, height and depth cannot be 0");
        return 0;
    }
    const uint32_t mipWidth = MipSize(texture->GetGPUWidth(), mip), mipHeight = MipSize(texture->GetGPUHeight(), mip);
    // Only a 3D texture loses depth with each mip: 32 slices are 8 at mip 2, while an array of 32
    // images keeps all 32.
    const uint32_t depthLimit = texture->GetDimension() == kTexDim3D ? MipSize(texture->GetImageCount(), mip) : uint32_t(texture->GetImageCount());
    // Negative values from scripts count as huge ones and fail the bounds test.
    const uint64_t ux = uint32_t(x), uy = uint32_t(y), uz = uint32_t(z), uw = uint32_t(width), uh = uint32_t(height), ud = uint32_t(depth);
    auto outOfBounds = [&] {
        ErrorString(FormatString("AsyncGPUReadback - Out of bounds arguments - src offset:(%u,%u,%u) dst dim:(%u,%u,%u) src dim:(%u,%u,%u)", uint32_t(ux),
                                 uint32_t(uy), uint32_t(uz), uint32_t(uw), uint32_t(uh), uint32_t(ud), mipWidth, mipHeight, depthLimit)
                        .c_str());
        return 0u;
    };
    // The sums need 64 bits: x = -1 with width 1 gives 4294967296 and fails, where a 32-bit sum
    // would wrap to 0 and pass.
    if (ux + uw > mipWidth || uy + uh > mipHeight || uz + ud > depthLimit)
        return outOfBounds();
    // A size beyond 32 bits cannot be described to the device.
    const uint64_t bytes = CalculateImageSizeForFormat(width, height, format) * ud;
    // For example, 1024 slices of 1024 x 1024 texels at 4 bytes take 4294967296 bytes, one more
    // than UINT32_MAX, and are refused.
    if (bytes == 0 || bytes > UINT32_MAX)
        return outOfBounds();
    return uint32_t(bytes);
}

// Answers without logging, so a caller that wants a message must produce it itself.
bool ValidateReadbackDescriptor(const ReadbackDescriptor& d, uint32_t width, uint32_t height, uint32_t depthOrImageCount, uint32_t mipCount)
{
    if (d.resourceID == 0 || d.destination == nullptr)
        return false;
    // Kind 0 and format 0 belong together: a buffer carries no format, and a texture must have
    // one.
    if ((d.kind == 0) != (d.graphicsFormat == 0))
        return false;
    // The range test comes first so that only a value below the format count is converted to the
    // enum and looked up.
    if (d.graphicsFormat != 0 && (d.graphicsFormat >= uint32_t(kGraphicsFormatCount) || IsCompressedFormat(GraphicsFormat(d.graphicsFormat))))
        return false;
    if (d.mipLevel >= mipCount)
        return false;
    const uint64_t limitWidth = std::max<uint32_t>(width >> std::min(d.mipLevel, 31u), 1);
    const uint64_t limitHeight = std::max<uint32_t>(height >> std::min(d.mipLevel, 31u), 1);
    const uint64_t limitDepth = d.kind == kReadbackTexture3D ? std::max<uint32_t>(depthOrImageCount >> std::min(d.mipLevel, 31u), 1) : depthOrImageCount;
    // A range may end exactly on the limit. Zero extents are not tested here, as the argument
    // checks turn them away earlier.
    return uint64_t(d.x) + d.width <= limitWidth && uint64_t(d.y) + d.height <= limitHeight && uint64_t(d.z) + d.depth <= limitDepth;
}
