#pragma once
// Test support: a media of `frames` frames at `frameRate` whose frames are numbered in
// their first pixel's red byte (RGBA) or luma (YUV); it counts rewinds and can hold one
// audio track whose decoded samples the test sets.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Modules/Video/VideoMedia.h"
#include "Runtime/Graphics/Image.h"

class TestVideoClipMedia : public VideoClipMedia
{
public:
    TestVideoClipMedia(int64_t frames, double frameRate) : m_Frames(frames), m_Rate(frameRate)
    {
        m_Attributes.SetSize(4, 4);
        m_Attributes.SetFrameRate(static_cast<float>(frameRate));
        m_Attributes.SetFrameCount(static_cast<uint64_t>(frames));
    }

    const MediaAttributes& GetAttributes() const override { return m_Attributes; }
    void SetSize(uint32_t width, uint32_t height) { m_Attributes.SetSize(width, height); }
    void EnableAudioTrack(uint16_t, bool) override {}
    bool ReadAudio(uint16_t track, dynamic_array<float>& samples) override
    {
        if (track != 0)
            return false;
        samples.swap(audio);
        audio.clear();
        return true;
    }
    bool Seek(double time, double) override
    {
        m_Next = TimeToFrame(time);
        return true;
    }
    int64_t GetFrameCount() const override { return m_Frames; }
    core::string GetPath() const override { return core::string("test"); }
    bool Close() override { return true; }
    bool DecodeFrameRGBA(ImageReference& image, VideoFrameInfo& info) override
    {
        if (m_Next >= m_Frames)
            return false;
        image.GetImageData()[0] = static_cast<uint8_t>(m_Next);
        return Next(info);
    }
    bool DecodeFrameYUV(ImageReference* y, ImageReference*, ImageReference*, VideoFrameInfo& info) override
    {
        if (m_Next >= m_Frames)
            return false;
        y->GetImageData()[0] = static_cast<uint8_t>(m_Next);
        return Next(info);
    }
    bool Rewind() override
    {
        m_Next = 0;
        ++rewinds;
        return true;
    }

    int rewinds = 0;
    dynamic_array<float> audio{kMemVideo};
    int decodes = 0;

protected:
    double GetMediaFrameRate() const override { return m_Rate; }

private:
    bool Next(VideoFrameInfo& info)
    {
        info.index = m_Next;
        info.time = FrameToTime(m_Next);
        ++m_Next;
        ++decodes;
        return true;
    }

    int64_t m_Frames;
    double m_Rate;
    int64_t m_Next = 0;
    SimpleMediaAttributes m_Attributes;
};

// A test media of the given kind, output mode and chroma layout: 10 frames of 4 x 4 at 25
// fps.
class TestKindVideoClipMedia : public TestVideoClipMedia
{
public:
    class Attributes : public SimpleMediaAttributes
    {
    public:
        int32_t GetMediaKind() const override { return kind; }
        int32_t kind = kVideoMediaKindWebM;
    };
    TestKindVideoClipMedia(int32_t kind, int32_t outputMode, bool planar) : TestVideoClipMedia(10, 25.0), m_Planar(planar)
    {
        m_KindAttributes.kind = kind;
        m_KindAttributes.SetSize(4, 4);
        m_KindAttributes.SetFrameRate(25.0f);
        m_KindAttributes.SetFrameCount(10);
        m_KindAttributes.SetOutputMode(outputMode);
    }
    const MediaAttributes& GetAttributes() const override { return m_KindAttributes; }
    bool HasPlanarChroma() const override { return m_Planar; }

private:
    Attributes m_KindAttributes;
    bool m_Planar;
};

// A media that makes its frames in textures itself: each frame it makes is the next of its
// frames; the frame it shows at a time is the latest made one not after that time, moved
// by `frameTimeShift`. It notes the times it is asked for and the copies it makes.
class TestTextureVideoClipMedia : public TestVideoClipMedia
{
public:
    using TestVideoClipMedia::TestVideoClipMedia;

    bool SupportsTextureOutput() const override { return true; }
    bool IsTextureOutputReady() const override { return made > 0; }
    bool HasPendingTextureFrames() const override { return made > 0; }
    uint32_t GetBufferedTextureFrameCount() const override { return static_cast<uint32_t>(made); }
    bool GetNextTextureFrameTime(double& time) const override
    {
        time = 0.0;
        return made > 0;
    }
    bool WantsTextureFrame() override { return made < wanted; }
    bool DecodeTextureFrame() override
    {
        ++made;
        return true;
    }
    bool GetTextureFrameForTime(double time, double& frameTime) override
    {
        asked.push_back(time);
        if (made == 0)
            return false;
        const int64_t due = static_cast<int64_t>(std::floor(time * GetMediaFrameRate() + 1e-9));
        const int64_t frame = std::min<int64_t>(std::max<int64_t>(due, 0), made - 1);
        frameTime = FrameToTime(frame) + frameTimeShift;
        return true;
    }
    bool CopyTextureFrame(double time, Texture* target) override
    {
        copies.push_back({time, target});
        return true;
    }
    int32_t GetTexturePixelFormat() const override { return 1; }

    struct Copy
    {
        double time;
        Texture* target;
    };
    int made = 0;
    int wanted = 3;
    double frameTimeShift = 0.0;
    std::vector<double> asked;
    std::vector<Copy> copies;
};
