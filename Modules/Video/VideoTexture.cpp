/*
 * Gives video and camera textures their CPU frame buffer, their device texture and their listing
 * with the audio module. Loading a texture lists it; sizing it through AllocateFrameBuffer builds
 * a black buffer when the texture uses one, then creates the device texture from it, and
 * UploadFrame later sends the current buffer to the same texture ID. Camera textures look their
 * device up by name in a list built from a replaceable enumerator. Texture copies reach a camera's
 * frame through a function installed when the classes are registered. The registered flag is
 * shared by loading, cleanup and destruction, so that one listing is matched by one removal.
 */
#include "Modules/Video/VideoTexture.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitting.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

TypeRecord BaseVideoTexture::s_Type;
TypeRecord WebCamTexture::s_Type;

namespace
{
// A power of two has a single bit set, so clearing its lowest bit leaves zero: 64 & 63 is 0, but
// 48 & 47 is 32. The value > 0 test comes first because zero would pass the bit test and the
// smallest int32_t would overflow in value - 1.
bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

std::vector<WebCamPlatformDevice> NoCameras()
{
    return {};
}

// Holds a callable function at all times, since SetWebCamEnumerator turns null into NoCameras;
// GetWebCamDevices therefore calls it unchecked.
WebCamEnumerator s_Enumerator = &NoCameras;

// The buffer's bytes, (height + 1) rows of width pixels; false when they do not fit.
bool FrameBufferBytes(int32_t width, int32_t height, size_t& bytes)
{
    // The largest int32_t is refused because the spare row would take the row count past the
    // int32_t range.
    if (height == std::numeric_limits<int32_t>::max())
    {
        ErrorString("integer overflow in addition");
        return false;
    }
    // Both factors are widened before the arithmetic. Negative sizes would turn into huge values
    // here, so the caller has to reject them first.
    const uint64_t rows = static_cast<uint64_t>(height) + 1;
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 4;
    // Dividing the limit tests the product without forming it, and the zero check protects the
    // division. With a 32-bit size_t, 65536 x 16384 gives rows of 262144 bytes; the limit allows
    // 16383 of them and 16385 are needed, so it is refused.
    if (rowBytes != 0 && rows > std::numeric_limits<size_t>::max() / rowBytes)
    {
        ErrorString("integer overflow in multiplication");
        return false;
    }
    bytes = static_cast<size_t>(rows * rowBytes);
    return true;
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelId label, int creationMode) : Texture(label, creationMode)
{
    // Matches the default 16 x 16 size of the members, which this constructor does not pass
    // through SetSize.
    SetTexelSize(1.0f / 16.0f, 1.0f / 16.0f);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseFrameBuffer();
    // Covers a texture destroyed without CleanupBeforeDestroy; after that call the flag is already
    // false and nothing is removed twice.
    if (m_Registered)
        UnregisterVideoTexture(*this);
}

void BaseVideoTexture::CleanupBeforeDestroy()
{
    if (HasGfxDevice())
        GetGfxDevice().DeleteTexture(GetTextureID());
    if (m_Registered)
    {
        UnregisterVideoTexture(*this);
        m_Registered = false;
    }
    Super::CleanupBeforeDestroy();
}

void BaseVideoTexture::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Loading can happen more than once for one object, and the flag keeps it to a single listing.
    if (!m_Registered)
    {
        RegisterVideoTexture(*this);
        m_Registered = true;
    }
}

// Reads the CPU copy, so it works without a device but gives false for a texture that holds no
// frame buffer.
bool BaseVideoTexture::ExtractImage(ImageReference& destination, int blitMode) const
{
    if (m_FrameBuffer == nullptr)
        return false;
    const ImageReference source(m_Width, m_Height, m_Width * 4, GetFrameBufferFormat(), m_FrameBuffer);
    BlitImageData(source, destination, static_cast<ImageBlitMode>(blitMode));
    return true;
}

void BaseVideoTexture::SetSize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    // A zero side gets a texel size of 1 instead of a division by zero.
    SetTexelSize(width != 0 ? 1.0f / static_cast<float>(width) : 1.0f, height != 0 ? 1.0f / static_cast<float>(height) : 1.0f);
}

bool BaseVideoTexture::AllocateFrameBuffer(int32_t width, int32_t height)
{
    // Missing hardware support is only logged; the allocation still goes ahead.
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && GetGraphicsCaps().npotSupport == 0)
        DebugStringToFile("Warning! Video texture requires non-power-of-two-textures support in hardware.", "", 0, kLogModeWarning | kLogModeDontExtractStacktrace);
    if (width < 0 || height < 0)
    {
        ErrorString("integer overflow in multiplication");
        return false;
    }
    SetSize(width, height);
    if (m_UsesFrameBuffer)
    {
        size_t bytes = 0;
        if (!FrameBufferBytes(width, height, bytes))
            return false;
        // The old buffer goes before the new one is requested, so the two are not held at once,
        // and a failed allocation leaves both pointers null.
        ReleaseFrameBuffer();
        m_Allocation = static_cast<uint8_t*>(NUVRO_MALLOC_NULL(GetMemoryLabel(), bytes, 16));
        if (m_Allocation == nullptr)
        {
            ErrorString(FormatString("Could not allocate a video frame buffer of %zu bytes", bytes).c_str());
            return false;
        }
        // The frame starts one row into the allocation. For 640 x 480 the block is 481 rows of
        // 2560 bytes, 1231360 in all, and m_FrameBuffer points 2560 bytes past its start.
        m_FrameBuffer = reinterpret_cast<uint32_t*>(m_Allocation + static_cast<size_t>(width) * 4);
        // Black has one byte at 255 and three at zero; the format decides whether that is the
        // lowest or the highest byte of the pixel.
        const uint32_t black = GetFrameBufferFormat() == 5 ? 255u : 0xff000000u;
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < pixels; ++i)
            m_FrameBuffer[i] = black;
    }
    CreateDeviceTexture();
    return true;
}

void BaseVideoTexture::ReleaseFrameBuffer()
{
    // The block must be freed through m_Allocation, because m_FrameBuffer points inside it.
    // Clearing both pointers makes a second call harmless.
    if (m_Allocation != nullptr)
        NUVRO_FREE(GetMemoryLabel(), m_Allocation);
    m_Allocation = nullptr;
    m_FrameBuffer = nullptr;
}

void BaseVideoTexture::CreateDeviceTexture()
{
    if (m_UsesFrameBuffer && m_FrameBuffer != nullptr && HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // The texture under this ID is deleted before the upload, since the new frame may have
        // another size; UploadFrame skips this step and reuses the texture.
        device.DeleteTexture(GetTextureID());
        device.UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(m_FrameBuffer), static_cast<size_t>(m_Width) * m_Height * 4, m_Width,
                               m_Height, GetGraphicsFormat(GetFrameBufferFormat(), false), 1, 0);
        AddTextureIDMapping(GetTextureID(), this);
    }
    // The flag and the settings are applied even when nothing was uploaded, as for a texture
    // without a CPU buffer.
    m_UpdatedThisFrame = true;
    ApplySettings();
}

void BaseVideoTexture::UploadFrame()
{
    uint32_t* buffer = GetFrameBuffer();
    if (buffer != nullptr && HasGfxDevice())
        GetGfxDevice().UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(m_Width) * m_Height * 4, m_Width,
                                       m_Height, GetGraphicsFormat(GetFrameBufferFormat(), false), 1, 0);
    // Without a buffer the frame still counts as updated if the texture never meant to use one; a
    // texture that expects a buffer and has none reports no update.
    m_UpdatedThisFrame = buffer != nullptr ? true : !m_UsesFrameBuffer;
}

void SetWebCamEnumerator(WebCamEnumerator enumerator)
{
    s_Enumerator = enumerator != nullptr ? enumerator : &NoCameras;
}

std::vector<WebCamDeviceRecord> GetWebCamDevices()
{
    std::vector<WebCamDeviceRecord> devices;
    for (const WebCamPlatformDevice& device : s_Enumerator())
    {
        WebCamDeviceRecord record;
        record.name = device.name != nullptr ? device.name : "";
        record.flags = (device.property0 ? 1u : 0u) | (device.property1 ? 2u : 0u);
        record.kind = device.kind;
        // A name is taken if an earlier device has it as its name or as its non-empty depth name,
        // because FindDevice searches both.
        auto taken = [&](const core::string& name) {
            for (const WebCamDeviceRecord& other : devices)
                if (other.name == name || (!other.depthName.empty() && other.depthName == name))
                    return true;
            return false;
        };
        // Suffixes accumulate: of three devices called Cam, the second becomes "Cam 1" and the
        // third, finding that taken too, "Cam 1 2".
        for (int suffix = 1; taken(record.name); ++suffix)
            record.name += FormatString(" %d", suffix);
        // Built after the suffix loop, so the depth name carries the device's final name.
        if (device.kind == 3)
            record.depthName = record.name + " DepthData";
        devices.push_back(record);
    }
    return devices;
}

WebCamTexture::~WebCamTexture()
{
    Stop();
}

int32_t WebCamTexture::FindDevice(bool& depth) const
{
    depth = false;
    const std::vector<WebCamDeviceRecord> devices = GetWebCamDevices();
    // No device name means the first camera listed, with its colour picture and not its depth
    // data.
    if (m_DeviceName.empty())
    {
        if (devices.empty())
        {
            ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype).");
            return -1;
        }
        return 0;
    }
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].name == m_DeviceName || (!devices[i].depthName.empty() && devices[i].depthName == m_DeviceName))
        {
            // Tells the caller which of the two names matched; Play stores it, and it switches the
            // frame format between 14 and 15.
            depth = devices[i].depthName == m_DeviceName;
            return static_cast<int32_t>(i);
        }
    ErrorString(FormatString("Cannot find webcam device %s.", m_DeviceName.c_str()).c_str());
    return -1;
}

void WebCamTexture::Play()
{
    if (!m_Capturing)
    {
        m_UsesFrameBuffer = false;
        bool depth = false;
        // The shell starts no capture in this system: a found device still gives no handle.
        if (FindDevice(depth) >= 0)
        {
            m_DepthCapture = depth;
            Stop();
        }
    }
    // Set last because Stop clears it. The texture counts as playing even when no device was
    // found.
    m_Playing = true;
}

void WebCamTexture::Update()
{
    // Frames come only from a running capture.
}

void WebCamTexture::Pause()
{
    m_Playing = false;
}

void WebCamTexture::Stop()
{
    if (m_Capturing)
    {
        m_Capturing = false;
        ReleaseFrameBuffer();
    }
    m_Playing = false;
}

int32_t WebCamTexture::GetRotationAngle()
{
    ErrorStringObject("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0", GetInstanceID());
    return 0;
}

bool WebCamTexture::IsVerticallyMirrored()
{
    ErrorStringObject("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false", GetInstanceID());
    return false;
}

void WebCamTexture::SetAutoFocusPoint(float x, float y)
{
    // One coordinate outside 0 to 1 discards the whole point: (1.2, 0.5) stores -1 for both, the
    // same as the initial state. The bounds themselves are accepted.
    if (x < 0.0f || x > 1.0f || y < 0.0f || y > 1.0f)
    {
        m_AutoFocusX = -1.0f;
        m_AutoFocusY = -1.0f;
        return;
    }
    m_AutoFocusX = x;
    m_AutoFocusY = y;
}

bool WebCamTexture::CopyCurrentFrame(TextureFormat format, uint8_t* buffer, uint64_t size)
{
    if (!IsPlaying())
    {
        ErrorString("Cannot get pixels when webcam is not running");
        return false;
    }
    const int width = GetDataWidth();
    const int height = GetDataHeight();
    const TextureFormat frameFormat = GetFrameBufferFormat();
    const uint64_t destinationRowBytes = uint64_t(width) * uint64_t(std::max(GetBytesFromTextureFormat(format), 0));
    // The size is checked in 64 bits before anything is written: a 16 x 16 frame at 4 bytes a
    // pixel needs 1024 bytes.
    if (uint64_t(height) * destinationRowBytes > size)
    {
        ErrorString("Buffer is too small to get image data");
        return false;
    }
    if (GetFrameBuffer() == nullptr && !AllocateFrameBuffer(width, height))
        return false;
    const ImageReference frame(width, height, width * GetBytesFromTextureFormat(frameFormat), frameFormat, GetFrameBuffer());
    const ImageReference destination(width, height, int(destinationRowBytes), format, buffer);
    BlitImage(destination, frame, kImageBlitCopy);
    return true;
}

namespace
{
CurrentFrameCopy CopyCameraFrame(Texture& source, TextureFormat format, uint8_t* buffer, uint64_t size)
{
    WebCamTexture* camera = dynamic_cast<WebCamTexture*>(&source);
    // Separates a texture that is no camera from a camera whose copy failed, so the caller can
    // tell the two apart.
    if (camera == nullptr)
        return CurrentFrameCopy::kNotAFrameSource;
    return camera->CopyCurrentFrame(format, buffer, size) ? CurrentFrameCopy::kCopied : CurrentFrameCopy::kFailed;
}
} // namespace

void RegisterVideoTextureClasses()
{
    // Texture copies from a camera take its current frame.
    SetCurrentFrameCopier(&CopyCameraFrame);
    // There is no factory for this class because it is abstract: Update is pure virtual.
    RegisterObjectClass({&BaseVideoTexture::s_Type, Texture::GetTypeStatic(), "BaseVideoTexture", "", "Audio", 237, sizeof(BaseVideoTexture), nullptr});
    RegisterObjectClass({&WebCamTexture::s_Type, BaseVideoTexture::GetTypeStatic(), "WebCamTexture", "", "Audio", 158, sizeof(WebCamTexture),
                         &ProduceObjectOfType<WebCamTexture>});
}
