#pragma once
// Engine-decoded WebM movies: the movie is indexed once when it opens (WebmMovieIndex), its
// VP8 colour stream (and, for tracks with alpha, the VP8 alpha stream carried in the block
// additions) is decoded with libvpx, and its Vorbis tracks with libvorbis as a side effect
// of reading video: each read decodes the audio blocks up to the next video block.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/Video/VideoMedia.h"
#include "Modules/Video/WebmMovieIndex.h"

class VorbisTrackDecoder;
struct VP8Decoders;

class VP8VideoMedia : public VideoClipMedia
{
public:
    VP8VideoMedia();
    ~VP8VideoMedia() override;
    VP8VideoMedia(const VP8VideoMedia&) = delete;
    VP8VideoMedia& operator=(const VP8VideoMedia&) = delete;

    const MediaAttributes& GetAttributes() const override { return m_Attributes; }
    void EnableAudioTrack(uint16_t track, bool enabled) override;
    bool ReadAudio(uint16_t track, dynamic_array<float>& samples) override;
    bool Seek(double time, double tolerance) override;
    int64_t GetFrameCount() const override { return m_FrameCount.load(std::memory_order_relaxed); }
    core::string GetPath() const override { return m_Path; }

    bool OpenRange(const char* path, uint64_t offset, uint64_t size, const char* mode, const MediaAttributes& request) override;
    bool Close() override;
    bool DecodeFrameRGBA(ImageReference& image, VideoFrameInfo& info) override;
    bool DecodeFrameYUV(ImageReference* y, ImageReference* u, ImageReference* v, VideoFrameInfo& info) override;
    bool SkipFrames(int64_t count) override;
    bool Rewind() override;

    double GetCurrentTime() const { return m_CurrentTime; }
    double GetFrameRate() const { return m_FrameRate; }
    // Where the next read starts in the index's frame list.
    size_t GetDemuxPosition() const { return m_NextFrame; }
    static int GetLiveCount();

    enum ReadResult
    {
        kReadFrame = 0,
        kReadEnd = 1,
        kReadError = -1,
    };
    // Reads the next video frame (and its alpha data) and decodes the audio before it.
    int ReadNextVideoFrame(std::vector<uint8_t>& frame, std::vector<uint8_t>& alpha);

protected:
    double GetMediaFrameRate() const override { return m_FrameRate; }

private:
    bool IsOpenForReading() const { return m_Opened && m_Mode == 'r'; }
    void ResetDemuxer();
    void MeasureFrameRate();
    // Decodes the frame and alpha buffers; false without a colour picture.
    bool DecodeBuffers(bool withAlpha);
    // The end of the stream: the frame count becomes the last index + 1.
    void NoteEndOfStream(VideoFrameInfo& info);
    void FinishFrame(VideoFrameInfo& info);
    void DecodeAudioFrame(const WebmFrame& frame);
    void DisableAudioDecoding();
    void RestoreAudioDecoding();
    size_t FirstVideoFrame() const;

    double m_CurrentTime = -1.0;
    // Counted from the duration when the movie opens and corrected by the decode job that
    // reaches the end of the stream, while the main thread reads it for the clip's length.
    std::atomic<int64_t> m_FrameCount{-1};
    uint32_t m_OutputWidth = 0;
    uint32_t m_OutputHeight = 0;
    VP8MediaAttributes m_Attributes;
    char m_Mode = 0;
    bool m_Opened = false;
    core::string m_Path;
    std::unique_ptr<VP8Decoders> m_Decoders;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_DisplayWidth = 0;
    int32_t m_DisplayHeight = 0;
    uint32_t m_FourCC = 0;
    double m_FrameRate = 0.0;
    bool m_HasAlphaTrack = false;
    bool m_SplitAlpha = false;

    std::unique_ptr<NuvroVP8Reader> m_Reader;
    WebmMovieIndex m_Index;
    std::vector<std::unique_ptr<VorbisTrackDecoder>> m_AudioDecoders;
    std::vector<bool> m_SavedAudioEnabled;
    uint64_t m_VideoTrack = 0;
    bool m_HasVideoTrack = false;
    size_t m_NextFrame = 0;
    int64_t m_LastBlockTimeNs = 0;
    std::vector<uint8_t> m_FrameBuffer;
    std::vector<uint8_t> m_AlphaBuffer;
};

// The engine's media factory: a new VP8 media for kind 4 (WebM), none for any other kind;
// its companion destroys a media it made.
VideoClipMedia* CreateVP8VideoMedia(int32_t kind);
void DestroyVP8VideoMedia(VideoClipMedia* media);

// The table of media factory entries: for kinds 0, 3 and 4 one entry that makes a media
// and opens it for reading ("r") and one that opens it for writing ("w"). A media whose
// open fails is destroyed and none is given, so only kind 4 read from a movie yields one.
// The engine itself makes its media through CreateVP8VideoMedia.
typedef VideoClipMedia* (*VideoMediaOpenFunction)(const char* path, const MediaAttributes& request);
struct VideoMediaFactoryEntry
{
    int32_t kind;
    const char* mode;
    VideoMediaOpenFunction open;
};
const std::vector<VideoMediaFactoryEntry>& GetVideoMediaFactoryTable();
