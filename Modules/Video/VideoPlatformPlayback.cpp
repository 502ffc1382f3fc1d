#include "Modules/Video/VideoPlatformPlayback.h"

#include <cmath>

#include "Modules/Video/VideoDecodeShader.h"
#include "Modules/Video/VideoMediaLoader.h"
#include "Modules/Video/VideoTextureCache.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
constexpr int32_t kStatusResourceNotAvailable = 8;
constexpr uint32_t kWrapperHideFlags = 61;

Texture2D* WrapperOf(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

// The frame's pixels swizzled from BGRA; a split-alpha frame keeps its left (colour) half
// and takes each pixel's alpha from the green of the same pixel in the right half, as
// the split decode pass does.
void ConvertFrame(const uint8_t* bgra, size_t bytesPerRow, int width, int height, bool splitAlpha, Image& into)
{
    const int outWidth = splitAlpha ? width / 2 : width;
    into.Reformat(outWidth, height, kTexFormatRGBA32, true);
    uint8_t* rgba = into.GetImageData();
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* from = bgra + static_cast<size_t>(y) * bytesPerRow;
        const uint8_t* alpha = from + static_cast<size_t>(outWidth) * 4;
        uint8_t* to = rgba + static_cast<size_t>(y) * static_cast<size_t>(into.GetRowBytes());
        for (int x = 0; x < outWidth; ++x, from += 4, alpha += 4, to += 4)
        {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = splitAlpha ? alpha[1] : from[3];
        }
    }
}
} // namespace

VideoPlatformPlayback::VideoPlatformPlayback(const VideoPlaybackRequest& request, HostClock clock, DecodeAvailableFunction decodeAvailable)
    : m_Loader(new VideoMediaLoader(this, request.splitAlpha, std::move(clock)))
{
    const DecodeAvailableFunction available = decodeAvailable != nullptr ? decodeAvailable : &IsVideoDecodeAvailable;
    if (!available())
        m_Loader->SetStatus(kStatusResourceNotAvailable);
    m_Loader->SetErrorCallback(request.callbacks.error, request.callbacks.userData);
    m_Loader->SetReadyCallback(request.callbacks.ready, request.callbacks.userData);
    m_Loader->SetReachedEndCallback(request.callbacks.reachedEnd, request.callbacks.userData);
    if (m_Loader->GetStatus() != 0)
        return;
    m_OpenedFromFile = request.offset != 0 || request.size != 0;
    if (m_OpenedFromFile)
        m_Loader->OpenWithFile(request.path.c_str(), request.offset, request.size);
    else
        m_Loader->OpenWithURL(request.path.c_str());
}

VideoPlatformPlayback::~VideoPlatformPlayback()
{
    m_Loader->StopOutput();
    ReleaseAudioOutputs();
    m_Loader.reset();
    ReleaseCache();
}

void VideoPlatformPlayback::ReleaseCache()
{
    // The wrapper lets go of the frame's native texture, and the cache goes once the GPU
    // has finished with the frames it still holds.
    if (Texture2D* wrapper = WrapperOf(m_Wrapper))
    {
        if (m_WrapperBoundToCache && HasGfxDevice())
            GetGfxDevice().UnregisterNativeTexture(wrapper->GetTextureID());
        Object::DestroyPersistentAware(wrapper);
    }
    m_Wrapper = 0;
    m_WrapperBoundToCache = false;
    VideoTextureCache::DestroyAfterGPU(m_Cache);
    m_Cache = nullptr;
}

Texture2D* VideoPlatformPlayback::Wrapper(int width, int height)
{
    if (Texture2D* wrapper = WrapperOf(m_Wrapper))
        return wrapper;
    Texture2D* wrapper = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemVideo);
    if (wrapper == nullptr)
        return nullptr;
    wrapper->SetHideFlags(kWrapperHideFlags);
    if (!wrapper->InitializeStorage(width, height, kTexFormatRGBA32, 0u, 1, 1))
    {
        Object::DestroyPersistentAware(wrapper);
        return nullptr;
    }
    wrapper->SetFilterMode(kTexFilterNearest);
    wrapper->SetWrapMode(kTexWrapClamp);
    wrapper->Apply(false, true);
    m_Wrapper = wrapper->GetInstanceID();
    return wrapper;
}

bool VideoPlatformPlayback::Blit(CoreVideo::CVPixelBuffer* buffer, RenderTexture* target, int width, int height)
{
    const int renderer = HasGfxDevice() ? GetGfxDevice().GetRenderer() : 0;
    const bool metal = renderer == kGfxRendererMetal;
    if (m_Cache != nullptr && m_Cache->IsMetal() != metal)
        ReleaseCache();
    if (m_Cache == nullptr)
        m_Cache = CreateVideoTextureCache(renderer);
    if (m_Cache == nullptr)
    {
        // No platform texture cache for this device: the wrapper gets the frame's pixels.
        Texture2D* wrapper = Wrapper(width, height);
        if (wrapper == nullptr || wrapper->GetDataWidth() != width || wrapper->GetDataHeight() != height)
            return false;
        Image whole;
        ConvertFrame(static_cast<const uint8_t*>(CoreVideo::CVPixelBufferGetBaseAddress(buffer)), CoreVideo::CVPixelBufferGetBytesPerRow(buffer), width, height, false,
                     whole);
        return wrapper->UploadImageDirect(whole, 0) && BlitWithVideoDecodePass(GetBlitPass(), wrapper, target, Vector2f(1, 1), Vector2f(0, 0));
    }
    // The cache takes a reference of its own to the buffer, also when it makes nothing.
    CoreVideo::CVPixelBufferRetain(buffer);
    const intptr_t native = m_Cache->CreateTexture(buffer, width, height);
    if (native == 0)
        return false;
    Texture2D* wrapper = Wrapper(width, height);
    bool drawn = false;
    if (wrapper != nullptr)
    {
        // The wrapper keeps its first size and shows each new frame's native texture.
        GfxDevice& device = GetGfxDevice();
        device.UnregisterNativeTexture(wrapper->GetTextureID());
        device.RegisterNativeTexture(wrapper->GetTextureID(), native, kTexDim2D);
        m_WrapperBoundToCache = true;
        wrapper->ApplySettings();
        drawn = BlitWithVideoDecodePass(GetBlitPass(), wrapper, target, Vector2f(1, 1), Vector2f(0, 0));
    }
    m_Cache->ReleaseTexture(native);
    return drawn;
}

bool VideoPlatformPlayback::IsPlaying() const
{
    return m_Loader->IsPlaying();
}

double VideoPlatformPlayback::GetTime() const
{
    return ComputeVideoPlatformClipTime(m_Loader->GetCurrentTime().Seconds(), m_Loader->GetDuration(), m_Loader->GetLoop());
}

bool VideoPlatformPlayback::CanStep() const
{
    return m_Loader->CanStep();
}

bool VideoPlatformPlayback::GetLoop() const
{
    return m_Loader->GetLoop();
}

void VideoPlatformPlayback::SetLoop(bool loop)
{
    m_Loader->SetLoop(loop);
}

uint32_t VideoPlatformPlayback::GetWidth() const
{
    return m_Loader->GetWidth();
}

uint32_t VideoPlatformPlayback::GetHeight() const
{
    return m_Loader->GetHeight();
}

float VideoPlatformPlayback::GetFrameRate() const
{
    return static_cast<float>(m_Loader->GetFrameRate());
}

float VideoPlatformPlayback::GetDuration() const
{
    return static_cast<float>(m_Loader->GetDuration());
}

uint64_t VideoPlatformPlayback::GetFrameCount() const
{
    return ComputeVideoPlatformFrameCount(GetDuration(), GetFrameRate());
}

int32_t VideoPlatformPlayback::GetPixelFormat() const
{
    return m_Loader->GetPixelFormat();
}

int32_t VideoPlatformPlayback::GetStatus() const
{
    return m_Loader->GetStatus();
}

bool VideoPlatformPlayback::IsReady() const
{
    return m_Loader->IsReady();
}

uint16_t VideoPlatformPlayback::GetAudioTrackCount() const
{
    return m_Loader->GetAudioTrackCount();
}

core::string VideoPlatformPlayback::GetAudioLanguageCode(uint16_t track) const
{
    return m_Loader->GetAudioLanguageCode(track);
}

uint16_t VideoPlatformPlayback::GetAudioChannelCount(uint16_t track) const
{
    return m_Loader->GetAudioChannelCount(track);
}

uint32_t VideoPlatformPlayback::GetAudioSampleRate(uint16_t track) const
{
    return m_Loader->GetAudioSampleRate(track);
}

float VideoPlatformPlayback::GetDirectAudioVolume(uint16_t track) const
{
    return m_Loader->GetDirectAudioVolume(track);
}

void VideoPlatformPlayback::SetDirectAudioVolume(uint16_t track, float volume)
{
    m_Loader->SetDirectAudioVolume(track, volume);
}

bool VideoPlatformPlayback::GetDirectAudioMute(uint16_t track) const
{
    return m_Loader->GetDirectAudioMute(track);
}

void VideoPlatformPlayback::SetDirectAudioMute(uint16_t track, bool mute)
{
    m_Loader->SetDirectAudioMute(track, mute);
}

void VideoPlatformPlayback::Update()
{
    VideoPlayback::Update();
    m_Loader->RenderAudio();
    m_Loader->Poll();
    m_Loader->UpdateQueueFlush();
}

void VideoPlatformPlayback::Play()
{
    m_Loader->Play();
}

void VideoPlatformPlayback::Pause()
{
    m_Loader->Pause();
}

void VideoPlatformPlayback::Stop()
{
    m_Loader->Stop();
}

void VideoPlatformPlayback::SeekToTime(SeekCallback callback, void* userData, double time)
{
    const int32_t timescale = m_Loader->GetTimeScale();
    const VideoMediaTime zero = VideoMediaTime::Make(0, timescale);
    m_Loader->SeekTo(VideoMediaTime::FromSeconds(time, timescale), true, callback, userData, zero, zero);
}

void VideoPlatformPlayback::SeekToFrame(int64_t frame, SeekCallback callback, void* userData)
{
    SeekToTime(callback, userData, static_cast<double>(frame) / m_Loader->GetFrameRate());
}

void VideoPlatformPlayback::StepForward()
{
    m_Loader->StepForward();
}

float VideoPlatformPlayback::GetPlaybackRate() const
{
    return m_Loader->GetPlaybackRate();
}

void VideoPlatformPlayback::SetPlaybackRate(float rate)
{
    m_Loader->SetPlaybackRate(rate);
}

int32_t VideoPlatformPlayback::GetBlitPass() const
{
    return m_OpenedFromFile && m_Loader->HasSplitAlpha() ? kVideoDecodeFlipRGBASplitToRGBA : kVideoDecodeFlipRGBAToRGBA;
}

bool VideoPlatformPlayback::TryGetFrame(Texture* target, int64_t& frameIndex)
{
    if (!IsReady())
        return false;
    const VideoMediaTime time = m_Loader->GetCurrentTime();
    CoreVideo::CVPixelBufferRef buffer = m_Loader->CopyPixelBufferForItemTime(time);
    if (buffer == nullptr)
        return false;
    const int width = static_cast<int>(CoreVideo::CVPixelBufferGetWidth(buffer));
    const int height = static_cast<int>(CoreVideo::CVPixelBufferGetHeight(buffer));
    const uint8_t* bgra = static_cast<const uint8_t*>(CoreVideo::CVPixelBufferGetBaseAddress(buffer));
    const size_t bytesPerRow = CoreVideo::CVPixelBufferGetBytesPerRow(buffer);
    const bool splitAlpha = GetBlitPass() == kVideoDecodeFlipRGBASplitToRGBA;
    ConvertFrame(bgra, bytesPerRow, width, height, splitAlpha, m_Presented);
    if (target != nullptr && target->Is<RenderTexture>())
    {
        // The whole frame goes to the wrapper; the decode pass joins a split frame's halves
        // on the way into the target.
        if (!Blit(buffer, static_cast<RenderTexture*>(target), width, height))
        {
            CoreVideo::CVPixelBufferRelease(buffer);
            return false;
        }
    }
    else if (target != nullptr && target->Is<Texture2D>())
        static_cast<Texture2D*>(target)->UploadImageDirect(m_Presented, 0);
    CoreVideo::CVPixelBufferRelease(buffer);
    frameIndex = static_cast<int64_t>(time.Seconds() * m_Loader->GetFrameRate());
    return true;
}

bool VideoPlatformPlaybackFactory::CanCreate(int32_t kind, bool) const
{
    return kind == 0 || kind == 1;
}

void VideoPlatformPlaybackFactory::ProcessPlatformEvents()
{
    NSRunLoop::currentRunLoop().runUntilDate(0.0);
}

VideoNativePlayback* VideoPlatformPlaybackFactory::Create(const VideoPlaybackRequest& request, uint32_t)
{
    return new VideoPlatformPlayback(request, m_Clock);
}
