#pragma once
// Movies the platform's media player decodes (media kinds 0 and 1: its containers and
// remote URLs): an asset whose keys load first, a player item with a BGRA video output,
// and a player whose time is the playback's clock. Each presented frame is the one the
// output shows at the player's time, swizzled to RGBA and uploaded into the target. The
// end of the item calls the reached-end callback; a looping playback then starts over.

#include <functional>
#include <memory>

#include "Modules/Video/VideoPlayback.h"
#include "Runtime/Graphics/Image.h"

namespace AVFoundation
{
class AVURLAsset;
class AVPlayerItem;
class AVPlayerItemVideoOutput;
class AVPlayer;
} // namespace AVFoundation

class VideoPlatformPlayback : public VideoNativePlayback
{
public:
    typedef std::function<double()> HostClock;
    // Opens the request's path at once; GetStatus is 2 ("Cannot read file.") when the
    // platform cannot play it.
    VideoPlatformPlayback(const VideoPlaybackRequest& request, HostClock clock);
    ~VideoPlatformPlayback() override;

    bool IsPlaying() const override { return m_Playing; }
    bool CanSetTime() const override { return true; }
    double GetTime() const override;
    bool CanStep() const override { return true; }
    bool GetLoop() const override { return m_Loop; }
    void SetLoop(bool loop) override { m_Loop = loop; }
    uint32_t GetWidth() const override { return m_Width; }
    uint32_t GetHeight() const override { return m_Height; }
    float GetFrameRate() const override { return m_FrameRate; }
    float GetDuration() const override { return static_cast<float>(m_Duration); }
    uint64_t GetFrameCount() const override;
    int32_t GetPixelFormat() const override { return 0; }
    int32_t GetStatus() const override { return m_Status; }
    bool IsReady() const override { return m_Status == 0; }
    uint16_t GetAudioTrackCount() const override { return 0; }
    core::string GetAudioLanguageCode(uint16_t) const override { return core::string(); }
    uint16_t GetAudioChannelCount(uint16_t) const override { return 0; }
    uint32_t GetAudioSampleRate(uint16_t) const override { return 0; }
    bool SupportsDirectAudio() const override { return false; }
    float GetDirectAudioVolume(uint16_t) const override { return 1.0f; }
    void SetDirectAudioVolume(uint16_t, float) override {}
    bool GetDirectAudioMute(uint16_t) const override { return false; }
    void SetDirectAudioMute(uint16_t, bool) override {}
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void SeekToTime(SeekCallback callback, void* userData, double time) override;
    void SeekToFrame(int64_t frame, SeekCallback callback, void* userData) override;
    void StepForward() override;
    float GetPlaybackRate() const override { return m_Rate; }
    void SetPlaybackRate(float rate) override;
    bool TryGetFrame(Texture* target, int64_t& frameIndex) override;

    // The RGBA pixels of the frame presented last (empty before the first).
    const Image& GetPresentedImage() const { return m_Presented; }

private:
    std::shared_ptr<AVFoundation::AVURLAsset> m_Asset;
    std::shared_ptr<AVFoundation::AVPlayerItem> m_Item;
    std::unique_ptr<AVFoundation::AVPlayerItemVideoOutput> m_Output;
    std::unique_ptr<AVFoundation::AVPlayer> m_Player;
    VideoPlaybackCallbacks m_Callbacks;
    Image m_Presented;
    int32_t m_Status = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    float m_FrameRate = 0.0f;
    double m_Duration = 0.0;
    float m_Rate = 1.0f;
    bool m_Playing = false;
    bool m_Loop = false;
};

// Makes platform playbacks for media kinds 0 and 1 with the host clock given (seconds).
class VideoPlatformPlaybackFactory : public VideoNativePlaybackFactory
{
public:
    explicit VideoPlatformPlaybackFactory(VideoPlatformPlayback::HostClock clock) : m_Clock(std::move(clock)) {}
    bool CanCreate(int32_t kind, bool textureOutput) const override;
    VideoNativePlayback* Create(const VideoPlaybackRequest& request, uint32_t frameQueueCapacity) override;
    void ProcessPlatformEvents() override {}

private:
    VideoPlatformPlayback::HostClock m_Clock;
};
