#include "Modules/Video/VideoPlatformPlayback.h"

#include <cmath>

#include "Platform/AVFoundation/AVMedia.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
constexpr int32_t kStatusCannotReadFile = 2;
constexpr int32_t kPlayerTimescale = 90000;
} // namespace

VideoPlatformPlayback::VideoPlatformPlayback(const VideoPlaybackRequest& request, HostClock clock)
    : m_Callbacks(request.callbacks)
{
    // Ranges inside a bundle's file are read through the resource loader, not built here.
    if (request.offset != 0 || request.size != 0)
    {
        m_Status = kStatusCannotReadFile;
        return;
    }
    m_Asset = std::make_shared<AVFoundation::AVURLAsset>(std::string(request.path.c_str()));
    m_Asset->loadValuesAsynchronouslyForKeys({"tracks", "duration", "playable"}, nullptr);
    m_Item = std::make_shared<AVFoundation::AVPlayerItem>(m_Asset);
    const std::vector<AVFoundation::AVAssetTrack> video = m_Asset->tracksWithMediaType(AVFoundation::AVMediaTypeVideo);
    if (m_Item->status() != AVFoundation::AVPlayerItemStatusReadyToPlay || video.empty())
    {
        m_Status = kStatusCannotReadFile;
        return;
    }
    m_Width = static_cast<uint32_t>(video[0].naturalWidth);
    m_Height = static_cast<uint32_t>(video[0].naturalHeight);
    m_FrameRate = video[0].nominalFrameRate;
    m_Duration = AVFoundation::CMTimeGetSeconds(m_Item->duration());
    if (!std::isfinite(m_Duration))
        m_Duration = 0.0;
    m_Output.reset(new AVFoundation::AVPlayerItemVideoOutput(CoreVideo::kCVPixelFormatType_32BGRA));
    m_Item->addOutput(m_Output.get());
    m_Player.reset(new AVFoundation::AVPlayer(m_Item, std::move(clock)));
}

VideoPlatformPlayback::~VideoPlatformPlayback()
{
    ReleaseAudioOutputs();
}

double VideoPlatformPlayback::GetTime() const
{
    return m_Player != nullptr ? AVFoundation::CMTimeGetSeconds(m_Player->currentTime()) : 0.0;
}

uint64_t VideoPlatformPlayback::GetFrameCount() const
{
    if (m_FrameRate <= 0.0f || m_Duration <= 0.0)
        return 0;
    return static_cast<uint64_t>(std::floor(m_Duration * m_FrameRate + 0.5));
}

void VideoPlatformPlayback::Play()
{
    if (m_Player == nullptr)
        return;
    m_Player->setRate(m_Rate);
    m_Playing = true;
}

void VideoPlatformPlayback::Pause()
{
    if (m_Player != nullptr)
        m_Player->pause();
    m_Playing = false;
}

void VideoPlatformPlayback::Stop()
{
    Pause();
    if (m_Player != nullptr)
        m_Player->seekToTime(AVFoundation::CMTimeMake(0, kPlayerTimescale));
}

void VideoPlatformPlayback::SeekToTime(SeekCallback callback, void* userData, double time)
{
    if (m_Player != nullptr && std::isfinite(time))
        m_Player->seekToTime(AVFoundation::CMTimeMakeWithSeconds(time, kPlayerTimescale));
    if (callback != nullptr)
        callback(userData);
}

void VideoPlatformPlayback::SeekToFrame(int64_t frame, SeekCallback callback, void* userData)
{
    // Frame times as a rational of the rate, so frame 90 at 30 is 3 s exactly.
    if (m_Player != nullptr && m_FrameRate > 0.0f)
        m_Player->seekToTime(AVFoundation::CMTimeMakeWithSeconds(static_cast<double>(frame) / static_cast<double>(m_FrameRate), kPlayerTimescale));
    if (callback != nullptr)
        callback(userData);
}

void VideoPlatformPlayback::StepForward()
{
    if (m_Player == nullptr || m_FrameRate <= 0.0f)
        return;
    const int64_t frame = static_cast<int64_t>(std::floor(GetTime() * m_FrameRate + 1e-6)) + 1;
    SeekToFrame(frame, nullptr, nullptr);
}

void VideoPlatformPlayback::SetPlaybackRate(float rate)
{
    if (!std::isfinite(rate))
        return;
    m_Rate = rate;
    if (m_Playing && m_Player != nullptr)
        m_Player->setRate(rate);
}

void VideoPlatformPlayback::Update()
{
    VideoPlayback::Update();
    if (!m_Playing || m_Player == nullptr || m_Duration <= 0.0 || GetTime() < m_Duration)
        return;
    if (m_Loop)
        m_Player->seekToTime(AVFoundation::CMTimeMake(0, kPlayerTimescale));
    else
        Pause();
    if (m_Callbacks.reachedEnd != nullptr)
        m_Callbacks.reachedEnd(m_Callbacks.userData);
}

bool VideoPlatformPlayback::TryGetFrame(Texture* target, int64_t& frameIndex)
{
    if (m_Output == nullptr)
        return false;
    const AVFoundation::CMTime now = m_Player->currentTime();
    if (!m_Output->hasNewPixelBufferForItemTime(now))
        return false;
    AVFoundation::CMTime shown;
    CoreVideo::CVPixelBufferRef buffer = m_Output->copyPixelBufferForItemTime(now, &shown);
    if (buffer == nullptr)
        return false;
    const int width = static_cast<int>(CoreVideo::CVPixelBufferGetWidth(buffer));
    const int height = static_cast<int>(CoreVideo::CVPixelBufferGetHeight(buffer));
    m_Presented.Reformat(width, height, kTexFormatRGBA32, true);
    const uint8_t* bgra = static_cast<const uint8_t*>(CoreVideo::CVPixelBufferGetBaseAddress(buffer));
    const size_t bytesPerRow = CoreVideo::CVPixelBufferGetBytesPerRow(buffer);
    uint8_t* rgba = m_Presented.GetImageData();
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* from = bgra + static_cast<size_t>(y) * bytesPerRow;
        uint8_t* to = rgba + static_cast<size_t>(y) * static_cast<size_t>(m_Presented.GetRowBytes());
        for (int x = 0; x < width; ++x, from += 4, to += 4)
        {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    CoreVideo::CVPixelBufferRelease(buffer);
    if (target != nullptr && target->Is<Texture2D>())
        static_cast<Texture2D*>(target)->UploadImageDirect(m_Presented, 0);
    const double seconds = AVFoundation::CMTimeGetSeconds(shown);
    frameIndex = m_FrameRate > 0.0f ? static_cast<int64_t>(std::floor(seconds * m_FrameRate + 0.5)) : 0;
    return true;
}

bool VideoPlatformPlaybackFactory::CanCreate(int32_t kind, bool) const
{
    return kind == 0 || kind == 1;
}

VideoNativePlayback* VideoPlatformPlaybackFactory::Create(const VideoPlaybackRequest& request, uint32_t)
{
    return new VideoPlatformPlayback(request, m_Clock);
}
