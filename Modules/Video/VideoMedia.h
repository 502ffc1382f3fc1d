/*
 * Declares how a video source describes itself and how it is opened, decoded, positioned and
 * cancelled. Attributes travel both ways: a caller fills a set as the request for an open, and an
 * opened media hands a set back from GetAttributes. Each way of opening a clip ends in OpenRange
 * by default, and DecodeNextFrame ends in DecodeFrameRGBA, so a decoder overrides those two and
 * inherits the convenience calls. Optional abilities such as planar frames, skipping and texture
 * output have defaults that decline. The timing averages and the cancel flag are atomic because
 * jobs and the main thread share them.
 */
#pragma once
// The media interfaces every video source shares: MediaAttributes (size, rate, frame
// count, output mode and audio tracks of a media, also used as the request a playback
// opens with), VideoMedia (frames, audio and positioning) and VideoClipMedia (a media
// opened from a clip's file range and decoded by jobs).

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class ImageReference;
class Texture;

enum VideoMediaKind : int32_t
{
    kVideoMediaKindUnknown = 6,
    kVideoMediaKindWebM = 4,
};

// The latest time a clip that does not loop reports: just before its duration.
inline constexpr double kVideoLatestBeforeEnd = 2.220446049250313e-16;

enum VideoOutputMode : int32_t
{
    kVideoOutputPlain = 0,
    kVideoOutputWithAlpha = 1,
    kVideoOutputTexture = 2,
    kVideoOutputSplitAlpha = 3,
};

// Abstract so that code can pass a description around without knowing the media type. Copies of
// unknown type are made with Clone, which takes the memory label for the new object.
class MediaAttributes
{
public:
    virtual ~MediaAttributes() = default;
    virtual void CopyFrom(const MediaAttributes& other);
    virtual MediaAttributes* Clone(MemLabelId label) const = 0;
    virtual int32_t GetReserved0() const = 0;
    virtual void SetReserved0(int32_t value) = 0;
    virtual void GetSize(uint32_t& width, uint32_t& height) const = 0;
    virtual void SetSize(uint32_t width, uint32_t height) = 0;
    virtual void GetVisibleRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const = 0;
    virtual void SetVisibleRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void GetPixelAspectRatio(uint32_t& numerator, uint32_t& denominator) const = 0;
    virtual void SetPixelAspectRatio(uint32_t numerator, uint32_t denominator) = 0;
    virtual float GetFrameRate() const = 0;
    virtual void SetFrameRate(float rate) = 0;
    // The kind has no setter: it belongs to the concrete type, so setting fields one by one cannot
    // carry it over to another object.
    virtual int32_t GetMediaKind() const { return kVideoMediaKindUnknown; }
    virtual int32_t GetReserved1() const = 0;
    virtual void SetReserved1(int32_t value) = 0;
    virtual uint64_t GetFrameCount() const = 0;
    virtual void SetFrameCount(uint64_t count) = 0;
    virtual int32_t GetOutputMode() const = 0;
    virtual void SetOutputMode(int32_t mode) = 0;
    virtual void SetSplitAlpha(int32_t splitAlpha) = 0;
    virtual int32_t GetSplitAlpha() const = 0;
    virtual int32_t GetReserved2() const = 0;
    virtual void SetReserved2(int32_t value) = 0;
    virtual int32_t GetReserved3() const = 0;
    virtual void SetReserved3(int32_t value) = 0;
    virtual void SetAudioTrackCount(uint16_t count) = 0;
    virtual uint16_t GetAudioTrackCount() const = 0;
    virtual void SetAudioChannelCount(uint16_t track, int32_t channels) = 0;
    virtual int32_t GetAudioChannelCount(uint16_t track) const = 0;
    virtual void SetAudioSampleRate(uint16_t track, int32_t rate) = 0;
    virtual int32_t GetAudioSampleRate(uint16_t track) const = 0;
    virtual void SetAudioLanguage(uint16_t track, const core::string& language) = 0;
    virtual core::string GetAudioLanguage(uint16_t track) const = 0;
};

// Plain storage behind the interface. The reserved values are kept and returned untouched; nothing
// in this class acts on them.
class SimpleMediaAttributes : public MediaAttributes
{
public:
    MediaAttributes* Clone(MemLabelId label) const override;
    int32_t GetReserved0() const override { return m_Reserved0; }
    void SetReserved0(int32_t value) override { m_Reserved0 = value; }
    void GetSize(uint32_t& width, uint32_t& height) const override;
    // Also makes the visible rectangle the whole picture.
    void SetSize(uint32_t width, uint32_t height) override;
    void GetVisibleRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override;
    void SetVisibleRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetPixelAspectRatio(uint32_t& numerator, uint32_t& denominator) const override;
    void SetPixelAspectRatio(uint32_t numerator, uint32_t denominator) override;
    // Held as a double but set and returned as a float, so it carries no more than float
    // precision: 29.97 comes back as the nearest float.
    float GetFrameRate() const override { return static_cast<float>(m_FrameRate); }
    void SetFrameRate(float rate) override { m_FrameRate = rate; }
    int32_t GetReserved1() const override { return m_Reserved1; }
    void SetReserved1(int32_t value) override { m_Reserved1 = value; }
    uint64_t GetFrameCount() const override { return m_FrameCount; }
    void SetFrameCount(uint64_t count) override { m_FrameCount = count; }
    int32_t GetOutputMode() const override { return m_OutputMode; }
    void SetOutputMode(int32_t mode) override { m_OutputMode = mode; }
    void SetSplitAlpha(int32_t splitAlpha) override { m_SplitAlpha = splitAlpha; }
    int32_t GetSplitAlpha() const override { return m_SplitAlpha; }
    int32_t GetReserved2() const override { return m_Reserved2; }
    void SetReserved2(int32_t value) override { m_Reserved2 = value; }
    int32_t GetReserved3() const override { return m_Reserved3; }
    void SetReserved3(int32_t value) override { m_Reserved3 = value; }
    // Growing the list adds tracks with 0 channels, rate 0 and no language; shrinking drops the
    // last ones with their settings. Tracks kept by the resize keep their values. Set the count
    // before the settings of a track, since those are addressed by index.
    void SetAudioTrackCount(uint16_t count) override { m_AudioTracks.resize(count); }
    // The cast loses nothing, because the only resize takes a uint16_t count.
    uint16_t GetAudioTrackCount() const override { return static_cast<uint16_t>(m_AudioTracks.size()); }
    void SetAudioChannelCount(uint16_t track, int32_t channels) override;
    int32_t GetAudioChannelCount(uint16_t track) const override;
    void SetAudioSampleRate(uint16_t track, int32_t rate) override;
    int32_t GetAudioSampleRate(uint16_t track) const override;
    void SetAudioLanguage(uint16_t track, const core::string& language) override;
    core::string GetAudioLanguage(uint16_t track) const override;

private:
    struct AudioTrack
    {
        int32_t channels = 0;
        int32_t sampleRate = 0;
        core::string language;
    };

    int32_t m_Reserved0 = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    // The rectangle starts at -1 in all four fields, which marks it as not set yet; a real
    // rectangle at the origin would hold 0, 0.
    int32_t m_VisibleX = -1;
    int32_t m_VisibleY = -1;
    int32_t m_VisibleWidth = -1;
    int32_t m_VisibleHeight = -1;
    // 1:1 means square pixels, and a denominator of 1 keeps the ratio valid before anything sets
    // it.
    uint32_t m_PixelAspectNumerator = 1;
    uint32_t m_PixelAspectDenominator = 1;
    double m_FrameRate = 0.0;
    int32_t m_Reserved1 = 0;
    uint64_t m_FrameCount = 0;
    int32_t m_OutputMode = kVideoOutputPlain;
    int32_t m_SplitAlpha = 1;
    int32_t m_Reserved2 = 1;
    int32_t m_Reserved3 = 2;
    std::vector<AudioTrack> m_AudioTracks;
};

// Differs from its base by type alone. It overrides Clone together with the kind, because a clone
// made as the base type would report the unknown kind.
class VP8MediaAttributes : public SimpleMediaAttributes
{
public:
    MediaAttributes* Clone(MemLabelId label) const override;
    int32_t GetMediaKind() const override { return kVideoMediaKindWebM; }
};

// Where a decoded frame lies in the media.
struct VideoFrameInfo
{
    int64_t index = 0;
    double time = 0.0;
};

// An average of timing samples: the first sample is taken whole, each later one weighs
// `factor` against the average so far. Updated from jobs, read from the main thread.
class TimingAverage
{
public:
    void AddTimingSample(float sample);
    // Relaxed order is enough, since the average is a single number and no other data is published
    // through it.
    float Get() const { return m_Average.load(std::memory_order_relaxed); }

private:
    // The atomic member also makes this type, and so a media that holds one, impossible to copy.
    std::atomic<float> m_Average{0.0f};
    float m_Factor = 0.9f;
};

// Positions can be given in seconds or in frames. TimeToFrame and FrameToTime convert between the
// two and are virtual, so an override of them also changes the defaults built on them.
class VideoMedia
{
public:
    virtual ~VideoMedia() = default;
    virtual const MediaAttributes& GetAttributes() const = 0;
    virtual int32_t GetReservedState() const { return 0; }
    virtual void EnableAudioTrack(uint16_t track, bool enabled) = 0;
    virtual bool DecodeNextFrame(ImageReference& image) = 0;
    virtual bool ReadAudio(uint16_t track, dynamic_array<float>& samples) = 0;
    virtual bool Seek(double time, double tolerance) = 0;
    // Turns the frame into its time and asks for that time with tolerance 0.0. A media that can
    // address frames directly overrides this and avoids the conversion.
    virtual bool SeekToFrame(int64_t frame) { return Seek(FrameToTime(frame), 0.0); }
    virtual bool SeekToFrameAndDecode(int64_t frame, ImageReference& image);
    virtual bool SeekAndDecode(double time, ImageReference& image);
    virtual double GetDuration() const;
    virtual int64_t GetFrameCount() const = 0;
    virtual void GetFrameRange(int64_t& first, int64_t& count) const;
    virtual int64_t TimeToFrame(double time) const;
    virtual double FrameToTime(int64_t frame) const;
    virtual int32_t GetError() const { return 0; }
    virtual core::string GetPath() const = 0;

protected:
    virtual double GetMediaFrameRate() const = 0;
};

class VideoClipMedia : public VideoMedia
{
public:
    // A plain path reaches OpenRange with offset 0 and size 0, so an override has to accept a size
    // of 0 as an ordinary open and not as an empty range.
    virtual bool Open(const char* path, const char* mode, const MediaAttributes& request) { return OpenRange(path, 0, 0, mode, request); }
    // Refuses by default. A media that overrides neither this nor the other open calls cannot be
    // opened at all.
    virtual bool OpenRange(const char*, uint64_t, uint64_t, const char*, const MediaAttributes&) { return false; }
    // The original path is for platform decoders; engine media read the range.
    virtual bool OpenClip(const char* path, const char*, uint64_t offset, uint64_t size, const char* mode, const MediaAttributes& request)
    {
        return OpenRange(path, offset, size, mode, request);
    }
    // Succeeds by default, so a media whose open is complete after OpenRange needs no second step.
    virtual bool FinishOpen(void*, uint64_t, uint64_t, const MediaAttributes&) { return true; }
    virtual bool Close() = 0;
    virtual bool DecodeFrameRGBA(ImageReference& image, VideoFrameInfo& info) = 0;
    // The three images take the separate planes. A media that only makes RGBA leaves this
    // refusing.
    virtual bool DecodeFrameYUV(ImageReference*, ImageReference*, ImageReference*, VideoFrameInfo&) { return false; }
    virtual bool SkipFrames(int64_t) { return false; }
    virtual bool Rewind() { return false; }
    // Only raises a flag: decoding stops when the code doing it next asks IsCancelled. Nothing in
    // this class lowers the flag again, so a cancelled media stays cancelled.
    virtual void Cancel() { m_Cancelled.store(true, std::memory_order_relaxed); }
    virtual bool IsCancelled() const { return m_Cancelled.load(std::memory_order_relaxed); }
    virtual bool HasPlanarChroma() const { return true; }
    virtual bool SupportsTextureOutput() const { return false; }
    // Goes through the virtual Close, so call it while the derived object is still whole and not
    // from a base destructor.
    virtual void Shutdown() { Close(); }

    // A media that makes its frames in textures itself (none of the engine's media does)
    // answers these for the texture output: whether it is ready and holds frames, the next
    // frame to make (asked first, then made, on a job), the frame it shows at a time and
    // that frame's own time, the copy of it into a texture, and its pixel format.
    virtual bool IsTextureOutputReady() const { return false; }
    // The defaults agree with each other: not ready, nothing pending, 0 frames buffered and no
    // next time. An override of one usually needs the others to match.
    virtual bool HasPendingTextureFrames() const { return false; }
    virtual uint32_t GetBufferedTextureFrameCount() const { return 0; }
    virtual bool GetNextTextureFrameTime(double&) const { return false; }
    virtual bool WantsTextureFrame() { return false; }
    virtual bool DecodeTextureFrame() { return false; }
    virtual bool GetTextureFrameForTime(double, double&) { return false; }
    virtual bool CopyTextureFrame(double, Texture*) { return false; }
    virtual int32_t GetTexturePixelFormat() const { return 0; }

    bool DecodeNextFrame(ImageReference& image) override
    {
        // The frame's index and time are dropped here. Callers that need them use DecodeFrameRGBA
        // directly.
        VideoFrameInfo info;
        return DecodeFrameRGBA(image, info);
    }

    TimingAverage m_DecodeTime;
    TimingAverage m_SeekTime;

private:
    std::atomic<bool> m_Cancelled{false};
};
