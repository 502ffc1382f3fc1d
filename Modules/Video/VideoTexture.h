#pragma once
// Textures whose pixels arrive at run time, one frame at a time: BaseVideoTexture keeps
// the frame in a CPU buffer (with one spare row in front of it) and uploads it to the
// device; WebCamTexture shows a camera's picture. Every live video texture is listed with
// the audio module, which updates, pauses and stops them. The shell offers no camera in
// this system, so a camera texture finds no device, plays and never receives a frame.

#include <cstdint>
#include <vector>

#include "Modules/Audio/AudioModule.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/CoreString.h"

class BaseVideoTexture : public Texture, public AudioModuleVideoTexture
{
public:
    typedef Texture Super;
    BaseVideoTexture(MemLabelId label, int creationMode);
    ~BaseVideoTexture() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    size_t GetExtraMemoryBytes() const override { return static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool) override {}
    // The audio module's form, without the flag, stays callable beside the texture's.
    using AudioModuleVideoTexture::UnloadFromGfxDevice;
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference& destination, int blitMode) const override;

    // False, with the overflow error, when the buffer's size does not fit a size_t.
    virtual bool AllocateFrameBuffer(int32_t width, int32_t height);
    virtual void ReleaseFrameBuffer();
    virtual uint32_t* GetFrameBuffer() { return m_FrameBuffer; }
    virtual int32_t GetFrameBufferFormat() const { return 5; }
    virtual void UploadFrame();
    void Update() override = 0;
    virtual void Play() { m_Playing = true; }
    void Pause() override { m_Playing = false; }
    void Stop() override { m_Playing = false; }
    bool IsPlaying() const override { return m_Playing; }
    void ClearUpdatedThisFrame() override { m_UpdatedThisFrame = false; }
    virtual int32_t GetRotationAngle() { return 0; }
    virtual bool IsVerticallyMirrored() { return false; }
    virtual void CreateDeviceTexture();

    bool IsUpdatedThisFrame() const { return m_UpdatedThisFrame; }
    bool UsesFrameBuffer() const { return m_UsesFrameBuffer; }

protected:
    void SetSize(int32_t width, int32_t height);

    uint32_t* m_FrameBuffer = nullptr;
    int32_t m_Width = 16;
    int32_t m_Height = 16;
    bool m_Playing = false;
    bool m_UpdatedThisFrame = false;
    bool m_UsesFrameBuffer = true;
    bool m_Registered = false;

private:
    uint8_t* m_Allocation = nullptr;
};

// A camera as the platform lists it.
struct WebCamDeviceRecord
{
    core::string name;
    core::string depthName;
    uint32_t flags = 0;
    int32_t kind = 0;
};

// The platform's cameras, named apart: a name equal to one already listed (as a name or a
// depth-data name) gets " 1", then " 2" and so on appended until it is free.
std::vector<WebCamDeviceRecord> GetWebCamDevices();
// The platform's enumeration: one call per device. The default lists no device.
struct WebCamPlatformDevice
{
    const char* name;
    bool property0;
    bool property1;
    int32_t kind;
};
typedef std::vector<WebCamPlatformDevice> (*WebCamEnumerator)();
void SetWebCamEnumerator(WebCamEnumerator enumerator);

class WebCamTexture : public BaseVideoTexture
{
public:
    typedef BaseVideoTexture Super;
    WebCamTexture(MemLabelId label, int creationMode) : BaseVideoTexture(label, creationMode) {}
    ~WebCamTexture() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    int32_t GetFrameBufferFormat() const override { return m_DepthCapture ? 15 : 14; }
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    int32_t GetRotationAngle() override;
    bool IsVerticallyMirrored() override;
    void SetAutoFocusPoint(float x, float y);
    // The current frame into a pixel buffer of that format and size (rows of the frame's
    // width, converted); false, with the error, when the camera is not playing or the
    // buffer cannot hold the frame.
    bool CopyCurrentFrame(TextureFormat format, uint8_t* buffer, uint64_t size);
    bool IsCapturing() const { return m_Capturing; }

    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFrameRate = 0.0f;
    bool m_DepthCapture = false;
    float m_AutoFocusX = -1.0f;
    float m_AutoFocusY = -1.0f;
    core::string m_DeviceName;

private:
    // The index of the camera for the device name, -1 (logged) when none matches.
    int32_t FindDevice(bool& depth) const;

    bool m_Capturing = false;
};

void RegisterVideoTextureClasses();
