#pragma once
// Movies the platform's media player decodes (media kinds 0 and 1: its containers and
// remote URLs, and clips stored inside a bundle's file), through the platform media
// loader. The loader opens in stages that its update queue runs from Update, so the
// playback becomes ready some frames after it was made. Each presented frame is the one
// the video output shows at the player's time. The end of the item calls the reached-end
// callback; a looping playback then starts over.

#include <functional>
#include <memory>

#include "Modules/Video/VideoPlayback.h"
#include "Runtime/Graphics/Image.h"

class RenderTexture;
class Texture2D;
class VideoMediaLoader;
class VideoTextureCache;
namespace CoreVideo
{
struct CVPixelBuffer;
}

class VideoPlatformPlayback : public VideoNativePlayback
{
public:
    typedef std::function<double()> HostClock;
    // Whether the decode shader that converts platform frames is there.
    typedef bool (*DecodeAvailableFunction)();

    // Starts opening the request's path (or the clip range inside the file at it): the
    // status is 8 ("Resource not availble.") without the decode shader and nothing opens,
    // 2 ("Cannot read file.") when the file range cannot be read; errors found while
    // opening reach the error callback from Update.
    VideoPlatformPlayback(const VideoPlaybackRequest& request, HostClock clock, DecodeAvailableFunction decodeAvailable = nullptr);
    ~VideoPlatformPlayback() override;

    bool IsPlaying() const override;
    bool CanSetTime() const override { return true; }
    double GetTime() const override;
    bool CanStep() const override;
    bool GetLoop() const override;
    void SetLoop(bool loop) override;
    uint32_t GetWidth() const override;
    uint32_t GetHeight() const override;
    float GetFrameRate() const override;
    float GetDuration() const override;
    uint64_t GetFrameCount() const override;
    int32_t GetPixelFormat() const override;
    int32_t GetStatus() const override;
    bool IsReady() const override;
    uint16_t GetAudioTrackCount() const override;
    core::string GetAudioLanguageCode(uint16_t track) const override;
    uint16_t GetAudioChannelCount(uint16_t track) const override;
    uint32_t GetAudioSampleRate(uint16_t track) const override;
    bool SupportsDirectAudio() const override { return true; }
    float GetDirectAudioVolume(uint16_t track) const override;
    void SetDirectAudioVolume(uint16_t track, float volume) override;
    bool GetDirectAudioMute(uint16_t track) const override;
    void SetDirectAudioMute(uint16_t track, bool mute) override;
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void SeekToTime(SeekCallback callback, void* userData, double time) override;
    void SeekToFrame(int64_t frame, SeekCallback callback, void* userData) override;
    void StepForward() override;
    float GetPlaybackRate() const override;
    void SetPlaybackRate(float rate) override;
    // Delivers the frame new at the player's time: a render texture gets it through the
    // decode shader (colour and alpha halves joined for a split-alpha clip opened from a
    // file), drawn from the frame's texture of the device's platform texture cache (Metal,
    // OpenGL ES) or, on devices without one, from an upload of its pixels; a 2D texture
    // gets the converted pixels.
    bool TryGetFrame(Texture* target, int64_t& frameIndex) override;

    // The RGBA pixels of the frame delivered last, as the decode pass makes them (empty
    // before the first).
    const Image& GetPresentedImage() const { return m_Presented; }
    // The decode pass the frames are drawn with.
    int32_t GetBlitPass() const;
    VideoMediaLoader& GetLoader() { return *m_Loader; }

private:
    // The hidden texture the decode pass draws from, made on the first blit with its size.
    Texture2D* Wrapper(int width, int height);
    // Draws the frame into the target through the cache of the device's renderer (made
    // again when the renderer kind changed); false when the frame could not be drawn.
    // Devices without a platform texture cache draw an upload of the frame instead.
    bool Blit(CoreVideo::CVPixelBuffer* buffer, RenderTexture* target, int width, int height);
    void ReleaseCache();

    std::unique_ptr<VideoMediaLoader> m_Loader;
    bool m_OpenedFromFile = false;
    int32_t m_Wrapper = 0;
    VideoTextureCache* m_Cache = nullptr;
    bool m_WrapperBoundToCache = false;
    Image m_Presented;
};

// Makes platform playbacks for media kinds 0 and 1 with the host clock given (seconds).
class VideoPlatformPlaybackFactory : public VideoNativePlaybackFactory
{
public:
    explicit VideoPlatformPlaybackFactory(VideoPlatformPlayback::HostClock clock) : m_Clock(std::move(clock)) {}
    bool CanCreate(int32_t kind, bool textureOutput) const override;
    VideoNativePlayback* Create(const VideoPlaybackRequest& request, uint32_t frameQueueCapacity) override;
    // Turns the main run loop once without waiting, which delivers the platform's pending
    // notifications to the loaders.
    void ProcessPlatformEvents() override;

private:
    VideoPlatformPlayback::HostClock m_Clock;
};
