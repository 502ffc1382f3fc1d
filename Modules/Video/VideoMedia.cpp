/*
 * Implements attribute copying, a simple attribute store, a lock-free timing average and the parts
 * of video media that follow from its seek, decode, frame-rate and frame-count methods. Attributes
 * are copied through getters and setters, so source and destination may be different
 * implementations. Frames and times are converted with the media's constant-rate frame rate.
 */
#include "Modules/Video/VideoMedia.h"

#include <cmath>

// The order of the setters matters. A new attribute has to be added here as well, or clones will
// lose it.
void MediaAttributes::CopyFrom(const MediaAttributes& other)
{
    SetReserved0(other.GetReserved0());
    uint32_t width = 0, height = 0;
    other.GetSize(width, height);
    SetSize(width, height);
    int32_t x = 0, y = 0, visibleWidth = 0, visibleHeight = 0;
    other.GetVisibleRect(x, y, visibleWidth, visibleHeight);
    // Must come after `SetSize`, which in the simple store resets the visible rectangle to the
    // full picture.
    SetVisibleRect(x, y, visibleWidth, visibleHeight);
    uint32_t numerator = 1, denominator = 1;
    other.GetPixelAspectRatio(numerator, denominator);
    SetPixelAspectRatio(numerator, denominator);
    SetFrameRate(other.GetFrameRate());
    SetReserved1(other.GetReserved1());
    SetFrameCount(other.GetFrameCount());
    SetOutputMode(other.GetOutputMode());
    SetSplitAlpha(other.GetSplitAlpha());
    SetReserved2(other.GetReserved2());
    SetReserved3(other.GetReserved3());
    const uint16_t tracks = other.GetAudioTrackCount();
    // The count comes before the per-track values, because the simple store ignores a setter for a
    // track it does not have.
    SetAudioTrackCount(tracks);
    for (uint16_t track = 0; track < tracks; ++track)
    {
        SetAudioChannelCount(track, other.GetAudioChannelCount(track));
        SetAudioSampleRate(track, other.GetAudioSampleRate(track));
        SetAudioLanguage(track, other.GetAudioLanguage(track));
    }
}

// The new object is handed to the caller, who owns it.
MediaAttributes* SimpleMediaAttributes::Clone(MemLabelId) const
{
    SimpleMediaAttributes* copy = new SimpleMediaAttributes();
    copy->CopyFrom(*this);
    return copy;
}

MediaAttributes* VP8MediaAttributes::Clone(MemLabelId) const
{
    // Creates its own type, so a clone does not turn into the simple kind.
    VP8MediaAttributes* copy = new VP8MediaAttributes();
    copy->CopyFrom(*this);
    return copy;
}

void SimpleMediaAttributes::GetSize(uint32_t& width, uint32_t& height) const
{
    width = m_Width;
    height = m_Height;
}

void SimpleMediaAttributes::SetSize(uint32_t width, uint32_t height)
{
    m_Width = width;
    m_Height = height;
    // Makes the whole picture visible again; a caller that wants a crop sets it after the size.
    SetVisibleRect(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
}

void SimpleMediaAttributes::GetVisibleRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = m_VisibleX;
    y = m_VisibleY;
    width = m_VisibleWidth;
    height = m_VisibleHeight;
}

void SimpleMediaAttributes::SetVisibleRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_VisibleX = x;
    m_VisibleY = y;
    m_VisibleWidth = width;
    m_VisibleHeight = height;
}

void SimpleMediaAttributes::GetPixelAspectRatio(uint32_t& numerator, uint32_t& denominator) const
{
    numerator = m_PixelAspectNumerator;
    denominator = m_PixelAspectDenominator;
}

void SimpleMediaAttributes::SetPixelAspectRatio(uint32_t numerator, uint32_t denominator)
{
    m_PixelAspectNumerator = numerator;
    m_PixelAspectDenominator = denominator;
}

// As with the other per-track setters, an index past the last track is ignored, and the matching
// getters answer 0 or an empty string.
void SimpleMediaAttributes::SetAudioChannelCount(uint16_t track, int32_t channels)
{
    if (track < m_AudioTracks.size())
        m_AudioTracks[track].channels = channels;
}

int32_t SimpleMediaAttributes::GetAudioChannelCount(uint16_t track) const
{
    return track < m_AudioTracks.size() ? m_AudioTracks[track].channels : 0;
}

void SimpleMediaAttributes::SetAudioSampleRate(uint16_t track, int32_t rate)
{
    if (track < m_AudioTracks.size())
        m_AudioTracks[track].sampleRate = rate;
}

int32_t SimpleMediaAttributes::GetAudioSampleRate(uint16_t track) const
{
    return track < m_AudioTracks.size() ? m_AudioTracks[track].sampleRate : 0;
}

void SimpleMediaAttributes::SetAudioLanguage(uint16_t track, const core::string& language)
{
    if (track < m_AudioTracks.size())
        m_AudioTracks[track].language = language;
}

core::string SimpleMediaAttributes::GetAudioLanguage(uint16_t track) const
{
    return track < m_AudioTracks.size() ? m_AudioTracks[track].language : core::string();
}

// Exponential average that several threads may feed. With a factor of 0.25, an average of 10 and a
// sample of 20 give 20 * 0.25 + 10 * 0.75 = 12.5.
void TimingAverage::AddTimingSample(float sample)
{
    float average = m_Average.load(std::memory_order_relaxed);
    float next = 0.0f;
    do
    {
        // An average of 0 counts as having no samples, so the first sample becomes the average
        // instead of being blended with 0.
        const float base = average == 0.0f ? sample : average;
        // When another thread changes the average first, the exchange fails and reloads `average`,
        // and the blend is formed again from the new value.
        next = sample * m_Factor + base * (1.0f - m_Factor);
    } while (!m_Average.compare_exchange_weak(average, next, std::memory_order_relaxed));
}

bool VideoMedia::SeekToFrameAndDecode(int64_t frame, ImageReference& image)
{
    // A failed seek skips the decode, so `image` is not passed on.
    return SeekToFrame(frame) && DecodeNextFrame(image);
}

bool VideoMedia::SeekAndDecode(double time, ImageReference& image)
{
    return Seek(time, 0.0) && DecodeNextFrame(image);
}

double VideoMedia::GetDuration() const
{
    const double rate = GetMediaFrameRate();
    // A rate of 0 or less gives 0 instead of a division by zero; 300 frames at 30 per second give
    // 10 seconds.
    return rate > 0.0 ? static_cast<double>(GetFrameCount()) / rate : 0.0;
}

void VideoMedia::GetFrameRange(int64_t& first, int64_t& count) const
{
    first = 0;
    count = GetFrameCount();
}

int64_t VideoMedia::TimeToFrame(double time) const
{
    // Adding a half before the cast picks the nearest frame for times from 0 up: 0.99 s at 30 per
    // second is 29.7, then 30.2, so frame 30. It also absorbs small rounding errors in times made
    // by `FrameToTime`.
    const double frame = time * GetMediaFrameRate() + 0.5;
    // Times come from media and scripts: NaN or out-of-range values map to no frame.
    if (!(frame > -9.2e18 && frame < 9.2e18))
        return -1;
    return static_cast<int64_t>(frame);
}

double VideoMedia::FrameToTime(int64_t frame) const
{
    return static_cast<double>(frame) / GetMediaFrameRate();
}
