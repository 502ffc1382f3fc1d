#pragma once
// The demuxing side of engine-decoded WebM movies. NuvroVP8Reader reads a movie's bytes
// through a video data provider; WebmMovieIndex walks the whole movie once with libwebm's
// parser and keeps what playback needs: the tracks, the segment's duration, every frame of
// every block in file order (where its bytes lie, its time, its alpha data) and the cue
// points. Frame data stays in the provider and is read when the frame is decoded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VideoDataProvider;

class NuvroVP8Reader
{
public:
    NuvroVP8Reader() = default;
    ~NuvroVP8Reader();
    NuvroVP8Reader(const NuvroVP8Reader&) = delete;
    NuvroVP8Reader& operator=(const NuvroVP8Reader&) = delete;

    // Normalises the path: URLs go to the web provider, anything else to the file
    // provider. -1 for a null path, else the provider's open result.
    int Open(const char* path, uint64_t offset, uint64_t size);
    // Takes ownership of an opened provider.
    void Adopt(VideoDataProvider* provider);
    // 0 when all bytes were read, -1 otherwise.
    int Read(int64_t position, int64_t length, uint8_t* buffer);
    // 0, with both set to the size (-1 without a provider).
    int Length(int64_t& total, int64_t& available) const;
    VideoDataProvider* GetProvider() const { return m_Provider; }

private:
    VideoDataProvider* m_Provider = nullptr;
};

struct WebmTrack
{
    enum Type
    {
        kVideo = 1,
        kAudio = 2,
    };
    uint64_t number = 0;
    int type = 0;
    std::string codecId;
    std::vector<uint8_t> codecPrivate;
    std::string language = "eng";
    uint64_t defaultDuration = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t displayWidth = 0;
    uint64_t displayHeight = 0;
    double frameRate = 0.0;
    uint64_t alphaMode = 0;
    uint64_t channels = 1;
    double sampleRate = 8000.0;
};

struct WebmFrame
{
    uint64_t track = 0;
    int64_t timeNs = 0;
    uint64_t position = 0;
    uint64_t size = 0;
    // The cluster the frame's block lies in (an index into the cluster list).
    uint32_t cluster = 0;
    bool blockGroup = false;
    // Index into the alpha data list; -1 without.
    int32_t addition = -1;
};

struct WebmCuePoint
{
    int64_t timeNs = 0;
    uint64_t track = 0;
    // Absolute position of the cluster.
    uint64_t clusterPosition = 0;
};

class WebmMovieIndex
{
public:
    enum Result
    {
        kIndexed = 0,
        kNoHeader,
        kNoSegment,
        kSegmentNotLoaded,
    };

    // Walks the movie. A movie cut short after its tracks keeps the frames read whole.
    Result Build(NuvroVP8Reader& reader);

    const std::vector<WebmTrack>& GetTracks() const { return m_Tracks; }
    const std::vector<WebmFrame>& GetFrames() const { return m_Frames; }
    const std::vector<WebmCuePoint>& GetCuePoints() const { return m_CuePoints; }
    const std::vector<uint8_t>& GetAddition(int32_t index) const { return m_Additions[static_cast<size_t>(index)]; }
    // Nanoseconds; -1 when the segment gives none.
    int64_t GetDurationNs() const { return m_DurationNs; }
    // The first frame of the cluster at that absolute position; the frame count when the
    // position holds no cluster.
    size_t FindFirstFrameOfCluster(uint64_t position) const;

private:
    friend class WebmIndexCallback;

    std::vector<WebmTrack> m_Tracks;
    std::vector<WebmFrame> m_Frames;
    std::vector<WebmCuePoint> m_CuePoints;
    std::vector<std::vector<uint8_t>> m_Additions;
    // (absolute position, index of the first frame) per cluster.
    std::vector<std::pair<uint64_t, size_t>> m_Clusters;
    int64_t m_DurationNs = -1;
};
